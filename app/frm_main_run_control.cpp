// Starting, cancelling and ending a run, and clearing the selection.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include "app/check_list_box.h"
#include "app/csv_file_name.h"
#include "app/desktop.h"
#include "app/dialogs.h"
#include "app/frm_main.h"
#include "app/messages.h"
#include "app/w7_taskbar.h"
#include "app/worker_bridge.h"
#include "crawl/output_file_guard.h"
#include "crawl/run_journal.h"
#include "crawl/site_config.h"

namespace stf {
namespace {

bool AnyChecked(const TCheckListBox* list) {
  for (int i = 0; i < list->Count(); ++i) {
    if (list->Checked(i)) return true;
  }
  return false;
}

}  // namespace

void TFrmMain::btnActionClick() {
  // One worker at a time: the previous one keeps myThread until its end
  // call, and its thread is collected only after that call has returned.
  if (myThread || endCallRunning_) return;
  const QString* failure = nullptr;
  if (rdSelArea1->isChecked() && !AnyChecked(clstArea)) {
    failure = &msg::NoPrefectureChecked;
  } else if (rdSelArea2->isChecked() && (cmbArea->currentIndex() < 1 || clstDetail->Count() == 0)) {
    failure = &msg::NoDetailPrefecture;
  } else if (rdSelArea2->isChecked() && !AnyChecked(clstDetail)) {
    failure = &msg::NoDetailChecked;
  } else if (!rdSelArea1->isChecked() && !rdSelArea2->isChecked()) {
    failure = &msg::NoSelectionMode;
  }
  if (failure) {
    env_.dialogs->Notice(this, *failure, msg::CaptionSelection);
    return;
  }
  // The site settings are checked before the user picks a file for nothing.
  TWorkerSettings settings;
  if (!ReadWorkerSettings(settings)) return;

  if (!ChooseOutputFile()) return;
  settings.outputEncoding = outputEncoding;
  const std::string clash = OutputFileClash(saveFileName.toStdString(),
                                            {{env_.files.settingsFile, "設定ファイル"}, {env_.files.areaDbFile, "エリアデータベース"}});
  if (!clash.empty()) {
    env_.dialogs->Warning(this, QString::fromStdString(clash), msg::CaptionError);
    return;
  }
  // The earlier file stays until the run has its first row (the worker
  // replaces it then), but one the run could never replace is said now.
  const QFileInfo existing(saveFileName);
  if (existing.exists() && (!existing.isFile() || !existing.isWritable())) {
    env_.dialogs->Warning(this, msg::FileInUse, msg::CaptionError);
    return;
  }
  if (!ChooseRunStart(settings)) return;

  runStatus = TRunStatus::Running;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  busyCursor_ = true;
  btnAction->setEnabled(false);
  btnClear->setEnabled(false);
  btnCancel->setEnabled(true);
  for (QWidget* control : std::initializer_list<QWidget*>{rdSelArea1, rdSelArea2, chkArea, clstArea, chkDetail,
                                                          clstDetail, lblArea, cmbArea}) {
    control->setEnabled(false);
  }
  SetStatusText(msg::StatusWaiting);
  repaint();
  StartWorker(std::move(settings));
}

bool TFrmMain::ReadWorkerSettings(TWorkerSettings& settings) {
  std::string errorText;
  if (!ReadSiteConfig(env_.files.settingsFile, env_.files.baseFolder, settings.site, errorText)) {
    env_.dialogs->Warning(this, QString::fromStdString(errorText), msg::CaptionError);
    return false;
  }
  settings.waitSlice = env_.waitSlice;
  return true;
}

// Like a spreadsheet's Save As: the file type picks the encoding, and the
// dialog opens where the last file was saved.
bool TFrmMain::ChooseOutputFile() {
  saveFileName = ProposedFileName(rdSelArea2->isChecked(), cmbArea->currentIndex(), cmbArea->currentText());
  TSaveRequest request;
  request.folder = QFileInfo(outputFolder).isDir() ? outputFolder : DefaultOutputFolder();
  request.proposedName = saveFileName;
  request.fileTypes = {msg::SaveTypeCp932, msg::SaveTypeUtf8Bom};
  request.fileType = outputEncoding == TOutputEncoding::Utf8Bom ? 1 : 0;
  const std::optional<TSaveAnswer> chosen = env_.dialogs->SaveFileName(this, request);
  if (!chosen) return false;
  saveFileName = WithCsvExtension(chosen->path);
  outputEncoding = chosen->fileType == 1 ? TOutputEncoding::Utf8Bom : TOutputEncoding::Cp932;
  outputFolder = QFileInfo(saveFileName).absolutePath();
  return true;
}

// A journal that fits the selection (same targets, mode and encoding, and
// a file that still holds what it vouches for) offers to continue its run
// in the same file, with continuing as the default; one that does not fit
// is explained in the question whether to start over, replacing file and
// journal. Any other existing file is replaced only after a Yes. The save
// dialog asks none of this, so the user meets one question, not two.
bool TFrmMain::ChooseRunStart(TWorkerSettings& settings) {
  const std::string csvFile = saveFileName.toStdString();
  if (!QFileInfo::exists(QString::fromStdString(JournalFileName(csvFile)))) {
    return !QFileInfo::exists(saveFileName) ||
           env_.dialogs->Question(this, msg::OverwriteQuestion.arg(QFileInfo(saveFileName).fileName()),
                                  msg::CaptionOverwrite, false);
  }
  TRunState selection;
  BuildTargets(selection);
  // The run's own BuildTargets reports a database error.
  areaDbError_.clear();
  TJournalState state;
  const TJournalCheck check = CheckJournal(
      csvFile, {settings.outputEncoding, SiteIdentity(settings.site), selection.PrefectureMode, selection.TargetList},
      state);
  if (check != TJournalCheck::Matches) {
    return env_.dialogs->Question(this,
                                  msg::ResumeRejected + QStringLiteral("\n") +
                                      QString::fromStdString(JournalCheckText(check, JournalFileName(csvFile))) + QStringLiteral("\n") +
                                      msg::ResumeStartsOver,
                                  msg::CaptionResume, false);
  }
  switch (env_.dialogs->Choose(this, msg::ResumeQuestion, msg::CaptionResume,
                               {msg::ResumeContinue, msg::ResumeStartOver})) {
    case 0:
      settings.resumeFrom = std::move(state);
      return true;
    case 1:
      return true;
    default:
      return false;
  }
}

void TFrmMain::StartWorker(TWorkerSettings settings) {
  // The previous worker made its end call before myThread was cleared, so
  // releasing it here only collects a finished thread.
  worker_ = std::make_unique<TMyThread>(*bridge_, std::move(settings));
  ++workerNumber_;
  myThread = worker_.get();
  myThread->Run().saveFileName = saveFileName.toStdString();
  myThread->Run().PrefectureMode = rdSelArea1->isChecked();
  myThread->Start();
}

// The Cancel button, and the close question's Yes. The worker's end call
// comes through EndNotify instead.
void TFrmMain::btnCancelClick() {
  if (!myThread) {
    // The end call arrived while the close question was open.
    if (runStatus == TRunStatus::CloseAsked) FinishRun(TRunStatus::CloseAsked);
    return;
  }
  switch (runStatus) {
    case TRunStatus::Running:
      // Asked for as long as the end call has not come, also in the moments
      // before the worker marks itself running and after it has cleared the
      // mark: the run ends only through its end call.
      if (!env_.dialogs->Question(this, msg::CancelQuestion, msg::CaptionCancelConfirm, true)) return;
      runStatus = TRunStatus::Cancelled;
      // The run may have ended while the question was open.
      if (myThread) myThread->Terminate();
      return;
    case TRunStatus::CloseAsked:
      myThread->Terminate();
      runStatus = TRunStatus::CloseStopping;
      return;
    default:
      // Cancel pressed again while the worker is stopping: it has been told
      // to stop and its end call finishes the run. Finishing here would free
      // the run state the worker still uses and could let a second worker
      // start beside it, so the press is ignored.
      return;
  }
}

void TFrmMain::EndNotify(TMyThread& thread) {
  runOutcome = thread.Outcome();
  const TRunAccount& account = thread.Run().Account;
  layoutMayHaveChanged_ = thread.LayoutMayHaveChanged();
  missingText_ = QString::fromStdString(MissingText(account));
  earlierFileKept_ = account.earlierFileKept;
  fetchFailure_ = QString::fromStdString(FailureText(thread.Run().LastFailure));
  // A journal that failed is named as such: the CSV itself is fine.
  journalWriteFailure_ = runOutcome == TRunOutcome::OutputWriteFailed && thread.JournalError() != 0
                             ? QString::fromStdString(JournalFileName(saveFileName.toStdString()) + "\n（" +
                                                      OutputWriteProblem(thread.JournalError()) + "）")
                             : QString();
  outputWriteProblem_ = runOutcome == TRunOutcome::OutputWriteFailed && thread.JournalError() == 0
                            ? QString::fromStdString(OutputWriteProblem(thread.OutputError()))
                            : QString();
  // A run that never asked for its targets has nothing to account for.
  runSummary_ = runOutcome == TRunOutcome::OutputNotCreated || runOutcome == TRunOutcome::OutputBusy ||
                        !areaDbError_.isEmpty()
                    ? QString()
                    : QString::fromStdString(RunSummaryText(thread.Run().Summary) + "\n" +
                                             RunFilesText(thread.Run().saveFileName));
  myThread = nullptr;
  if (destroying_) return;
  const QScopedValueRollback endCall(endCallRunning_, true);
  if (runStatus == TRunStatus::Running) {
    switch (runOutcome) {
      case TRunOutcome::Completed:
      case TRunOutcome::Stopped:
        break;
      case TRunOutcome::NothingFound:
        runStatus = TRunStatus::NothingFound;
        break;
      case TRunOutcome::Incomplete:
        runStatus = TRunStatus::Incomplete;
        break;
      case TRunOutcome::SiteUnreachable:
        runStatus = TRunStatus::FetchFailed;
        break;
      case TRunOutcome::LayoutChanged:
        // Rows written under a changed layout end as before, with the warning.
        runStatus = thread.Run().Account.layout.rowsWritten > 0 ? TRunStatus::Running : TRunStatus::LayoutChanged;
        break;
      case TRunOutcome::OutputBusy:
      case TRunOutcome::OutputNotCreated:
      case TRunOutcome::OutputWriteFailed:
        runStatus = TRunStatus::OutputFailed;
        break;
      case TRunOutcome::LocalFailure:
        runStatus = TRunStatus::LocalFailed;
        break;
    }
    if (!areaDbError_.isEmpty()) runStatus = TRunStatus::AreaDbFailed;
  }
  FinishRun(runStatus);
  // Collect the finished thread once the worker has left this step. Posted
  // only now: the message boxes of FinishRun run nested event loops, and
  // joining the worker in one of them, while it still waits for this step
  // to return, would never end.
  QMetaObject::invokeMethod(
      this, [this, number = workerNumber_] {
        if (number == workerNumber_ && !myThread) worker_.reset();
      },
      Qt::QueuedConnection);
}

void TFrmMain::FinishRun(TRunStatus status) {
  if (busyCursor_) {
    QApplication::restoreOverrideCursor();
    busyCursor_ = false;
  }
  if (status != TRunStatus::Cancelled && status != TRunStatus::CloseAsked && status != TRunStatus::CloseStopping) {
    env_.desktop->Beep();
    env_.desktop->Flash(this);
    // Behind the final message the run is over: nothing is being fetched
    // and there is nothing left to cancel.
    btnCancel->setEnabled(false);
    SetStatusText(msg::StatusEnded);
  }
  switch (status) {
    case TRunStatus::Running:
      if (env_.dialogs->Question(this, WithRunSummary(WithLayoutNotice(msg::CompletedOpenQuestion)),
                                 msg::CaptionFinished, false)) {
        OpenFinishedFile();
      }
      break;
    case TRunStatus::NothingFound:
      env_.dialogs->Notice(this, WithRunSummary(WithLayoutNotice(msg::NoDataFound)), msg::CaptionSearchFinished);
      break;
    case TRunStatus::Incomplete: {
      // The missing parts come first; the file is offered when it holds rows.
      const QString text = QString::fromUtf8(IncompleteText) + QStringLiteral("\n") + missingText_ +
                           QStringLiteral("\n") + (earlierFileKept_ ? msg::IncompleteStartAgain : msg::IncompleteRetry);
      if (earlierFileKept_) {
        env_.dialogs->Notice(this, WithRunSummary(WithLayoutNotice(WithEarlierFileNotice(text))), msg::CaptionFinished);
      } else if (env_.dialogs->Question(
                     this, WithRunSummary(WithLayoutNotice(text + QStringLiteral("\n") + msg::OpenSavedQuestion)),
                     msg::CaptionFinished, false)) {
        OpenFinishedFile();
      }
      break;
    }
    case TRunStatus::LayoutChanged: {
      QString text = QString::fromUtf8(LayoutChangedText);
      if (!missingText_.isEmpty()) text += QStringLiteral("\n") + missingText_;
      env_.dialogs->Warning(this, WithRunSummary(WithEarlierFileNotice(text)), msg::CaptionError);
      break;
    }
    case TRunStatus::CloseAsked:
    case TRunStatus::CloseStopping:
      btnCancel->setEnabled(false);
      SaveSettings();
      env_.endApplication();
      return;
    case TRunStatus::AreaDbFailed:
      env_.dialogs->Warning(this, msg::AreaDbFailed + QStringLiteral("\n") + areaDbError_, msg::CaptionError);
      break;
    case TRunStatus::OutputFailed:
      if (!journalWriteFailure_.isEmpty()) {
        env_.dialogs->Warning(this,
                             WithRunSummary(msg::JournalWriteFailed + QStringLiteral("\n") + journalWriteFailure_ +
                                            QStringLiteral("\n") + msg::OutputRowsKept),
                             msg::CaptionError);
        break;
      }
      env_.dialogs->Warning(this,
                           runOutcome == TRunOutcome::OutputBusy ? msg::OutputBusy
                           : outputWriteProblem_.isEmpty()
                               ? msg::OutputFileFailed
                               : WithRunSummary(msg::OutputWriteFailed + QStringLiteral("\n（") +
                                                outputWriteProblem_ + QStringLiteral("）\n") + msg::OutputRowsKept),
                           msg::CaptionError);
      break;
    case TRunStatus::FetchFailed:
      env_.dialogs->Warning(
          this, WithRunSummary(WithLayoutNotice(WithEarlierFileNotice(WithFailureCause(msg::SiteUnreachable)))),
          msg::CaptionError);
      break;
    case TRunStatus::LocalFailed:
      env_.dialogs->Warning(this, fetchFailure_ + QStringLiteral("。"), msg::CaptionError);
      break;
    default:
      break;
  }
  areaDbError_.clear();
  outputWriteProblem_.clear();
  journalWriteFailure_.clear();
  fetchFailure_.clear();
  runSummary_.clear();
  missingText_.clear();
  earlierFileKept_ = false;
  layoutMayHaveChanged_ = false;
  if (taskbarReady) env_.taskbar->SetTaskbarProgressState(TTaskBarProgressState::None);
  prgBar->setValue(0);
  SetStatusText(QString());
  btnAction->setEnabled(true);
  btnClear->setEnabled(true);
  btnCancel->setEnabled(false);
  rdSelArea1->setEnabled(true);
  rdSelArea2->setEnabled(true);
  EnableByMode();
  // The rows written so far stay in the file and its journal, so the next
  // run into the same file can continue.
  if (status == TRunStatus::Cancelled) SetStatusText(msg::StatusCancelled);
}

void TFrmMain::OpenFinishedFile() {
  if (!QFileInfo::exists(saveFileName)) {
    env_.dialogs->Notice(this, msg::FileNotFound, msg::CaptionFinished);
  } else if (!env_.desktop->OpenFile(saveFileName)) {
    env_.dialogs->Warning(this, msg::FileNotOpened + QDir::toNativeSeparators(saveFileName), msg::CaptionFinished);
  }
}

// The final message of a run that read pages unlike the ones its rules were
// made for carries the warning under its own text.
QString TFrmMain::WithLayoutNotice(const QString& text) const {
  if (!layoutMayHaveChanged_) return text;
  return text + QStringLiteral("\n\n") + QString::fromUtf8(LayoutChangedText);
}

// A fetch failure's cause follows the message on a line of its own.
QString TFrmMain::WithFailureCause(const QString& text) const {
  if (fetchFailure_.isEmpty()) return text;
  return text + QStringLiteral("\n") + msg::FailureCause + fetchFailure_;
}

// A run that wrote no row left the file it found; the user may look for
// new rows in it otherwise.
QString TFrmMain::WithEarlierFileNotice(const QString& text) const {
  if (!earlierFileKept_) return text;
  return text + QStringLiteral("\n") + QString::fromUtf8(EarlierFileKeptText);
}

// The summary of the run follows the final message after a blank line.
QString TFrmMain::WithRunSummary(const QString& text) const {
  if (runSummary_.isEmpty()) return text;
  return text + QStringLiteral("\n\n") + runSummary_;
}

void TFrmMain::EnableByMode() {
  if (rdSelArea1->isChecked()) {
    chkArea->setEnabled(true);
    clstArea->setEnabled(true);
    return;
  }
  if (cmbArea->currentIndex() >= 1) chkDetail->setEnabled(true);
  clstDetail->setEnabled(true);
  lblArea->setEnabled(true);
  cmbArea->setEnabled(true);
}

void TFrmMain::btnClearClick() {
  if (!env_.dialogs->Question(this, msg::ClearQuestion, msg::CaptionClearConfirm, true)) return;
  rdSelArea1->setChecked(true);
  chkArea->setChecked(false);
  chkDetail->setChecked(false);
  cmbArea->setCurrentIndex(0);
  clstDetail->ClearItems();
  for (int i = 0; i < clstArea->Count(); ++i) clstArea->SetChecked(i, false);
}

}  // namespace stf
