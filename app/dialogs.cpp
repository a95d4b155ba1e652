/*
 * Implements the window's dialogs with Qt: message boxes through ShowBox, or for Choose a box
 * built button by button, and QFileDialog for opening and saving. Each box runs modally through
 * exec, is owned by `owner`, is kept on top, and shows its text after DisplayText. Each file
 * dialog returns the first selected path, or nullopt when rejected or when nothing is selected.
 */
#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "app/messages.h"

namespace stf {
namespace {

// Texts keep the CR LF some messages were written with; a Qt label would
// draw the CR, so the break is shown as one line feed.
QString DisplayText(const QString& text) {
  // Works on a copy because replace changes its own string: "a\r\nb" becomes "a\nb", and a lone CR
  // stays.
  QString shown = text;
  return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& text, const QString& caption,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, caption, DisplayText(text), buttons, owner);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setDefaultButton(defaultButton);
  // Japanese button captions whether or not Qt's own translations are installed.
  if (auto* yes = box.button(QMessageBox::Yes)) yes->setText(QStringLiteral("はい(&Y)"));
  if (auto* no = box.button(QMessageBox::No)) no->setText(QStringLiteral("いいえ(&N)"));
  // exec returns the clicked standard button, which Question compares with Yes.
  return box.exec();
}

}  // namespace

void TQtDialogs::Notice(QWidget* owner, const QString& text, const QString& caption) {
  ShowBox(owner, QMessageBox::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

void TQtDialogs::Warning(QWidget* owner, const QString& text, const QString& caption) {
  ShowBox(owner, QMessageBox::Warning, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtDialogs::Question(QWidget* owner, const QString& text, const QString& caption, bool yesIsDefault) {
  return ShowBox(owner, QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No,
                 yesIsDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

int TQtDialogs::Choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& choices) {
  QMessageBox box(QMessageBox::Question, caption, DisplayText(text), QMessageBox::NoButton, owner);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  std::vector<QAbstractButton*> buttons;
  for (const QString& choice : choices) buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
  // Only the first choice becomes the default; with no choices the box holds just the cancel
  // button.
  if (!buttons.empty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
  box.addButton(QMessageBox::Cancel)->setText(msg::ChooseCancel);
  box.exec();
  // The answer comes from clickedButton, not exec. Cancel or closing the box matches no choice and
  // gives -1; with choices {A, B}, a click on B gives 1.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  }
  return -1;
}

std::optional<QString> TQtDialogs::OpenCsvFileName(QWidget* owner, const QString& title, const QString& folder) {
  QFileDialog dialog(owner, title, folder, msg::CsvFileFilter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

// Unlike SaveFileName, this dialog keeps Qt's own question before replacing a file.
std::optional<QString> TQtDialogs::SaveCsvFileName(QWidget* owner, const QString& title, const QString& proposedName) {
  QFileDialog dialog(owner, title, QString(), msg::CsvFileFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(proposedName);
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<TSaveAnswer> TQtDialogs::SaveFileName(QWidget* owner, const TSaveRequest& request) {
  QFileDialog dialog(owner, msg::SaveDialogTitle, request.folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(request.fileTypes);
  // An out-of-range fileType, such as -1 or 2 with two types, leaves the dialog's own filter
  // choice.
  if (request.fileType >= 0 && request.fileType < request.fileTypes.size()) {
    dialog.selectNameFilter(request.fileTypes[request.fileType]);
  }
  dialog.selectFile(request.proposedName);
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The type is the chosen filter's position in fileTypes; indexOf gives -1 for an unmatched text,
  // and max turns that into 0.
  return TSaveAnswer{dialog.selectedFiles().constFirst(),
                     static_cast<int>(std::max<qsizetype>(request.fileTypes.indexOf(dialog.selectedNameFilter()), 0))};
}

}  // namespace stf
