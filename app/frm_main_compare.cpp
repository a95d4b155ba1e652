// 前回と比較…: the facilities added, removed and changed between two runs'
// CSV files, saved as a changes file. The window's layout is fixed, so the
// command lives in the window's context menu (a right click anywhere on the
// window, or the menu key).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/csv_file_name.h"
#include "app/desktop.h"
#include "app/dialogs.h"
#include "app/frm_main.h"
#include "app/messages.h"
#include "crawl/csv_compare.h"

namespace stf {

void TFrmMain::CreateCompareAction() {
  actCompare = new QAction(msg::CompareCommand, this);
  addAction(actCompare);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(actCompare, &QAction::triggered, this, &TFrmMain::actCompareExecute);
}

void TFrmMain::actCompareExecute() {
  // The last run's file is the likely new one; the old one usually sits beside it.
  const QString startFolder = saveFileName.isEmpty() ? QString() : QFileInfo(saveFileName).absolutePath();
  const std::optional<QString> oldFile = env_.dialogs->OpenCsvFileName(this, msg::CompareOldTitle, startFolder);
  if (!oldFile) return;
  const std::optional<QString> newFile =
      env_.dialogs->OpenCsvFileName(this, msg::CompareNewTitle, QFileInfo(*oldFile).absolutePath());
  if (!newFile) return;
  const QFileInfo newInfo(*newFile);
  const std::optional<QString> chosen = env_.dialogs->SaveCsvFileName(
      this, msg::CompareSaveTitle,
      newInfo.absolutePath() + QStringLiteral("/") + newInfo.completeBaseName() + msg::CompareFileSuffix +
          QStringLiteral(".csv"));
  if (!chosen) return;
  const QString changesFile = WithCsvExtension(*chosen);

  QApplication::setOverrideCursor(Qt::BusyCursor);
  const TCompareOutcome outcome =
      CompareCsvFiles(oldFile->toStdString(), newFile->toStdString(), changesFile.toStdString());
  QApplication::restoreOverrideCursor();

  const QString summary = QString::fromStdString(CompareSummaryText(outcome));
  switch (outcome.status) {
    case TCompareStatus::InputProblem:
    case TCompareStatus::OutputProblem:
      env_.dialogs->Warning(this, QString::fromStdString(outcome.errorText), msg::CaptionError);
      return;
    case TCompareStatus::Unchanged:
      env_.dialogs->Notice(this, msg::CompareNothingChanged + QStringLiteral("\n") + summary,
                           msg::CaptionCompareFinished);
      return;
    case TCompareStatus::Changed:
      if (env_.dialogs->Question(this, summary + QStringLiteral("\n") + msg::CompareOpenQuestion,
                                 msg::CaptionCompareFinished, true) &&
          !env_.desktop->OpenFile(changesFile)) {
        env_.dialogs->Warning(this, msg::FileNotOpened + QDir::toNativeSeparators(changesFile),
                              msg::CaptionCompareFinished);
      }
      return;
  }
}

}  // namespace stf
