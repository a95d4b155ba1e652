#include "file_layout/program_files.h"

#include <unistd.h>

#include <filesystem>

namespace stf {
namespace {

namespace fs = std::filesystem;

std::string FolderName(const fs::path& folder) {
  std::string name = folder.lexically_normal().string();
  if (name.empty() || name.back() != '/') name += '/';
  return name;
}

}  // namespace

bool IsPortableFolder(const std::string& programFolder) {
  const std::string dbFolder = programFolder + "db";
  std::error_code error;
  return fs::is_directory(dbFolder, error) && access(dbFolder.c_str(), W_OK | X_OK) == 0;
}

TProgramFiles PortableFiles(const std::string& programFolder) {
  return {programFolder, programFolder + "db/stf.ini", programFolder + "db/stf_data.db", {}, programFolder};
}

TProgramFiles UserFiles(const std::string& programFolder, const std::string& configHome, const std::string& dataHome) {
  const std::string settingsFolder = FolderName(fs::path(configHome) / "stayfetch");
  const std::string dataFolder = FolderName(fs::path(dataHome) / "stayfetch");
  // The seed is found from the program's own folder, so that an installed
  // tree keeps working wherever its prefix is.
  const std::string seed = (fs::path(programFolder) / STF_SEED_FROM_PROGRAM_FOLDER).lexically_normal().string();
  return {programFolder, settingsFolder + "stf.ini", dataFolder + "stf_data.db", seed, settingsFolder};
}

TProgramFiles ChooseProgramFiles(const std::string& programFolder, const std::string& configHome,
                                 const std::string& dataHome) {
  return IsPortableFolder(programFolder) ? PortableFiles(programFolder)
                                         : UserFiles(programFolder, configHome, dataHome);
}

void PrepareUserFiles(const TProgramFiles& files) {
  if (files.seedAreaDbFile.empty()) return;
  std::error_code error;
  fs::create_directories(fs::path(files.settingsFile).parent_path(), error);
  const fs::path database = files.areaDbFile;
  fs::create_directories(database.parent_path(), error);
  if (fs::exists(database, error) || !fs::is_regular_file(files.seedAreaDbFile, error)) return;
  // Copied under a private name and renamed into place, so that a second
  // program starting at the same moment never opens half a file.
  const fs::path partial = database.string() + ".part" + std::to_string(getpid());
  if (fs::copy_file(files.seedAreaDbFile, partial, fs::copy_options::overwrite_existing, error)) {
    // The seed is installed read-only; the area refresh rewrites the copy.
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    if (!error) fs::rename(partial, database, error);
  }
  if (error) fs::remove(partial, error);
}

}  // namespace stf
