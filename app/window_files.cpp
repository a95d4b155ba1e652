#include "app/window_files.h"

#include <QDir>
#include <QStandardPaths>

namespace stf {
namespace {

// QStandardPaths (Qt 6.4) hands back a relative XDG_CONFIG_HOME or
// XDG_DATA_HOME as it is, which would follow the current directory; the
// base-directory rules ignore such values, and so does the command line.
std::string UserFolder(QStandardPaths::StandardLocation location, const QString& underHome) {
  const QString folder = QStandardPaths::writableLocation(location);
  return (QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + underHome).toStdString();
}

}  // namespace

TProgramFiles WindowProgramFiles(const std::string& programFolder) {
  // The generic folders, not the application ones: the command line, which
  // has no application name to add, must land in the same stayfetch/ folder.
  return ChooseProgramFiles(programFolder, UserFolder(QStandardPaths::GenericConfigLocation, QStringLiteral("/.config")),
                            UserFolder(QStandardPaths::GenericDataLocation, QStringLiteral("/.local/share")));
}

}  // namespace stf
