// The window's life: creation, the start-up check once it is on the screen,
// closing, and destruction.
#include "app/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include "app/app_font.h"
#include "app/dialogs.h"
#include "app/messages.h"
#include "app/w7_taskbar.h"
#include "app/worker_bridge.h"

namespace stf {

constexpr int ClientWidth = 503;
constexpr int ClientHeight = 427;
constexpr int WindowFontPixels = 12;

TFrmMain::TFrmMain(TFrmMainEnv env)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      env_(std::move(env)),
      bridge_(std::make_unique<TWorkerBridge>(*this)) {
  setWindowTitle(QStringLiteral("Stayfetch"));
  setFont(JapaneseFont(WindowFontPixels));
  setFixedSize(ClientWidth, ClientHeight);
  // Centred on the screen it opens on.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  CreateControls();
  ConnectHandlers();
  CreateCompareAction();

  taskbarReady = env_.taskbar && env_.taskbar->InitializeTaskbarAPI();
  const QString dbFile = QString::fromStdString(env_.files.areaDbFile);
  // A missing file is reported once the window is on the screen (StartUp).
  if (QFileInfo(dbFile).isFile()) {
    dbFileFound = true;
    areaDb_ = std::make_unique<TAreaDb>(dbFile.toStdString());
  }
}

TFrmMain::~TFrmMain() {
  // The program itself ends only after the worker's end call. Should the
  // window go away during a run all the same, stop the worker and serve its
  // remaining steps here: it needs this thread for them and for its end call.
  destroying_ = true;
  if (myThread) {
    myThread->Terminate();
    while (myThread) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(5);
    }
  }
  worker_.reset();
  if (busyCursor_) QApplication::restoreOverrideCursor();
}

void TFrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Posted, not called: the check runs once the window is on the screen and
  // the event loop runs.
  if (startUpPosted_) return;
  startUpPosted_ = true;
  QMetaObject::invokeMethod(this, &TFrmMain::StartUp, Qt::QueuedConnection);
}

void TFrmMain::StartUp() {
  if (!dbFileFound) {
    env_.dialogs->Warning(this, msg::DbFileMissing, msg::CaptionSettingsError);
    // Ends without the close question, so the settings file is not written.
    env_.endApplication();
    return;
  }
  LoadSettings();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
  // The area-list refresh runs in this thread's call stack and finishes first.
  if (refreshing_) {
    event->ignore();
    return;
  }
  if (!btnCancel->isEnabled()) {
    SaveSettings();
    event->accept();
    return;
  }
  // The close is refused in every case; after a Yes the program ends by
  // itself once the worker's end call has arrived (FinishRun).
  event->ignore();
  if (!env_.dialogs->Question(this, msg::CloseDuringRun, msg::CaptionCloseConfirm, true)) return;
  runStatus = runStatus == TRunStatus::CloseAsked ? TRunStatus::CloseStopping : TRunStatus::CloseAsked;
  btnCancelClick();
}

}  // namespace stf
