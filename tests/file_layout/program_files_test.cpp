/*
 * These tests cover where the program keeps its settings and area database. A db folder beside the
 * program means everything stays there; otherwise per-user folders under the XDG config and data
 * homes are used. The homes come from the XDG variables or from HOME. PrepareUserFiles creates the
 * per-user folder and copies a read-only seed database only when no copy exists yet. Each fixture
 * test runs in its own mkdtemp folder, which TearDown removes.
 */
#include "file_layout/program_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scoped_environment.h"
#include "file_layout/user_folders.h"

namespace stf {
namespace {

namespace fs = std::filesystem;

class ProgramFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "stf_program_files_XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder. A null
    // result stops the test before root_ is set.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // The folder is created and returned with a trailing "/", the form the chooser functions are
  // given.
  std::string Folder(const std::string& name) const {
    fs::create_directories(root_ / name);
    return (root_ / name).string() + "/";
  }

  fs::path root_;
};

TEST_F(ProgramFilesTest, WritableDbFolderKeepsEverythingBesideTheProgram) {
  const std::string portable = Folder("portable");
  fs::create_directory(portable + "db");
  const std::string noDb = Folder("installed");
  // A regular file named db does not count as a db folder. This case falls back to the user
  // folders just like the folder with no db.
  const std::string dbIsAFile = Folder("odd");
  std::ofstream(dbIsAFile + "db") << "";

  // The portable layout keeps settings and database inside db/ and leaves the seed path empty.
  const TProgramFiles expected{portable, portable + "db/stf.ini", portable + "db/stf_data.db", "", portable};
  EXPECT_EQ(ChooseProgramFiles(portable, "/home/u/.config", "/home/u/.local/share"), expected);
  for (const std::string& folder : {noDb, dbIsAFile}) {
    const TProgramFiles files = ChooseProgramFiles(folder, "/home/u/.config", "/home/u/.local/share");
    EXPECT_EQ(files.settingsFile, "/home/u/.config/stayfetch/stf.ini") << folder;
    EXPECT_EQ(files.areaDbFile, "/home/u/.local/share/stayfetch/stf_data.db") << folder;
  }
}

TEST_F(ProgramFilesTest, PerUserFilesSitInTheXdgFoldersAndTheSeedBesideTheInstalledTree) {
  // "stayfetch/" is appended to each home, and the doubled slash in the data home is collapsed.
  // The seed comes from share/stayfetch beside the program's bin folder: "/opt/stf/bin/" gives
  // "/opt/stf/share/stayfetch/stf_data.db".
  const TProgramFiles files = UserFiles("/opt/stf/bin/", "/home/u/cfg/", "/home/u/data//");
  EXPECT_EQ(files.settingsFile, "/home/u/cfg/stayfetch/stf.ini");
  EXPECT_EQ(files.baseFolder, "/home/u/cfg/stayfetch/");
  EXPECT_EQ(files.areaDbFile, "/home/u/data/stayfetch/stf_data.db");
  EXPECT_EQ(files.seedAreaDbFile, "/opt/stf/share/stayfetch/stf_data.db");
  EXPECT_EQ(files.programFolder, "/opt/stf/bin/");
}

TEST(UserFolders, FollowTheXdgVariablesElseTheHomeFolder) {
  struct TCase {
    const char* home;
    const char* configHome;
    const char* dataHome;
    std::string expectedConfig;
    std::string expectedData;
  };
  // An XDG value counts only when it is set, non-empty and absolute; otherwise HOME plus ".config"
  // or ".local/share" is used. With HOME unset as well, the result is rooted at "/". A nullptr
  // here means the variable is unset, as the failure message shows.
  const TCase cases[] = {
      {"/h/u", nullptr, nullptr, "/h/u/.config", "/h/u/.local/share"},
      {"/h/u", "/x/cfg", "/x/data", "/x/cfg", "/x/data"},
      {"/h/u", "", "", "/h/u/.config", "/h/u/.local/share"},
      {"/h/u", "relative/cfg", "relative/data", "/h/u/.config", "/h/u/.local/share"},
      {nullptr, nullptr, nullptr, "/.config", "/.local/share"},
  };
  for (const TCase& c : cases) {
    test::TScopedEnvironment environment;
    environment.Set("HOME", c.home);
    environment.Set("XDG_CONFIG_HOME", c.configHome);
    environment.Set("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(UserConfigHome(), c.expectedConfig) << (c.configHome ? c.configHome : "(unset)");
    EXPECT_EQ(UserDataHome(), c.expectedData) << (c.dataHome ? c.dataHome : "(unset)");
  }
}

TEST_F(ProgramFilesTest, FirstStartCopiesTheReadOnlySeedOnceAsAWritableFile) {
  const std::string programFolder = Folder("prefix/bin");
  fs::create_directories(root_ / "prefix/share/stayfetch");
  const TProgramFiles files = UserFiles(programFolder, (root_ / "cfg").string(), (root_ / "data").string());
  std::ofstream(files.seedAreaDbFile) << "seed";
  // The seed has no write bits at all. The copy at the owner-write check below must gain owner
  // write anyway.
  fs::permissions(files.seedAreaDbFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  PrepareUserFiles(files);
  EXPECT_TRUE(fs::is_directory(files.baseFolder));
  ASSERT_TRUE(fs::is_regular_file(files.areaDbFile));
  EXPECT_NE(fs::status(files.areaDbFile).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(fs::file_size(files.areaDbFile), 4u);
  // The data folder holds a single entry after the copy: "seed" is 4 bytes.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(files.areaDbFile).parent_path()), fs::directory_iterator()), 1)
      << "only the copy is left in the data folder";

  // A refreshed copy is the user's: later starts leave it alone.
  std::ofstream(files.areaDbFile, std::ios::trunc) << "refreshed";
  PrepareUserFiles(files);
  // The 9 bytes of "refreshed" remain, so an existing copy is never replaced by the seed.
  EXPECT_EQ(fs::file_size(files.areaDbFile), 9u);
}

TEST_F(ProgramFilesTest, WithoutASeedNoDatabaseAppearsAndPortableFilesAreLeftAlone) {
  const TProgramFiles files = UserFiles(Folder("bin"), (root_ / "cfg").string(), (root_ / "data").string());
  PrepareUserFiles(files);
  EXPECT_TRUE(fs::is_directory(files.baseFolder));
  // Without a seed the data folder is created but stays empty.
  EXPECT_TRUE(fs::is_empty(fs::path(files.areaDbFile).parent_path()));

  const std::string portable = Folder("portable");
  // For the portable layout PrepareUserFiles creates nothing, so the folder stays empty.
  PrepareUserFiles(PortableFiles(portable));
  EXPECT_TRUE(fs::is_empty(portable));
}

}  // namespace
}  // namespace stf
