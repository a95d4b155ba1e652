// The worker's steps on the window's side. Each runs on the window's thread
// while the worker waits, so the run state needs no lock here.
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include <string>
#include <vector>

#include "app/check_list_box.h"
#include "app/frm_main.h"
#include "app/messages.h"
#include "app/w7_taskbar.h"
#include "areadb/targets.h"
#include "crawl/run_progress.h"

namespace stf {

void TFrmMain::BuildTargets(TRunState& run) {
  run.TargetList.clear();
  run.PrefectureMode = rdSelArea1->isChecked();
  bool built = false;
  if (run.PrefectureMode) {
    std::vector<int> areaIds;
    for (int i = 0; i < clstArea->Count(); ++i) {
      if (clstArea->Checked(i)) areaIds.push_back(i + 1);
    }
    built = areaDb_ && BuildPrefectureTargets(*areaDb_, areaIds, run.TargetList);
  } else {
    prefIndex = cmbArea->currentIndex();
    std::vector<std::string> locNames;
    for (int i = 0; i < clstDetail->Count(); ++i) {
      if (clstDetail->Checked(i)) locNames.push_back(clstDetail->ItemText(i).toStdString());
    }
    built = areaDb_ && BuildDetailTargets(*areaDb_, prefIndex, locNames, run.TargetList);
  }
  if (built) return;
  // A database error ends the run at once: nothing is crawled, and the end
  // call shows the error and brings the window back to idle.
  areaDbError_ = areaDb_ ? QString::fromStdString(areaDb_->LastError()) : msg::DbFileMissing;
  run.TargetList.clear();
  if (myThread) myThread->Terminate();
}

void TFrmMain::InitProgress(TRunState& run) {
  const int total = static_cast<int>(run.TargetList.size());
  // Qt draws a 0 to 0 range as a busy bar; 0 of 1 looks like the empty bar.
  prgBar->setRange(0, (total > 0 ? total : 1) * ProgressStepsPerTarget);
  prgBar->setValue(0);
}

void TFrmMain::StepProgress(TRunState& run) { ShowProgressValue(ProgressValue(run.TargetNumber, 0, 0)); }

void TFrmMain::ShowStatus(TRunState& run) {
  QString label = QString::fromStdString(run.CurrentTargetName);
  if (!rdSelArea1->isChecked()) label = cmbArea->itemText(prefIndex) + QStringLiteral(" - ") + label;
  SetStatusText(QString::fromStdString(StatusLine(label.toStdString(), run.TargetDone, run.TargetTotal) +
                                       SiteWaitText(run.SiteWaitSeconds) + TimeLeftText(run.SecondsLeft)));
  lblStatus->repaint();
  ShowProgressValue(ProgressValue(run.TargetNumber, run.TargetDone, run.TargetTotal));
}

// The taskbar entry follows the bar, step for step.
void TFrmMain::ShowProgressValue(int value) {
  if (value == prgBar->value()) return;
  prgBar->setValue(value);
  prgBar->repaint();
  if (taskbarReady) {
    env_.taskbar->SetTaskbarProgressValue(static_cast<std::uint64_t>(prgBar->value()),
                                          static_cast<std::uint64_t>(prgBar->maximum()));
  }
}

}  // namespace stf
