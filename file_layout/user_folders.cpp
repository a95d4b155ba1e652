#include "file_layout/user_folders.h"

#include <cstdlib>
#include <filesystem>

namespace stf {
namespace {

// $HOME as it is; without it the root folder, as QDir::homePath() answers.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : std::string("/");
}

std::string FolderFromEnvironment(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  // The base-directory rules ignore relative values.
  if (value && *value == '/') return value;
  return (std::filesystem::path(HomeFolder()) / underHome).string();
}

}  // namespace

std::string UserConfigHome() { return FolderFromEnvironment("XDG_CONFIG_HOME", ".config"); }

std::string UserDataHome() { return FolderFromEnvironment("XDG_DATA_HOME", ".local/share"); }

}  // namespace stf
