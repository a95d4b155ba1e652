/*
 * A QListWidget whose items each carry a check mark the user can toggle, drawn at one fixed height
 * by a local delegate. Toggles reach ItemChanged through itemChanged. SetChecked raises
 * settingByProgram_ around its own change, so ItemChanged emits ClickCheck only for changes made
 * some other way.
 */
#include "app/check_list_box.h"

#include <QStyledItemDelegate>

namespace stf {
namespace {

class TFixedHeightDelegate : public QStyledItemDelegate {
 public:
  TFixedHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Keeps the style's width but replaces its height, so every row is height_ pixels whatever the
    // font.
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

}  // namespace

TCheckListBox::TCheckListBox(QWidget* parent, int itemHeight) : QListWidget(parent) {
  setItemDelegate(new TFixedHeightDelegate(this, itemHeight));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Area names are picked, never typed: keep the input method out of the way.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  connect(this, &QListWidget::itemChanged, this, &TCheckListBox::ItemChanged);
}

void TCheckListBox::AddItem(const QString& text) {
  auto* item = new QListWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  // Set before the item joins the list, so this first mark comes before the connected handler
  // could see it.
  item->setCheckState(Qt::Unchecked);
  addItem(item);
}

void TCheckListBox::ClearItems() { clear(); }

QString TCheckListBox::ItemText(int index) const { return item(index)->text(); }

bool TCheckListBox::Checked(int index) const { return item(index)->checkState() == Qt::Checked; }

void TCheckListBox::SetChecked(int index, bool checked) {
  // itemChanged fires inside setCheckState, so ItemChanged sees the flag raised and stays silent.
  // `index` must lie in 0..Count()-1, as in ItemText and Checked.
  settingByProgram_ = true;
  item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  settingByProgram_ = false;
}

void TCheckListBox::SelectItem(int index) { setCurrentRow(index); }

void TCheckListBox::ItemChanged(QListWidgetItem* item) {
  if (!settingByProgram_) emit ClickCheck(row(item));
}

}  // namespace stf
