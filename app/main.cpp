// Program entry: one copy at a time, then the main window.
#include <QApplication>
#include <QDir>

#include "app/desktop.h"
#include "app/dialogs.h"
#include "app/frm_main.h"
#include "app/single_instance.h"
#include "app/w7_taskbar.h"
#include "text/program_folder.h"

int main(int argc, char** argv) {
  // Taken before anything is shown: a second copy ends silently with code 1.
  stf::TSingleInstance instance(QDir::tempPath());
  if (!instance.Acquire()) return 1;

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Stayfetch"));
  QApplication::setApplicationDisplayName(QStringLiteral("Stayfetch"));
  QApplication::setDesktopFileName(QStringLiteral("stayfetch"));

  stf::TQtDialogs dialogs;
  stf::TQtDesktop desktop;
  stf::TLauncherEntryTaskbar taskbar;
  stf::TFrmMainEnv env;
  env.programFolder = QString::fromStdString(stf::ProgramFolder());
  env.dialogs = &dialogs;
  env.desktop = &desktop;
  env.taskbar = &taskbar;
  env.endApplication = [] { QCoreApplication::exit(0); };

  stf::TFrmMain window(std::move(env));
  window.show();
  return QApplication::exec();
}
