#pragma once
// Runs the main window headless in a temporary program folder, with every
// message box and the save dialog answered by the test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/desktop.h"
#include "app/dialogs.h"
#include "app/frm_main.h"
#include "app/w7_taskbar.h"
#include "file_layout/program_folder.h"

namespace stf::test {

// One message box as the window showed it, with the run's display at that moment.
struct TShownBox {
  bool question = false;
  bool warning = false;  // an error: warning icon
  QString text;
  QString caption;
  bool yesIsDefault = false;
  QString statusText;
  int progress = 0;
  int progressMax = 0;
};

class TFakeDialogs : public TDialogs {
 public:
  void Notice(QWidget* owner, const QString& text, const QString& caption) override {
    Record(owner, false, text, caption, false);
  }
  void Warning(QWidget* owner, const QString& text, const QString& caption) override {
    Record(owner, false, text, caption, false);
    shown.back().warning = true;
  }
  bool Question(QWidget* owner, const QString& text, const QString& caption, bool yesIsDefault) override {
    Record(owner, true, text, caption, yesIsDefault);
    // A real box runs a nested event loop in which the worker's steps go on.
    if (whileQuestionOpen) std::exchange(whileQuestionOpen, nullptr)();
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  int Choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& offered) override {
    Record(owner, true, text, caption, false);
    offeredChoices.push_back(offered);
    if (choices.empty()) return -1;
    const int choice = choices.front();
    choices.pop_front();
    return choice;
  }
  // Answers with `saveAnswer` in the file type `saveType` picks, or in the
  // one the dialog selected first when it is unset.
  std::optional<TSaveAnswer> SaveFileName(QWidget*, const TSaveRequest& request) override {
    proposals.push_back(request.proposedName);
    requests.push_back(request);
    if (!saveAnswer) return std::nullopt;
    return TSaveAnswer{*saveAnswer, saveType.value_or(request.fileType)};
  }
  std::optional<QString> OpenCsvFileName(QWidget*, const QString& title, const QString&) override {
    fileDialogTitles.push_back(title);
    if (openAnswers.empty()) return std::nullopt;
    const QString answer = openAnswers.front();
    openAnswers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
  }
  std::optional<QString> SaveCsvFileName(QWidget*, const QString& title, const QString& proposedName) override {
    fileDialogTitles.push_back(title);
    proposals.push_back(proposedName);
    return saveAnswer;
  }

  std::vector<TShownBox> shown;
  std::deque<bool> answers;                 // for questions; none left: No
  std::function<void()> whileQuestionOpen;  // runs once, inside the next question
  std::optional<QString> saveAnswer;        // nullopt: the user cancels the dialog
  std::optional<int> saveType;              // the file type the user picks
  std::vector<TSaveRequest> requests;
  std::deque<int> choices;                  // for Choose; none left: closed (-1)
  std::vector<QStringList> offeredChoices;
  std::vector<QString> proposals;
  std::deque<QString> openAnswers;        // for open dialogs; empty text or none left: cancelled
  std::vector<QString> fileDialogTitles;  // of the open and the titled save dialogs

 private:
  void Record(QWidget* owner, bool question, const QString& text, const QString& caption, bool yesIsDefault) {
    TShownBox box{question, false, text, caption, yesIsDefault, {}, 0, 0};
    if (auto* window = qobject_cast<TFrmMain*>(owner)) {
      box.statusText = window->lblStatus->text();
      box.progress = window->prgBar->value();
      box.progressMax = window->prgBar->maximum();
    }
    shown.push_back(box);
    // A real box runs a nested event loop: queued work runs while it is open.
    QCoreApplication::processEvents();
  }
};

class TFakeDesktop : public TDesktop {
 public:
  void Beep() override { ++beeps; }
  void Flash(QWidget*) override { ++flashes; }
  bool OpenFile(const QString& filePath) override {
    opened.push_back(filePath);
    return canOpen;
  }
  bool canOpen = true;  // false: no program handles the file
  int beeps = 0;
  int flashes = 0;
  std::vector<QString> opened;
};

class TFakeTaskbar : public TTaskbarProgress {
 public:
  bool InitializeTaskbarAPI() override { return true; }
  bool SetTaskbarProgressState(TTaskBarProgressState state) override {
    states.push_back(state);
    return true;
  }
  bool SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total) override {
    values.emplace_back(completed, total);
    if (onValue) onValue();
    return true;
  }
  std::function<void()> onValue;  // runs at each value, on the window's thread
  std::vector<TTaskBarProgressState> states;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> values;
};

// Serves events until `done` holds or `timeout` passes; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return done();
}

inline QString ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    programFolder_ = folder_.path() + QStringLiteral("/");
  }

  void TearDown() override { window_.reset(); }

  QString DbFolder() const { return programFolder_ + QStringLiteral("db"); }
  QString IniFile() const { return programFolder_ + QStringLiteral("db/stf.ini"); }
  QString DbFile() const { return programFolder_ + QStringLiteral("db/stf_data.db"); }

  // The area database the build made, copied into the temporary program folder.
  void InstallAreaDb() {
    ASSERT_TRUE(QDir().mkpath(DbFolder()));
    const QString built = QString::fromStdString(ProgramFolder()) + QStringLiteral("db/stf_data.db");
    ASSERT_TRUE(QFile::copy(built, DbFile())) << built.toStdString();
  }

  void WriteIni(const QByteArray& text) {
    ASSERT_TRUE(QDir().mkpath(DbFolder()));
    WriteAll(IniFile(), text);
  }

  // Creates the window; `show` puts it on the (offscreen) screen and lets
  // its start-up run: the database check and the settings.
  void OpenWindow(bool show = true) {
    TFrmMainEnv env;
    env.files = files_ ? *files_ : PortableFiles(programFolder_.toStdString());
    env.dialogs = &dialogs_;
    env.desktop = &desktop_;
    env.taskbar = &taskbar_;
    env.endApplication = [this] { ++endRequests_; };
    env.waitSlice = waitSlice_;
    window_ = std::make_unique<TFrmMain>(std::move(env));
    if (!show) return;
    window_->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  TFrmMain& W() { return *window_; }

  bool Idle() const { return !window_->myThread && !window_->btnCancel->isEnabled(); }

  QTemporaryDir folder_;
  QString programFolder_;
  std::optional<TProgramFiles> files_;  // unset: portable, in the temporary program folder
  TFakeDialogs dialogs_;
  TFakeDesktop desktop_;
  TFakeTaskbar taskbar_;
  int endRequests_ = 0;
  std::chrono::milliseconds waitSlice_{1};
  std::unique_ptr<TFrmMain> window_;
};

}  // namespace stf::test
