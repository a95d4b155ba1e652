/*
 * Tests TQtDialogs against real Qt dialogs. Each dialog call blocks in its own modal event loop,
 * so every test first queues a zero-delay timer. The timer fires inside that loop, finds the
 * active modal widget and checks its owner, stay-on-top flag, icon, title, text and buttons. It
 * then clicks a button, or accepts or rejects, to end the loop, after which the call returns and
 * its result is compared with the answer given. Each owner widget is shown first so the box's
 * parent can be compared with it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "app/dialogs.h"

namespace stf {
namespace {

// Looks at the message box once it is open, then presses `answer`.
void AnswerBoxWith(QMessageBox::StandardButton answer, const std::function<void(QMessageBox&)>& inspect) {
  // The lambda copies answer and inspect because it runs after this function has returned, once
  // the message box's modal loop is running.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    inspect(*box);
    box->button(answer)->click();
  });
}

TEST(QtDialogs, QuestionIsOwnedTopmostAndKeepsItsDefaultButton) {
  QWidget owner;
  owner.show();
  TQtDialogs dialogs;
  // Both default-button settings are answered No and must give false, and the box's default button
  // must follow the flag each time.
  for (bool yesIsDefault : {true, false}) {
    AnswerBoxWith(QMessageBox::No, [&](QMessageBox& box) {
      EXPECT_EQ(box.parentWidget(), &owner);
      EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
      EXPECT_EQ(box.icon(), QMessageBox::Question);
      EXPECT_EQ(box.windowTitle(), QStringLiteral("中断確認"));
      EXPECT_EQ(box.text(), QStringLiteral("取得処理を中断します。\nよろしいですか？"));
      EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
      EXPECT_EQ(box.defaultButton(), box.button(yesIsDefault ? QMessageBox::Yes : QMessageBox::No));
      EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
      EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    });
    EXPECT_FALSE(dialogs.Question(&owner, QStringLiteral("取得処理を中断します。\nよろしいですか？"),
                                  QStringLiteral("中断確認"), yesIsDefault));
  }
  // One Yes answer after the loop shows that Question returns true for it.
  AnswerBoxWith(QMessageBox::Yes, [](QMessageBox&) {});
  EXPECT_TRUE(dialogs.Question(&owner, QStringLiteral("?"), QStringLiteral("終了確認"), true));
}

TEST(QtDialogs, NoticeHasOkAndTheInformationIconAndOneLineBreakPerCrLf) {
  QWidget owner;
  owner.show();
  TQtDialogs dialogs;
  AnswerBoxWith(QMessageBox::Ok, [&](QMessageBox& box) {
    EXPECT_EQ(box.parentWidget(), &owner);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box.icon(), QMessageBox::Information);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(box.text(), QStringLiteral("サイトへのアクセスができませんでした。\nしばらく時間を置いてから再度実行してください。"));
  });
  // The text passed in uses CRLF, and the box must show a single line break in its place.
  dialogs.Notice(&owner,
                 QStringLiteral("サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。"),
                 QStringLiteral("Error"));
}

TEST(QtDialogs, WarningHasOkAndTheWarningIcon) {
  QWidget owner;
  owner.show();
  TQtDialogs dialogs;
  AnswerBoxWith(QMessageBox::Ok, [&](QMessageBox& box) {
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("エラー"));
  });
  dialogs.Warning(&owner, QStringLiteral("出力ファイルを作成できませんでした。"), QStringLiteral("エラー"));
}

TEST(QtDialogs, ChoiceBoxDefaultsToTheFirstChoiceAndEveryButtonHasAnAccelerator) {
  QWidget owner;
  owner.show();
  TQtDialogs dialogs;
  const QStringList choices{QStringLiteral("続きから取得 (&C)"), QStringLiteral("最初から取得 (&S)")};
  // Press 0 and 1 click the matching choice and 2 clicks the cancel button; Choose must return the
  // choice index, or -1 for cancel.
  for (int pressed : {0, 1, 2}) {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      const QList<QAbstractButton*> buttons = box->buttons();
      ASSERT_EQ(buttons.size(), 3);
      QStringList texts;
      for (QAbstractButton* button : buttons) texts << button->text();
      // The cancel button is added by the dialog itself with its own accelerator, which makes the
      // three buttons counted above.
      EXPECT_TRUE(texts.contains(QStringLiteral("キャンセル (&Q)"))) << texts.join(u'|').toStdString();
      for (const QString& text : texts) EXPECT_TRUE(text.contains(QLatin1Char('&'))) << text.toStdString();
      EXPECT_EQ(box->defaultButton()->text(), choices[0]);
      QAbstractButton* target = box->button(QMessageBox::Cancel);
      for (QAbstractButton* button : buttons) {
        // target starts as the cancel button and is replaced only when a button carries the
        // pressed choice's text.
        if (pressed < 2 && button->text() == choices[pressed]) target = button;
      }
      target->click();
    });
    EXPECT_EQ(dialogs.Choose(&owner, QStringLiteral("?"), QStringLiteral("前回の取得"), choices), pressed < 2 ? pressed : -1);
  }
}

TEST(QtDialogs, SaveDialogOffersTheFileTypesInTheFolderAndLeavesTheOverwriteQuestionToTheWindow) {
  QWidget owner;
  owner.show();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  TQtDialogs dialogs;
  const QString chosen = folder.path() + QStringLiteral("/宿泊施設一覧.csv");
  const QStringList types{QStringLiteral("CSV (Excel 用、Shift_JIS) (*.csv)"), QStringLiteral("CSV UTF-8 (BOM 付き) (*.csv)")};
  // The first pass rejects, so no answer comes back. The second pass picks the first file type and
  // a file, and the answer must report type 0 although the request proposed type 1.
  for (bool accept : {false, true}) {
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("取得情報の保存先を指定してください"));
      EXPECT_EQ(dialog->nameFilters(), types);
      EXPECT_EQ(dialog->selectedNameFilter(), types[1]);
      // Both sides go through canonicalPath, so a temporary folder reached through a link still
      // compares equal.
      EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
      // The dialog itself must not ask about overwriting, because the window asks that question
      // instead.
      EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
      EXPECT_TRUE(dialog->isSizeGripEnabled());
      if (!accept) {
        dialog->reject();
        return;
      }
      dialog->selectNameFilter(types[0]);
      dialog->selectFile(chosen);
      static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<TSaveAnswer> result =
        dialogs.SaveFileName(&owner, TSaveRequest{folder.path(), QStringLiteral("宿泊施設一覧.csv"), types, 1});
    if (accept) {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(result->path, chosen);
      EXPECT_EQ(result->fileType, 0);
    } else {
      EXPECT_FALSE(result.has_value());
    }
  }
}

}  // namespace
}  // namespace stf
