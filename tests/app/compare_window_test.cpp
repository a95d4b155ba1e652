// 前回と比較… in the window: the context-menu command picks the old and the
// new file, saves the changes file and offers to open it; a file that is not
// ours and two files without a change are told in a notice.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "app/check_list_box.h"

#include "app/messages.h"
#include "window_fixture.h"

namespace stf::test {
namespace {

// Paths are formed by appending a file name straight to this string, so it must keep its trailing
// slash; STF_SOURCE_DIR makes it independent of the working directory.
const QString Fixtures = QStringLiteral(STF_SOURCE_DIR "/tests/cli/compare_fixtures/");

// A file that cannot be opened gives an empty array, so a changes file that was never written
// fails the byte comparison instead of stopping the test.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CompareWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    InstallAreaDb();
    OpenWindow();
  }

  // Answers the two open dialogs and the save dialog, then runs the command.
  void Compare(const QString& oldName, const QString& newName, const QString& changesName) {
    // The open answers go in the order the command asks: first the old file, then the new one.
    dialogs_.openAnswers = {Fixtures + oldName, Fixtures + newName};
    dialogs_.saveAnswer = folder_.path() + QStringLiteral("/") + changesName;
    // The trigger returns only after the stubbed dialogs are answered and the notice is recorded,
    // so the checks can follow it directly.
    W().actCompare->trigger();
  }
};

// A right click anywhere on the window (group boxes, buttons, lists) opens
// its context menu, which holds the command.
TEST_F(CompareWindowTest, RightClickOffersTheCommand) {
  for (QWidget* target : std::initializer_list<QWidget*>{&W(), W().grpSelList, W().grpSelSubArea, W().btnAction,
                                                         W().clstArea->viewport()}) {
    SCOPED_TRACE(target->metaObject()->className());
    QStringList offered;
    // The zero-delay timer runs inside the context menu's own event loop: it records the popup's
    // actions and closes it, which lets sendEvent return.
    QTimer::singleShot(0, [&offered] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) offered << action->text();
        menu->close();
      }
    });
    // A mouse-reason event at local (2, 2), with the matching global point.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(target, &click);
    EXPECT_EQ(offered, QStringList{QStringLiteral("前回と比較…")});
  }
}

TEST_F(CompareWindowTest, SavesTheChangesAndOpensThemOnYes) {
  dialogs_.answers = {true};
  Compare(QStringLiteral("old.csv"), QStringLiteral("new.csv"), QStringLiteral("changes"));

  EXPECT_EQ(dialogs_.fileDialogTitles,
            (std::vector<QString>{msg::CompareOldTitle, msg::CompareNewTitle, msg::CompareSaveTitle}));
  ASSERT_FALSE(dialogs_.proposals.empty());
  // The save dialog proposes the new file's name with 変更点 added, next to the new file.
  EXPECT_EQ(QFileInfo(dialogs_.proposals.back()).fileName(), QStringLiteral("new_変更点.csv"));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].question);
  EXPECT_EQ(dialogs_.shown[0].text,
            QStringLiteral("追加 2 件、削除 1 件、変更 3 件\n変更点を保存しました。\n保存したファイルを開きますか？"));
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("比較終了"));
  // The name "changes" was given without an extension, and the file appears as changes.csv.
  const QString changesFile = folder_.path() + QStringLiteral("/changes.csv");
  EXPECT_EQ(desktop_.opened, std::vector<QString>{changesFile});
  EXPECT_EQ(FileBytes(changesFile), FileBytes(Fixtures + QStringLiteral("expected_changes.csv")));
}

TEST_F(CompareWindowTest, NoticesForNothingChangedAndForAFileNotOurs) {
  struct Case {
    QString oldName, newName, text, caption;
    bool written;
  };
  for (const Case& c :
       {Case{QStringLiteral("old.csv"), QStringLiteral("old_utf8.csv"),
             QStringLiteral("前回から変更はありませんでした。\n追加 0 件、削除 0 件、変更 0 件"), QStringLiteral("比較終了"),
             true},
        Case{QStringLiteral("not_ours.csv"), QStringLiteral("new.csv"),
             Fixtures + QStringLiteral("not_ours.csv は Stayfetch の施設一覧の CSV ファイルではありません（1 行目の見出しが違います）。"),
             QStringLiteral("エラー"), false}}) {
    SCOPED_TRACE(c.oldName.toStdString());
    dialogs_.shown.clear();
    // Each case's changes file is named after its old file, so the check for whether it exists
    // cannot be satisfied by the other case's file.
    const QString changesFile = folder_.path() + QStringLiteral("/") + c.oldName + QStringLiteral("_changes.csv");
    Compare(c.oldName, c.newName, QFileInfo(changesFile).fileName());
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_FALSE(dialogs_.shown[0].question);
    EXPECT_EQ(dialogs_.shown[0].text, c.text);
    EXPECT_EQ(dialogs_.shown[0].caption, c.caption);
    // Only the error notice, where nothing is written, carries the warning icon.
    EXPECT_EQ(dialogs_.shown[0].warning, !c.written) << "an error has the warning icon";
    EXPECT_EQ(QFileInfo::exists(changesFile), c.written);
  }
  EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(CompareWindowTest, CancellingADialogComparesNothing) {
  // With no answers queued, the first open dialog is cancelled and accounts for one title.
  W().actCompare->trigger();
  dialogs_.openAnswers = {Fixtures + QStringLiteral("old.csv"), QString()};
  W().actCompare->trigger();
  // The second run shows two open dialogs and no save dialog, so the total is 1 + 2 = 3 titles.
  EXPECT_EQ(dialogs_.fileDialogTitles.size(), 3u);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(QDir(folder_.path()).entryList({QStringLiteral("*.csv")}).isEmpty());
}

}  // namespace
}  // namespace stf::test
