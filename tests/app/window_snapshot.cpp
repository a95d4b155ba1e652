// Saves a picture of the main window to check its layout by eye:
//   xvfb-run -a bin/window_snapshot out.png [detail|run|question]
// "detail" shows detail-area mode with 東京都 chosen; "run" crawls the
// sample site (started here on loopback) and takes the picture mid-run;
// "question" pictures the Clear question over the window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "app/check_list_box.h"
#include "app/desktop.h"
#include "app/dialogs.h"
#include "app/messages.h"
#include "app/frm_main.h"
#include "file_layout/program_folder.h"
#include "tools/sample_site/sample_site.h"

namespace {

// Saves into a fixed file, replaces it and starts every run over, and
// answers every other question with No.
class TRunDialogs : public stf::TDialogs {
 public:
  // saveName_ is the one file that every save dialog answers with.
  explicit TRunDialogs(QString saveName) : saveName_(std::move(saveName)) {}
  void Notice(QWidget*, const QString&, const QString&) override {}
  void Warning(QWidget*, const QString&, const QString&) override {}
  // Yes only to the overwrite question, so the fixed file is replaced each run; every other
  // question gets No.
  bool Question(QWidget*, const QString&, const QString& caption, bool) override {
    return caption == stf::msg::CaptionOverwrite;
  }
  int Choose(QWidget*, const QString&, const QString&, const QStringList&) override { return 1; }
  std::optional<stf::TSaveAnswer> SaveFileName(QWidget*, const stf::TSaveRequest& request) override {
    // Keeps the file type the request preselected.
    return stf::TSaveAnswer{saveName_, request.fileType};
  }
  std::optional<QString> OpenCsvFileName(QWidget*, const QString&, const QString&) override { return std::nullopt; }
  std::optional<QString> SaveCsvFileName(QWidget*, const QString&, const QString&) override { return saveName_; }

 private:
  QString saveName_;
};

}  // namespace

int main(int argc, char** argv) {
  // Without an output path there is nothing to save, so the exit status is 2.
  if (argc < 2) return 2;
  QApplication app(argc, argv);
  // Any mode other than the three named ones, including none, gets the plain selection of areas
  // 12, 13 and 26 without a run.
  const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  const QString builtFolder = QString::fromStdString(stf::ProgramFolder());

  QTemporaryDir runFolder;
  stf::sample::TSampleSite site;
  stf::TQtDialogs qtDialogs;
  TRunDialogs runDialogs(runFolder.path() + QStringLiteral("/run.csv"));
  stf::TQtDesktop desktop;
  stf::TFrmMainEnv env;
  // By default the window reads the database built beside the executables and shows the real Qt
  // dialogs.
  env.files = stf::PortableFiles(builtFolder.toStdString());
  env.dialogs = &qtDialogs;
  if (mode == QStringLiteral("run")) {
    // Run mode works in a temporary program folder with a copy of the built database, the sample
    // site's CA certificate and an ini made from the site's section.
    const QString runProgramFolder = runFolder.path() + QStringLiteral("/");
    env.files = stf::PortableFiles(runProgramFolder.toStdString());
    env.dialogs = &runDialogs;
    QDir().mkpath(runProgramFolder + QStringLiteral("db"));
    QFile::copy(builtFolder + QStringLiteral("db/stf_data.db"), runProgramFolder + QStringLiteral("db/stf_data.db"));
    const std::string caFile = (runProgramFolder + QStringLiteral("db/ca.pem")).toStdString();
    // Exit status 1 when the site can't start, its certificate can't be written, or the ini can't
    // be opened.
    if (!site.Start(0, 0) || !site.Certificate().WriteCertPem(caFile)) return 1;
    QFile ini(runProgramFolder + QStringLiteral("db/stf.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write(QByteArray::fromStdString(site.SiteSection(caFile)));
  }
  env.desktop = &desktop;
  // Ending the application quits the event loop with status 0.
  env.endApplication = [] { QCoreApplication::exit(0); };
  stf::TFrmMain window(std::move(env));
  window.show();
  // Waits 300 ms so the setup acts on a window that is already shown and started.
  QTimer::singleShot(300, [&] {
    if (mode == QStringLiteral("question")) {
      window.btnClear->click();
    } else if (mode == QStringLiteral("detail")) {
      window.rdSelArea2->setChecked(true);
      window.cmbArea->setCurrentIndex(13);
      window.cmbAreaClick();
      window.clstDetail->SetChecked(1, true);
    } else {
      window.rdSelArea1->setChecked(true);
      window.clstArea->SetChecked(12, true);
      window.clstArea->SetChecked(13, true);
      window.clstArea->SetChecked(26, true);
      if (mode == QStringLiteral("run")) window.btnAction->click();
    }
  });
  // The picture is taken after 6 s in run mode, to catch the crawl mid-way, and after 1 s
  // otherwise; only the top-left 520×450 pixels of the screen are kept.
  QTimer::singleShot(mode == QStringLiteral("run") ? 6000 : 1000, [&] {
    window.screen()->grabWindow(0).copy(0, 0, 520, 450).save(QString::fromLocal8Bit(argv[1]));
    // A running crawl is terminated and any modal box, such as the Clear question, is closed
    // before the loop is told to exit.
    if (window.myThread) window.myThread->Terminate();
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    QCoreApplication::exit(0);
  });
  const int code = QApplication::exec();
  // The site is stopped only after exec returns, once the window is done with it.
  site.Stop();
  return code;
}
