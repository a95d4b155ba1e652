// The window (QStandardPaths) and the command line (text/user_folders.h)
// choose the same files for the same user.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/window_files.h"
#include "tests/support/scoped_environment.h"
#include "text/user_folders.h"

namespace stf::test {
namespace {

TProgramFiles CommandLineFiles(const std::string& programFolder) {
  return ChooseProgramFiles(programFolder, UserConfigHome(), UserDataHome());
}

TEST(WindowFiles, AgreeWithTheCommandLineInBothLayouts) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string installed = folder.filePath(QStringLiteral("bin")).toStdString() + "/";
  const std::string portable = folder.filePath(QStringLiteral("portable")).toStdString() + "/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(installed)));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(portable + "db")));

  struct TCase {
    const char* home;
    const char* configHome;
    const char* dataHome;
  };
  const TCase cases[] = {
      {"/h/u", nullptr, nullptr},
      {"/h/u", "/x/cfg", "/x/data"},
      {"/h/u/", "/x/cfg/", nullptr},
      {"/h/u", "", ""},
      {"/h/u", "relative/cfg", "relative/data"},
  };
  for (const TCase& c : cases) {
    TScopedEnvironment environment;
    environment.Set("HOME", c.home);
    environment.Set("XDG_CONFIG_HOME", c.configHome);
    environment.Set("XDG_DATA_HOME", c.dataHome);
    const TProgramFiles window = WindowProgramFiles(installed);
    EXPECT_EQ(window, CommandLineFiles(installed)) << window.settingsFile << " " << window.areaDbFile;
    EXPECT_FALSE(window.seedAreaDbFile.empty());
    EXPECT_EQ(WindowProgramFiles(portable), PortableFiles(portable));
  }
}

}  // namespace
}  // namespace stf::test
