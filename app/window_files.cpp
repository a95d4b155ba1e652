#include "app/window_files.h"

#include <QStandardPaths>

namespace stf {

TProgramFiles WindowProgramFiles(const std::string& programFolder) {
  // The generic folders, not the application ones: the command line, which
  // has no application name to add, must land in the same stayfetch/ folder.
  return ChooseProgramFiles(programFolder,
                            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString(),
                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString());
}

}  // namespace stf
