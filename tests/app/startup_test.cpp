/*
 * Tests the main window's start-up: its fixed layout, captions, list contents and tab order, the
 * prefecture box's drop-down height, the initial mode, and the handling of a missing database. The
 * window tests use WindowFixture directly, opening the window after installing the database or
 * without it. The single-instance tests start a second copy of the program as a child process.
 * They check that it hands a show request to the running copy, exits with code 1, and that the
 * lock frees when its holder goes away.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <vector>

#include "app/check_list_box.h"
#include "app/messages.h"
#include "app/single_instance.h"
#include "window_fixture.h"

namespace stf::test {
namespace {

TEST_F(WindowFixture, WindowHasTheDesignedControls) {
  InstallAreaDb();
  // false leaves the settings unloaded, which the mode checks further down rely on.
  OpenWindow(false);
  EXPECT_EQ(W().windowTitle(), QStringLiteral("Stayfetch"));
  EXPECT_EQ(W().size(), QSize(503, 427));
  // Equal minimum and maximum sizes fix the window at 503 by 427.
  EXPECT_EQ(W().minimumSize(), W().maximumSize());
  EXPECT_FALSE(W().windowFlags() & Qt::WindowMaximizeButtonHint);
  struct Expected {
    QWidget* control;
    QRect place;
    QString caption;
  };
  const Expected controls[] = {
      {W().grpSelArea, {8, 10, 487, 50}, QStringLiteral(" 地域取得方法の設定 ")},
      {W().grpSelList, {8, 66, 129, 249}, QStringLiteral(" 都道府県を指定 ")},
      {W().grpSelSubArea, {146, 66, 349, 328}, QStringLiteral(" 詳細エリアを指定 ")},
      {W().btnAction, {8, 327, 64, 33}, QStringLiteral("取得 (&R)")},
      {W().btnClear, {73, 327, 64, 33}, QStringLiteral("クリア (&N)")},
      {W().btnCancel, {8, 361, 129, 33}, QStringLiteral("キャンセル (&C)")},
      {W().chkArea, {16, 20, 60, 17}, QStringLiteral("全指定")},
      {W().chkDetail, {16, 20, 69, 17}, QStringLiteral("全指定")},
      {W().rdSelArea1, {16, 20, 208, 17}, QStringLiteral("都道府県単位で取得指定を行う")},
  };
  for (const Expected& expected : controls) {
    EXPECT_EQ(expected.control->geometry(), expected.place) << expected.caption.toStdString();
    // Group boxes carry their caption in title and the other controls in text, so the property is
    // chosen by which one exists.
    const QString caption = expected.control->property("title").isValid() ? expected.control->property("title").toString()
                                                                          : expected.control->property("text").toString();
    EXPECT_EQ(caption, expected.caption);
  }
  EXPECT_EQ(W().clstArea->geometry(), QRect(12, 40, 105, 197));
  EXPECT_EQ(W().clstDetail->geometry(), QRect(12, 40, 325, 277));
  EXPECT_EQ(W().cmbArea->geometry(), QRect(220, 18, 117, 20));
  EXPECT_EQ(W().prgBar->geometry(), QRect(0, 411, 503, 16));
  EXPECT_EQ(W().lblStatus->text(), QStringLiteral("　　"));
  EXPECT_EQ(W().lblStatus->geometry().right() + 1, 491);
  EXPECT_EQ(W().rdSelArea2->text(), QStringLiteral("都道府県内の詳細エリア単位で取得指定を行う"));
  EXPECT_EQ(W().rdSelArea2->pos(), QPoint(210, 20));

  ASSERT_EQ(W().clstArea->Count(), 47);
  EXPECT_EQ(W().clstArea->ItemText(0), QStringLiteral("北海道"));
  EXPECT_EQ(W().clstArea->ItemText(46), QStringLiteral("沖縄県"));
  // Index 0 is the no-choice entry ahead of the 47 prefectures, and at most 20 rows show at once
  // when the box drops down.
  ASSERT_EQ(W().cmbArea->count(), 48);
  EXPECT_EQ(W().cmbArea->itemText(0), QStringLiteral("（指定なし）"));
  EXPECT_EQ(W().cmbArea->itemText(13), QStringLiteral("東京都"));
  EXPECT_EQ(W().cmbArea->currentIndex(), 0);
  EXPECT_EQ(W().cmbArea->maxVisibleItems(), 20);

  EXPECT_FALSE(W().btnUpdateArea->isEnabled());
  EXPECT_TRUE(W().btnUpdateArea->isHidden());
  EXPECT_EQ(W().btnUpdateArea->focusPolicy(), Qt::NoFocus);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // A Manhattan distance of up to 2 pixels between the window's centre and the screen's allows for
  // rounding when centring.
  EXPECT_LE((W().geometry().center() - screen.center()).manhattanLength(), 2) << "centred on the screen";

  // Before the settings are loaded neither mode is chosen.
  EXPECT_FALSE(W().rdSelArea1->isChecked());
  EXPECT_FALSE(W().rdSelArea2->isChecked());

  const QWidget* tabOrder[] = {W().rdSelArea1, W().rdSelArea2, W().chkArea,   W().clstArea,
                               W().chkDetail,  W().cmbArea,    W().clstDetail, W().btnAction,
                               W().btnClear,   W().btnCancel};
  // The focus chain also passes through widgets that take no focus; only
  // the order of the controls counts.
  std::vector<const QWidget*> chain;
  // The walk starts at the first radio button and keeps only the listed controls; it stops on
  // wrapping round or once all ten are found, so it cannot loop forever.
  const QWidget* step = W().rdSelArea1;
  do {
    if (std::find(std::begin(tabOrder), std::end(tabOrder), step) != std::end(tabOrder)) chain.push_back(step);
    step = step->nextInFocusChain();
  } while (step != W().rdSelArea1 && chain.size() < std::size(tabOrder));
  EXPECT_EQ(chain, std::vector<const QWidget*>(std::begin(tabOrder), std::end(tabOrder)));
}

TEST_F(WindowFixture, ThePrefectureBoxDropsAtMostTwentyRows) {
  // Fusion drops a combo box's list as a menu as tall as the screen.
  const QString previousStyle = QApplication::style()->name();
  // The check runs under Fusion, and the previous style is put back at the end.
  QApplication::setStyle(QStringLiteral("Fusion"));
  InstallAreaDb();
  OpenWindow();
  W().rdSelArea2->setChecked(true);
  W().cmbArea->showPopup();
  QAbstractItemView* view = W().cmbArea->view();
  ASSERT_TRUE(view->isVisible());
  const int rowHeight = view->sizeHintForRow(0);
  ASSERT_GT(rowHeight, 0);
  // Between 15 and 21 row heights: 20 visible rows plus room for the frame and margins.
  EXPECT_LE(view->height(), 21 * rowHeight) << "row height " << rowHeight;
  EXPECT_GE(view->height(), 15 * rowHeight);
  W().cmbArea->hidePopup();
  QApplication::setStyle(previousStyle);
}

TEST_F(WindowFixture, FirstStartWithoutSettingsIsPrefectureModeWithNothingChecked) {
  InstallAreaDb();
  OpenWindow();
  // A first start without a settings file shows no dialog and checks no prefecture.
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(W().rdSelArea1->isChecked());
  EXPECT_TRUE(W().chkArea->isEnabled());
  EXPECT_FALSE(W().chkArea->isChecked());
  EXPECT_TRUE(W().clstArea->isEnabled());
  for (int i = 0; i < 47; ++i) EXPECT_FALSE(W().clstArea->Checked(i));
  for (QWidget* detail : std::initializer_list<QWidget*>{W().chkDetail, W().lblArea, W().cmbArea, W().clstDetail}) {
    EXPECT_FALSE(detail->isEnabled());
  }
  EXPECT_TRUE(W().btnAction->isEnabled());
  EXPECT_TRUE(W().btnClear->isEnabled());
  EXPECT_FALSE(W().btnCancel->isEnabled());
}

TEST_F(WindowFixture, MissingDatabaseIsReportedAndEndsWithoutWritingSettings) {
  // Runs once without a db folder and once with an empty one; each pass clears the recorded
  // dialogs and end requests first.
  for (bool withDbFolder : {false, true}) {
    if (withDbFolder) {
      ASSERT_TRUE(QDir().mkpath(DbFolder()));
    }
    dialogs_.shown.clear();
    endRequests_ = 0;
    OpenWindow();
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_FALSE(dialogs_.shown[0].question);
    EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。"));
    EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("設定エラー"));
    // The error asks the application to end exactly once, and destroying the window afterwards
    // writes no settings file.
    EXPECT_EQ(endRequests_, 1);
    window_.reset();
    EXPECT_FALSE(QFileInfo::exists(IniFile()));
  }
}

TEST_F(WindowFixture, ClosingTheIdleWindowWritesTheSettings) {
  InstallAreaDb();
  OpenWindow();
  EXPECT_TRUE(W().close());
  EXPECT_TRUE(QFileInfo::exists(IniFile()));
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST(SingleInstance, SecondCopyBringsTheRunningWindowForwardAndExitsWithCodeOne) {
  QTemporaryDir lockFolder;
  ASSERT_TRUE(lockFolder.isValid());
  TSingleInstance first(lockFolder.path());
  ASSERT_TRUE(first.Acquire());
  int showRequests = 0;
  // Counts the show requests that arrive for this lock folder.
  const TShowRequests listening(lockFolder.path(), [&] { ++showRequests; });

  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // TMPDIR points the child at the same lock folder, and the offscreen platform lets it start
  // without a display.
  environment.insert(QStringLiteral("TMPDIR"), lockFolder.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  second.setProcessEnvironment(environment);
  second.start(QString::fromStdString(ProgramFolder()) + QStringLiteral("stayfetch"), {});
  // The running copy serves the request in its event loop meanwhile.
  ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  // Exit code 1 marks a copy that found the lock already held; it also prints nothing.
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
  // The show request may be handled after the child has exited, so it is awaited on its own.
  EXPECT_TRUE(WaitUntil([&] { return showRequests == 1; }, std::chrono::seconds(5)));
}

TEST(SingleInstance, LockIsNamedAfterTheMutexAndFreedWithItsHolder) {
  QTemporaryDir lockFolder;
  ASSERT_TRUE(lockFolder.isValid());
  // The lock file's name is fixed, whatever folder holds it.
  EXPECT_TRUE(SingleInstanceLockPath(lockFolder.path()).endsWith(QStringLiteral("/Quilla_Search.lock")));
  {
    TSingleInstance holder(lockFolder.path());
    ASSERT_TRUE(holder.Acquire());
    EXPECT_TRUE(QFileInfo::exists(SingleInstanceLockPath(lockFolder.path())));
  }
  // Once the holder's scope has ended, the lock is free and a new instance acquires it.
  TSingleInstance next(lockFolder.path());
  EXPECT_TRUE(next.Acquire());
}

}  // namespace
}  // namespace stf::test
