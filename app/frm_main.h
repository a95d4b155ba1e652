#pragma once
// The main window: selection of prefectures or detail areas, the settings
// file, and starting, watching, cancelling and ending a crawl run.
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "areadb/area_db.h"
#include "crawl/worker.h"
#include "file_layout/program_files.h"

class QAction;
class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace stf {

class TCheckListBox;
class TDesktop;
class TDialogs;
class TTaskbarProgress;
class TWorkerBridge;

// Everything the window takes from outside, so that tests can run it in a
// temporary folder with answered dialogs.
struct TFrmMainEnv {
  TProgramFiles files;  // settings, area database, program folder
  TDialogs* dialogs = nullptr;
  TDesktop* desktop = nullptr;
  TTaskbarProgress* taskbar = nullptr;
  std::function<void()> endApplication;  // leaves the event loop without closing the window
  std::chrono::milliseconds waitSlice{300};
};

// Why a run is ending (the window's runStatus). The numbers are the ones the
// close question and the end-of-run handler have always used.
enum class TRunStatus {
  Running = 0,         // in progress; at the end: completed
  NothingFound = 1,    // ended without writing a facility row
  Cancelled = 2,       // the user cancelled
  CloseAsked = 5,      // the user closed the window during the run
  CloseStopping = 6,   // close asked and the worker told to stop
  AreaDbFailed = 7,    // the area database failed while building the targets
  OutputFailed = 8,    // the output file could not be created or written
  FetchFailed = 9,     // nothing at all could be fetched from the site
  Incomplete = 10,     // something is missing that a later run on the file can fetch
  LayoutChanged = 11,  // the pages no longer look as the rules expect, and no row was written
  LocalFailed = 12,    // the page file could not be written: a cause on this computer
};

class TFrmMain : public QWidget {
  Q_OBJECT

 public:
  explicit TFrmMain(TFrmMainEnv env);
  ~TFrmMain() override;

  QGroupBox* grpSelArea;
  QRadioButton* rdSelArea1;
  QRadioButton* rdSelArea2;
  QGroupBox* grpSelList;
  QCheckBox* chkArea;
  TCheckListBox* clstArea;
  QGroupBox* grpSelSubArea;
  QCheckBox* chkDetail;
  QLabel* lblArea;
  QComboBox* cmbArea;
  TCheckListBox* clstDetail;
  QPushButton* btnAction;
  QPushButton* btnClear;
  QPushButton* btnCancel;
  QProgressBar* prgBar;
  QLabel* lblStatus;
  QPushButton* btnUpdateArea;
  // 前回と比較…, in the window's context menu (frm_main_compare.cpp).
  QAction* actCompare;

  // The running worker; set from the start of a run until its end call.
  TMyThread* myThread = nullptr;
  TRunOutcome runOutcome = TRunOutcome::NothingFound;
  bool taskbarReady = false;
  QString saveFileName;
  TRunStatus runStatus = TRunStatus::Running;
  // Detail-area mode: the prefecture box index the run's targets were built
  // from (BuildTargets), for the status line.
  int prefIndex = 0;
  bool dbFileFound = false;

  // Selection (frm_main_selection.cpp).
  void SetSelectionMode(int tag);
  void FillDetailList();
  void cmbAreaClick();
  void chkAreaClick();
  void chkDetailClick();
  void clstAreaClickCheck();
  void clstDetailClickCheck();

  // Settings file stf.ini (frm_main_settings.cpp).
  QString IniFileName() const;
  void LoadSettings();
  void SaveSettings();
  // The output file's encoding and the folder the save dialog opens in:
  // read from the settings at start-up, changed by the save dialog.
  TOutputEncoding outputEncoding = TOutputEncoding::Cp932;
  QString outputFolder;

  // Run control (frm_main_run_control.cpp).
  void btnActionClick();
  void btnCancelClick();
  void btnClearClick();
  void FinishRun(TRunStatus status);

  // The worker's steps, run on this window's thread while the worker waits
  // (frm_main_run_steps.cpp).
  void BuildTargets(TRunState& run);
  void InitProgress(TRunState& run);
  void StepProgress(TRunState& run);
  void ShowStatus(TRunState& run);
  void EndNotify(TMyThread& thread);

  // The hidden area-list refresh (frm_main_area_refresh_click.cpp).
  void btnUpdateAreaClick();

  // Comparing two runs' CSV files (frm_main_compare.cpp).
  void actCompareExecute();

  // Start-up (frm_main.cpp).
  void StartUp();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void CreateCompareAction();
  void SetStatusText(const QString& text);
  void CheckAllItems(QCheckBox* box, TCheckListBox* list);
  void FollowCheckAll(QCheckBox* box, TCheckListBox* list);
  void EnableByMode();
  QString WithLayoutNotice(const QString& text) const;
  QString WithFailureCause(const QString& text) const;
  QString WithRunSummary(const QString& text) const;
  QString WithEarlierFileNotice(const QString& text) const;
  void ShowProgressValue(int value);
  bool ReadWorkerSettings(TWorkerSettings& settings);
  // Asks for the output file; false when the user cancelled.
  bool ChooseOutputFile();
  // Offers to continue the run whose journal lies beside saveFileName, or
  // asks before replacing an existing file; false when the user keeps the
  // file and starts nothing.
  bool ChooseRunStart(TWorkerSettings& settings);
  void OpenFinishedFile();
  void StartWorker(TWorkerSettings settings);
  void RefillDetailList();

  TFrmMainEnv env_;
  std::unique_ptr<TAreaDb> areaDb_;
  std::unique_ptr<TWorkerBridge> bridge_;
  std::unique_ptr<TMyThread> worker_;
  unsigned workerNumber_ = 0;
  QString areaDbError_;
  QString outputWriteProblem_;  // why the output file could not be written, if so
  QString journalWriteFailure_;  // the journal that could not be written, and why, if so
  QString fetchFailure_;         // FailureText of the run's last failed fetch, if any
  bool layoutMayHaveChanged_ = false;
  QString missingText_;        // per target, what the run that just ended misses
  bool earlierFileKept_ = false;  // that run wrote no row and left the earlier file
  QString runSummary_;  // the summary lines of the run that just ended; empty when it crawled nothing
  bool startUpPosted_ = false;
  bool busyCursor_ = false;
  bool endCallRunning_ = false;
  bool destroying_ = false;
  bool refreshing_ = false;
};

}  // namespace stf
