// Program entry: one copy at a time, then the main window.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/desktop.h"
#include "app/dialogs.h"
#include "app/frm_main.h"
#include "app/single_instance.h"
#include "app/w7_taskbar.h"
#include "app/window_files.h"
#include "file_layout/program_folder.h"

int main(int argc, char** argv) {
  // Taken before anything is shown: a second copy shows nothing, brings the
  // running copy's window to the front and ends with code 1.
  stf::TSingleInstance instance(QDir::tempPath());
  if (!instance.Acquire()) {
    const QCoreApplication asking(argc, argv);
    stf::AskRunningCopyToShow(QDir::tempPath());
    return 1;
  }

  QApplication app(argc, argv);
  // The taskbar entry shows the window's title "Stayfetch". No display name
  // is set: Qt would append it to every message box caption.
  QApplication::setApplicationName(QStringLiteral("Stayfetch"));
  QApplication::setDesktopFileName(QStringLiteral("stayfetch"));
  // Qt's own texts (the save dialog's buttons and labels) in Japanese, where
  // Qt's translations are installed.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }

  stf::TQtDialogs dialogs;
  stf::TQtDesktop desktop;
  stf::TLauncherEntryTaskbar taskbar;
  stf::TFrmMainEnv env;
  env.files = stf::WindowProgramFiles(stf::ProgramFolder());
  stf::PrepareUserFiles(env.files);
  env.dialogs = &dialogs;
  env.desktop = &desktop;
  env.taskbar = &taskbar;
  env.endApplication = [] { QCoreApplication::exit(0); };

  stf::TFrmMain window(std::move(env));
  const stf::TShowRequests showRequests(QDir::tempPath(), [&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });
  window.show();
  return QApplication::exec();
}
