// The window's controls: captions, places, sizes, tab order, initial states
// and the handlers they call.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "app/app_font.h"
#include "app/check_list_box.h"
#include "app/frm_main.h"
#include "app/messages.h"
#include "areadb/prefectures.h"

namespace stf {
namespace {

constexpr int ListItemHeight = 16;
constexpr int ListFontPixels = 13;
constexpr int ComboRowsShown = 20;

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
  return control;
}

TCheckListBox* MakeCheckList(QWidget* parent) {
  auto* list = new TCheckListBox(parent, ListItemHeight);
  list->setFont(JapaneseFont(ListFontPixels));
  return list;
}

}  // namespace

void TFrmMain::CreateControls() {
  grpSelArea = Place(new QGroupBox(QStringLiteral(" 地域取得方法の設定 "), this), 8, 10, 487, 50);
  rdSelArea1 = Place(new QRadioButton(QStringLiteral("都道府県単位で取得指定を行う"), grpSelArea), 16, 20, 208, 17);
  rdSelArea2 =
      Place(new QRadioButton(QStringLiteral("都道府県内の詳細エリア単位で取得指定を行う"), grpSelArea), 210, 20, 265, 17);
  // The width fits a 12-pixel bitmap font; a wider font and check mark may
  // take the room up to the group's inner edge so the caption stays whole.
  rdSelArea2->resize(std::clamp(rdSelArea2->sizeHint().width(), 265, grpSelArea->width() - 210 - 2), 17);

  grpSelList = Place(new QGroupBox(QStringLiteral(" 都道府県を指定 "), this), 8, 66, 129, 249);
  chkArea = Place(new QCheckBox(QStringLiteral("全指定"), grpSelList), 16, 20, 60, 17);
  clstArea = Place(MakeCheckList(grpSelList), 12, 40, 105, 197);
  for (std::string_view name : PrefectureNames) clstArea->AddItem(QString::fromUtf8(name.data(), name.size()));

  grpSelSubArea = Place(new QGroupBox(QStringLiteral(" 詳細エリアを指定 "), this), 146, 66, 349, 328);
  chkDetail = Place(new QCheckBox(QStringLiteral("全指定"), grpSelSubArea), 16, 20, 69, 17);
  chkDetail->setEnabled(false);
  lblArea = Place(new QLabel(QStringLiteral("県選択 :"), grpSelSubArea), 168, 22, 42, 12);
  lblArea->setEnabled(false);
  cmbArea = Place(new QComboBox(grpSelSubArea), 220, 18, 117, 20);
  cmbArea->addItem(QStringLiteral("（指定なし）"));
  for (std::string_view name : PrefectureNames) cmbArea->addItem(QString::fromUtf8(name.data(), name.size()));
  cmbArea->setMaxVisibleItems(ComboRowsShown);
  // Styles that drop the list as a menu (Fusion) ignore the row limit and
  // open it as tall as the screen; a list view keeps it.
  cmbArea->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  cmbArea->setCurrentIndex(0);
  cmbArea->setEnabled(false);
  clstDetail = Place(MakeCheckList(grpSelSubArea), 12, 40, 325, 277);
  clstDetail->setEnabled(false);

  btnAction = Place(new QPushButton(QStringLiteral("取得 (&R)"), this), 8, 327, 64, 33);
  btnClear = Place(new QPushButton(QStringLiteral("クリア (&N)"), this), 73, 327, 64, 33);
  btnCancel = Place(new QPushButton(QStringLiteral("キャンセル (&C)"), this), 8, 361, 129, 33);
  btnCancel->setEnabled(false);

  prgBar = Place(new QProgressBar(this), 0, 411, 503, 16);
  prgBar->setRange(0, 100);
  prgBar->setValue(0);
  prgBar->setTextVisible(false);

  lblStatus = new QLabel(this);
  lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetStatusText(msg::StatusInitial);

  // The area-list maintenance button: never shown, never enabled.
  btnUpdateArea = Place(new QPushButton(QStringLiteral("地域"), this), 342, -5, 35, 17);
  btnUpdateArea->setEnabled(false);
  btnUpdateArea->setFocusPolicy(Qt::NoFocus);
  btnUpdateArea->hide();

  // The tab order runs through the group boxes in their own order, then the buttons.
  QWidget::setTabOrder(rdSelArea1, rdSelArea2);
  QWidget::setTabOrder(rdSelArea2, chkArea);
  QWidget::setTabOrder(chkArea, clstArea);
  QWidget::setTabOrder(clstArea, chkDetail);
  QWidget::setTabOrder(chkDetail, cmbArea);
  QWidget::setTabOrder(cmbArea, clstDetail);
  QWidget::setTabOrder(clstDetail, btnAction);
  QWidget::setTabOrder(btnAction, btnClear);
  QWidget::setTabOrder(btnClear, btnCancel);
}

void TFrmMain::ConnectHandlers() {
  connect(rdSelArea1, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) SetSelectionMode(0);
  });
  connect(rdSelArea2, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) SetSelectionMode(1);
  });
  connect(chkArea, &QCheckBox::toggled, this, &TFrmMain::chkAreaClick);
  connect(chkDetail, &QCheckBox::toggled, this, &TFrmMain::chkDetailClick);
  connect(clstArea, &TCheckListBox::ClickCheck, this, &TFrmMain::clstAreaClickCheck);
  connect(clstDetail, &TCheckListBox::ClickCheck, this, &TFrmMain::clstDetailClickCheck);
  connect(cmbArea, &QComboBox::activated, this, &TFrmMain::cmbAreaClick);
  connect(btnAction, &QPushButton::clicked, this, &TFrmMain::btnActionClick);
  connect(btnClear, &QPushButton::clicked, this, &TFrmMain::btnClearClick);
  connect(btnCancel, &QPushButton::clicked, this, &TFrmMain::btnCancelClick);
  connect(btnUpdateArea, &QPushButton::clicked, this, &TFrmMain::btnUpdateAreaClick);
}

// The label keeps its right edge at 491 and is as wide as its text.
void TFrmMain::SetStatusText(const QString& text) {
  constexpr int RightEdge = 491;
  constexpr int Top = 398;
  constexpr int Height = 13;
  lblStatus->setText(text);
  const int width = lblStatus->fontMetrics().horizontalAdvance(text) + 2;
  lblStatus->setGeometry(RightEdge - width, Top, width, Height);
}

}  // namespace stf
