/*
 * Tests for the main window's area selection, driven through its widgets the way a user would. The
 * helpers stand in for user actions, since programmatic changes do not always raise the same
 * signals. Each test starts from a window opened on the installed area database. The tests check
 * how the check-all boxes and lists keep each other in step, which controls each mode enables, and
 * what the clear button resets. They also check how the selection becomes crawl targets and how
 * the status line and progress bar report a run.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/check_list_box.h"
#include "app/messages.h"
#include "areadb/area_db.h"
#include "crawl/run_progress.h"
#include "window_fixture.h"

namespace stf::test {
namespace {

// What the user's mouse does to one item's check mark.
void UserToggle(TCheckListBox* list, int index) {
  QListWidgetItem* item = list->item(index);
  // Flipping the state through the item takes the same item-change path a mouse click takes, so
  // the window reacts as it would to the user.
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void UserPicks(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  // setCurrentIndex alone never emits activated, because Qt sends that signal only for user
  // choices, so it is emitted by hand to reach the window's handler.
  emit box->activated(index);
}

int CheckedCount(const TCheckListBox* list) {
  // Asks Checked for every index from 0 to Count()-1; an empty list gives 0.
  int count = 0;
  for (int i = 0; i < list->Count(); ++i) count += list->Checked(i) ? 1 : 0;
  return count;
}

class SelectionTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // The database is installed before OpenWindow so the window finds it while opening.
    InstallAreaDb();
    OpenWindow();
  }
};

TEST_F(SelectionTest, CheckAllBoxFollowsTheUsersToggles) {
  // Checking the check-all box marks all 47 prefectures and moves the current row to the first.
  W().chkArea->setChecked(true);
  EXPECT_EQ(CheckedCount(W().clstArea), 47);
  EXPECT_EQ(W().clstArea->currentRow(), 0);

  // Unmarking one prefecture clears the check-all box without touching the other 46 marks; marking
  // it again restores the box because all 47 are marked once more.
  UserToggle(W().clstArea, 5);
  EXPECT_FALSE(W().chkArea->isChecked());
  EXPECT_EQ(CheckedCount(W().clstArea), 46) << "the other marks stay";

  UserToggle(W().clstArea, 5);
  EXPECT_TRUE(W().chkArea->isChecked());
  EXPECT_EQ(CheckedCount(W().clstArea), 47);

  W().chkArea->setChecked(false);
  EXPECT_EQ(CheckedCount(W().clstArea), 0);
}

TEST_F(SelectionTest, ModesEnableTheirControlsAndKeepTheMarks) {
  // Item 2 is marked in prefecture mode so the switch back at the end can prove that marks survive
  // a mode change.
  UserToggle(W().clstArea, 2);
  W().rdSelArea2->setChecked(true);
  EXPECT_FALSE(W().chkArea->isEnabled());
  EXPECT_FALSE(W().clstArea->isEnabled());
  EXPECT_TRUE(W().cmbArea->isEnabled());
  EXPECT_TRUE(W().lblArea->isEnabled());
  EXPECT_TRUE(W().clstDetail->isEnabled());
  EXPECT_FALSE(W().chkDetail->isEnabled()) << "no prefecture chosen yet";

  // Box index 0 is the no-choice entry, so index 13 is a real prefecture, and choosing it enables
  // the detail check-all box.
  UserPicks(W().cmbArea, 13);
  EXPECT_TRUE(W().chkDetail->isEnabled());
  W().rdSelArea1->setChecked(true);
  EXPECT_FALSE(W().chkDetail->isEnabled());
  EXPECT_FALSE(W().clstDetail->isEnabled());
  EXPECT_TRUE(W().clstArea->Checked(2));
  EXPECT_EQ(W().cmbArea->currentIndex(), 13);
}

TEST_F(SelectionTest, PickingAPrefectureRefillsTheDetailList) {
  W().rdSelArea2->setChecked(true);
  UserPicks(W().cmbArea, 14);
  // Index 14 has four detail areas, and the first becomes the current row.
  ASSERT_EQ(W().clstDetail->Count(), 4);
  EXPECT_EQ(W().clstDetail->ItemText(0), QStringLiteral("横浜"));
  EXPECT_EQ(W().clstDetail->currentRow(), 0);
  W().chkDetail->setChecked(true);
  EXPECT_EQ(CheckedCount(W().clstDetail), 4);

  // Choosing index 13 replaces the list with eight unmarked items and unchecks the check-all box,
  // which stays enabled because the list is not empty.
  UserPicks(W().cmbArea, 13);
  EXPECT_EQ(W().clstDetail->Count(), 8);
  EXPECT_EQ(CheckedCount(W().clstDetail), 0) << "marks of the earlier list are dropped";
  EXPECT_FALSE(W().chkDetail->isChecked());
  EXPECT_TRUE(W().chkDetail->isEnabled());

  // Index 2 has no detail areas in the installed database, so the list empties and the check-all
  // box is disabled.
  UserPicks(W().cmbArea, 2);
  EXPECT_EQ(W().clstDetail->Count(), 0) << "a prefecture without detail areas";
  EXPECT_FALSE(W().chkDetail->isEnabled());

  UserPicks(W().cmbArea, 13);
  // Passing through a filled list to the no-choice entry must also leave the list empty.
  UserPicks(W().cmbArea, 0);
  EXPECT_EQ(W().clstDetail->Count(), 0);
  EXPECT_FALSE(W().chkDetail->isEnabled());
}

TEST_F(SelectionTest, ClearAsksAndResetsTheSelection) {
  W().rdSelArea2->setChecked(true);
  UserPicks(W().cmbArea, 13);
  W().chkDetail->setChecked(true);
  UserToggle(W().clstArea, 0);

  // No answer is queued, so the question is answered No: the click only records the dialog and the
  // selection stays as it was.
  W().btnClear->click();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("設定した条件を初期化します。\nよろしいですか？"));
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("変更確認"));
  EXPECT_TRUE(dialogs_.shown[0].yesIsDefault);
  EXPECT_TRUE(W().rdSelArea2->isChecked()) << "answered No";

  // A queued Yes makes the next click reset everything: prefecture mode, no marks, no prefecture
  // and a disabled detail check-all box.
  dialogs_.answers = {true};
  W().btnClear->click();
  EXPECT_TRUE(W().rdSelArea1->isChecked());
  EXPECT_FALSE(W().chkArea->isChecked());
  EXPECT_FALSE(W().chkDetail->isChecked());
  EXPECT_EQ(W().cmbArea->currentIndex(), 0);
  EXPECT_EQ(W().clstDetail->Count(), 0);
  EXPECT_EQ(CheckedCount(W().clstArea), 0);
  EXPECT_FALSE(W().chkDetail->isEnabled());
}

TEST_F(SelectionTest, TargetsFollowTheSelection) {
  // The last prefecture is marked before the first, yet the targets come out in list order as
  // name,slug pairs.
  UserToggle(W().clstArea, 46);
  UserToggle(W().clstArea, 0);
  TRunState run;
  W().BuildTargets(run);
  EXPECT_TRUE(run.PrefectureMode);
  EXPECT_EQ(run.TargetList, (std::vector<std::string>{"北海道,hokkaido", "沖縄県,okinawa"}));

  {
    // The inner scope ends this TAreaDb before the window reads the file again.
    TAreaDb db(DbFile().toStdString());
    // Both detail areas go under prefecture 2; the apostrophe shows that quoting survives the
    // insert and the read back.
    ASSERT_TRUE(db.InsertDetailArea(2, "O'Hara", "ohara.html")) << db.LastError();
    ASSERT_TRUE(db.InsertDetailArea(2, "奥入瀬", "oirase.html")) << db.LastError();
  }
  W().rdSelArea2->setChecked(true);
  UserPicks(W().cmbArea, 2);
  W().chkDetail->setChecked(true);
  // In detail mode each target joins the area name with the prefecture's slug and page file, and
  // prefIndex records the chosen box index.
  W().BuildTargets(run);
  EXPECT_FALSE(run.PrefectureMode);
  EXPECT_EQ(W().prefIndex, 2);
  EXPECT_EQ(run.TargetList, (std::vector<std::string>{"O'Hara,aomori/ohara.html", "奥入瀬,aomori/oirase.html"}));
}

TEST_F(SelectionTest, StatusLineShowsThePrefectureInDetailMode) {
  TRunState run;
  run.CurrentTargetName = "新宿・中野・杉並";
  W().prefIndex = 13;
  run.TargetDone = 3;
  run.TargetTotal = 12;
  W().rdSelArea2->setChecked(true);
  // Detail mode puts the prefecture taken from prefIndex in front of the current target's name.
  W().ShowStatus(run);
  EXPECT_EQ(W().lblStatus->text(), QStringLiteral("東京都 - 新宿・中野・杉並 施設情報 : 3件/12件 取得中..."));
  // right()+1 is x plus width, so the label's right edge must stay at 491 whatever the length of
  // the text.
  EXPECT_EQ(W().lblStatus->geometry().right() + 1, 491);
  W().rdSelArea1->setChecked(true);
  run.CurrentTargetName = "東京都";
  W().ShowStatus(run);
  EXPECT_EQ(W().lblStatus->text(), QStringLiteral("東京都 施設情報 : 3件/12件 取得中..."));
  EXPECT_EQ(W().lblStatus->geometry().right() + 1, 491);
  // 730 seconds left shows as 12 minutes; the extra 10 seconds are dropped.
  run.SecondsLeft = 12 * 60 + 10;
  W().ShowStatus(run);
  EXPECT_EQ(W().lblStatus->text(), QStringLiteral("東京都 施設情報 : 3件/12件 取得中...（残り約 12 分）"));
  EXPECT_EQ(W().lblStatus->geometry().right() + 1, 491);
}

// Each target is one stretch of the bar, filled facility by facility: at
// the start of the third of ten targets the bar stands at 2 of 10, and it
// reaches 3 of 10 with the third target's last facility.
TEST_F(SelectionTest, ProgressMovesPerFacilityOnBarAndTaskbar) {
  TRunState run;
  run.TargetList.assign(10, "x,y");
  W().InitProgress(run);
  EXPECT_EQ(W().prgBar->maximum(), 10 * ProgressStepsPerTarget);
  using Progress = std::pair<std::uint64_t, std::uint64_t>;
  const std::uint64_t range = 10 * ProgressStepsPerTarget;
  // StepProgress for target n puts the bar at n-1 whole stretches, so after target 3 it stands at
  // 2 of 10; the loop leaves TargetNumber at 4, hence the reset to 3.
  for (run.TargetNumber = 1; run.TargetNumber <= 3; ++run.TargetNumber) W().StepProgress(run);
  run.TargetNumber = 3;
  EXPECT_EQ(W().prgBar->value(), 2 * ProgressStepsPerTarget);
  ASSERT_FALSE(taskbar_.values.empty());
  EXPECT_EQ(taskbar_.values.back(), (Progress{2 * ProgressStepsPerTarget, range}));
  struct Step {
    int done, total, value;
  };
  // The values fit a ProgressStepsPerTarget of 1000: 2000 + 1000·1/4 = 2250, 2000 + 1000·3/4 =
  // 2750, and 4/4 reaches 3000, the end of the third stretch; each value also reaches the taskbar
  // paired with the full range.
  for (const Step& step : {Step{1, 4, 2250}, Step{3, 4, 2750}, Step{4, 4, 3000}}) {
    run.TargetDone = step.done;
    run.TargetTotal = step.total;
    W().ShowStatus(run);
    EXPECT_EQ(W().prgBar->value(), step.value);
    EXPECT_EQ(taskbar_.values.back(), (Progress{static_cast<std::uint64_t>(step.value), range}));
  }
}

}  // namespace
}  // namespace stf::test
