// The window (QStandardPaths) and the command line (file_layout/user_folders.h)
// choose the same files for the same user.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "app/check_list_box.h"
#include "app/window_files.h"
#include "tests/support/scoped_environment.h"
#include "file_layout/user_folders.h"
#include "window_fixture.h"

namespace stf::test {
namespace {

// The command line's choice for the same program folder, with user folders read from the current
// environment.
TProgramFiles CommandLineFiles(const std::string& programFolder) {
  return ChooseProgramFiles(programFolder, UserConfigHome(), UserDataHome());
}

TEST(WindowFiles, AgreeWithTheCommandLineInBothLayouts) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Only the portable folder gets a db/ subfolder, so the two folders should be taken for the two
  // different layouts.
  const std::string installed = folder.filePath(QStringLiteral("bin")).toStdString() + "/";
  const std::string portable = folder.filePath(QStringLiteral("portable")).toStdString() + "/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(installed)));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(portable + "db")));

  struct TCase {
    const char* home;
    const char* configHome;
    const char* dataHome;
  };
  // The rows vary trailing slashes, empty values, relative paths and nullptr for the XDG variables
  // under one HOME.
  const TCase cases[] = {
      {"/h/u", nullptr, nullptr},
      {"/h/u", "/x/cfg", "/x/data"},
      {"/h/u/", "/x/cfg/", nullptr},
      {"/h/u", "", ""},
      {"/h/u", "relative/cfg", "relative/data"},
  };
  for (const TCase& c : cases) {
    // Declared inside the loop so each case gets its own environment object for HOME and the XDG
    // values.
    TScopedEnvironment environment;
    environment.Set("HOME", c.home);
    environment.Set("XDG_CONFIG_HOME", c.configHome);
    environment.Set("XDG_DATA_HOME", c.dataHome);
    const TProgramFiles window = WindowProgramFiles(installed);
    EXPECT_EQ(window, CommandLineFiles(installed)) << window.settingsFile << " " << window.areaDbFile;
    EXPECT_FALSE(window.seedAreaDbFile.empty());
    // The portable folder must give PortableFiles whatever the environment holds.
    EXPECT_EQ(WindowProgramFiles(portable), PortableFiles(portable));
  }
}

// An installed window: no db/ beside it, the seed under share/ of its prefix.
class InstalledWindowTest : public WindowFixture {};

TEST_F(InstalledWindowTest, StartsFromACopyOfTheSeedAndKeepsItsSettingsInTheUserFolder) {
  const std::string prefix = programFolder_.toStdString();
  // With a prefix ending in bin/, the seed lies under share/ of that prefix, while settings and
  // the working database go under prefix/config and prefix/data.
  files_ = UserFiles(prefix + "bin/", prefix + "config", prefix + "data");
  const QString seed = QString::fromStdString(files_->seedAreaDbFile);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(seed).path()));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(ProgramFolder()) + QStringLiteral("db/stf_data.db"), seed));
  // Called only once the seed is in place; the test later expects areaDbFile to exist.
  PrepareUserFiles(*files_);

  OpenWindow();
  EXPECT_TRUE(W().dbFileFound);
  EXPECT_TRUE(dialogs_.shown.empty()) << dialogs_.shown.front().text.toStdString();
  // Checking only index 12 gives SelectArea 47 flags with '1' at place 12, counted from 0: twelve
  // zeros, a one, then 34 zeros.
  W().clstArea->SetChecked(12, true);
  ASSERT_TRUE(W().close());

  const QSettings written(QString::fromStdString(files_->settingsFile), QSettings::IniFormat);
  EXPECT_EQ(written.value(QStringLiteral("Config/SelectArea")).toString(),
            QString(12, QLatin1Char('0')) + QLatin1Char('1') + QString(34, QLatin1Char('0')));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(files_->areaDbFile)));
  // The installed layout must not create db/ beside the executables.
  EXPECT_FALSE(QFileInfo::exists(programFolder_ + QStringLiteral("bin/db")));
}

}  // namespace
}  // namespace stf::test
