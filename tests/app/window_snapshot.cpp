// Saves a picture of the main window to check its layout by eye:
//   xvfb-run -a bin/window_snapshot out.png [detail]
// With "detail" the window shows detail-area mode with 東京都 chosen.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "app/check_list_box.h"
#include "app/desktop.h"
#include "app/dialogs.h"
#include "app/frm_main.h"
#include "text/program_folder.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QApplication app(argc, argv);
  stf::TQtDialogs dialogs;
  stf::TQtDesktop desktop;
  stf::TFrmMainEnv env;
  env.programFolder = QString::fromStdString(stf::ProgramFolder());
  env.dialogs = &dialogs;
  env.desktop = &desktop;
  env.endApplication = [] { QCoreApplication::exit(0); };
  stf::TFrmMain window(std::move(env));
  window.show();
  const bool detail = argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("detail");
  QTimer::singleShot(300, [&] {
    if (detail) {
      window.rdSelArea2->setChecked(true);
      window.cmbArea->setCurrentIndex(13);
      window.cmbAreaClick();
      window.clstDetail->SetChecked(1, true);
    } else {
      window.rdSelArea1->setChecked(true);
      window.clstArea->SetChecked(12, true);
    }
  });
  QTimer::singleShot(1000, [&] {
    window.screen()->grabWindow(0).copy(0, 0, 520, 450).save(QString::fromLocal8Bit(argv[1]));
    QCoreApplication::exit(0);
  });
  return QApplication::exec();
}
