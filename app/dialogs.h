#pragma once
// The message boxes and the save dialog the window shows. The window calls
// them through this interface so that tests can answer them without a screen.
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace stf {

// What the save dialog offers: the folder it opens in, the proposed file
// name, and the file types to choose from with the one selected first.
struct TSaveRequest {
  QString folder;
  QString proposedName;
  QStringList fileTypes;
  int fileType = 0;
};

// The chosen full path and the index of the chosen file type.
struct TSaveAnswer {
  QString path;
  int fileType = 0;
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // A notice: OK button, information icon.
  virtual void Notice(QWidget* owner, const QString& text, const QString& caption) = 0;
  // An error: OK button, warning icon.
  virtual void Warning(QWidget* owner, const QString& text, const QString& caption) = 0;
  // A question: Yes and No buttons, question icon; true for Yes.
  virtual bool Question(QWidget* owner, const QString& text, const QString& caption, bool yesIsDefault) = 0;
  // A question whose buttons carry `choices` (the first one the default)
  // and a cancel button; the index of the chosen one, or -1 for cancel or
  // when the box was closed without a choice.
  virtual int Choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& choices) = 0;
  // The save dialog. It does not ask before replacing a file: the window
  // asks itself, knowing whether the file's run can be continued. nullopt
  // when the user cancelled.
  virtual std::optional<TSaveAnswer> SaveFileName(QWidget* owner, const TSaveRequest& request) = 0;
  // The open dialog for an existing CSV file, titled `title` and opened in
  // `folder` (empty: the dialog's own choice); nullopt when cancelled.
  virtual std::optional<QString> OpenCsvFileName(QWidget* owner, const QString& title, const QString& folder) = 0;
  // The save dialog for a CSV file, titled `title`, opened on `proposedName`.
  virtual std::optional<QString> SaveCsvFileName(QWidget* owner, const QString& title,
                                                 const QString& proposedName) = 0;
};

// Modal Qt message boxes owned by `owner` and kept on top, and a file dialog.
class TQtDialogs : public TDialogs {
 public:
  void Notice(QWidget* owner, const QString& text, const QString& caption) override;
  void Warning(QWidget* owner, const QString& text, const QString& caption) override;
  bool Question(QWidget* owner, const QString& text, const QString& caption, bool yesIsDefault) override;
  int Choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& choices) override;
  std::optional<TSaveAnswer> SaveFileName(QWidget* owner, const TSaveRequest& request) override;
  std::optional<QString> OpenCsvFileName(QWidget* owner, const QString& title, const QString& folder) override;
  std::optional<QString> SaveCsvFileName(QWidget* owner, const QString& title, const QString& proposedName) override;
};

}  // namespace stf
