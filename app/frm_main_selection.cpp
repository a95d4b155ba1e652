// The selection controls: the two modes, the check-all boxes that follow
// their lists, and the detail list filled from the area database.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include <string>
#include <vector>

#include "app/check_list_box.h"
#include "app/dialogs.h"
#include "app/frm_main.h"
#include "app/messages.h"

namespace stf {

void TFrmMain::SetSelectionMode(int tag) {
  const bool byPrefecture = tag == 0;
  chkArea->setEnabled(byPrefecture);
  clstArea->setEnabled(byPrefecture);
  clstDetail->setEnabled(!byPrefecture);
  cmbArea->setEnabled(!byPrefecture);
  lblArea->setEnabled(!byPrefecture);
  if (byPrefecture) {
    chkDetail->setEnabled(false);
  } else if (cmbArea->currentIndex() >= 1) {
    chkDetail->setEnabled(true);
  }
}

void TFrmMain::FillDetailList() {
  clstDetail->ClearItems();
  const int areaId = cmbArea->currentIndex();
  if (!dbFileFound || areaId < 1) return;
  std::vector<std::string> names;
  if (!areaDb_->DetailNames(areaId, names)) {
    env_.dialogs->Warning(this, msg::AreaDbFailed + QStringLiteral("\n") + QString::fromStdString(areaDb_->LastError()),
                         msg::CaptionError);
    return;
  }
  for (const std::string& name : names) clstDetail->AddItem(QString::fromStdString(name));
  if (clstDetail->Count() > 0) clstDetail->SelectItem(0);
}

void TFrmMain::cmbAreaClick() {
  FillDetailList();
  chkDetail->setChecked(false);
  if (clstDetail->Count() == 0) {
    chkDetail->setEnabled(false);
  } else {
    chkDetail->setEnabled(true);
    clstDetail->setFocus();
  }
}

void TFrmMain::CheckAllItems(QCheckBox* box, TCheckListBox* list) {
  const bool checked = box->isChecked();
  for (int i = 0; i < list->Count(); ++i) list->SetChecked(i, checked);
  if (list->Count() == 0) return;
  list->SelectItem(0);
  if (list->isEnabled()) list->setFocus();
}

void TFrmMain::chkAreaClick() { CheckAllItems(chkArea, clstArea); }

void TFrmMain::chkDetailClick() { CheckAllItems(chkDetail, clstDetail); }

// The box is checked exactly while every item is; changing it here must not
// run its handler, which would overwrite the user's marks.
void TFrmMain::FollowCheckAll(QCheckBox* box, TCheckListBox* list) {
  bool allChecked = true;
  for (int i = 0; i < list->Count() && allChecked; ++i) allChecked = list->Checked(i);
  if (box->isChecked() == allChecked) return;
  const QSignalBlocker detached(box);
  box->setChecked(allChecked);
}

void TFrmMain::clstAreaClickCheck() { FollowCheckAll(chkArea, clstArea); }

void TFrmMain::clstDetailClickCheck() { FollowCheckAll(chkDetail, clstDetail); }

}  // namespace stf
