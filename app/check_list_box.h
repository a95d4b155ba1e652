#pragma once
// A list whose every item carries a check mark. ClickCheck reports only the
// user's toggles; marks set by the program through SetChecked stay silent,
// which the check-all boxes rely on.
#include <QListWidget>

namespace stf {

class TCheckListBox : public QListWidget {
  Q_OBJECT

 public:
  // Items are `itemHeight` pixels high, whatever the font's line height.
  TCheckListBox(QWidget* parent, int itemHeight);

  void AddItem(const QString& text);
  void ClearItems();
  int Count() const { return count(); }
  QString ItemText(int index) const;
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  // Makes `index` the selected (highlighted) item.
  void SelectItem(int index);

 signals:
  void ClickCheck(int index);

 private:
  void ItemChanged(QListWidgetItem* item);

  bool settingByProgram_ = false;
};

}  // namespace stf
