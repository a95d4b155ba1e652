// The settings file stf.ini (file_layout/program_files.h), section [Config]: the
// selection of the last session. Section [Site] of the same file belongs to
// the crawl and is kept as it is when the file is written.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>

#include "app/check_list_box.h"
#include "app/frm_main.h"
#include "text/strings.h"

namespace stf {
namespace {

const QString KeyArea = QStringLiteral("Config/Area");
const QString KeySelectMode = QStringLiteral("Config/SelectMode");
const QString KeySelectArea = QStringLiteral("Config/SelectArea");
const QString KeySelectDetail = QStringLiteral("Config/SelectDetail");
const QString KeyOutputEncoding = QStringLiteral("Config/OutputEncoding");
const QString KeyOutputFolder = QStringLiteral("Config/OutputFolder");

// A value that is not a whole number reads as 0.
int ReadInteger(const QSettings& settings, const QString& key) {
  return StrToIntDef(settings.value(key).toString().toStdString(), 0);
}

// One character per item: "1" checked, anything else (or nothing) not.
void RestoreMarks(const QString& marks, TCheckListBox* list, QCheckBox* checkAll) {
  int selected = 0;
  if (!marks.isEmpty()) {
    int firstChecked = -1;
    bool allChecked = true;
    for (int i = 0; i < list->Count(); ++i) {
      const bool checked = i < marks.size() && marks[i] == QLatin1Char('1');
      list->SetChecked(i, checked);
      allChecked = allChecked && checked;
      if (checked && firstChecked < 0) firstChecked = i;
    }
    if (allChecked) {
      checkAll->setChecked(true);
    } else if (firstChecked >= 0) {
      selected = firstChecked;
    }
  }
  list->SelectItem(selected);
}

QString Marks(const TCheckListBox* list) {
  QString marks;
  for (int i = 0; i < list->Count(); ++i) marks += list->Checked(i) ? QLatin1Char('1') : QLatin1Char('0');
  return marks;
}

}  // namespace

QString TFrmMain::IniFileName() const { return QString::fromStdString(env_.files.settingsFile); }

void TFrmMain::LoadSettings() {
  if (!QFileInfo::exists(IniFileName())) {
    rdSelArea1->setChecked(true);
    return;
  }
  const QSettings settings(IniFileName(), QSettings::IniFormat);
  // A missing key, or a name the window does not know, gives code page 932.
  outputEncoding = ParseOutputEncoding(settings.value(KeyOutputEncoding).toString().toStdString())
                       .value_or(TOutputEncoding::Cp932);
  outputFolder = settings.value(KeyOutputFolder).toString();
  const int area = ReadInteger(settings, KeyArea);
  cmbArea->setCurrentIndex(area >= 0 && area < cmbArea->count() ? area : -1);
  if (cmbArea->currentIndex() >= 1) FillDetailList();
  RestoreMarks(settings.value(KeySelectArea).toString(), clstArea, chkArea);
  if (clstDetail->Count() > 0) RestoreMarks(settings.value(KeySelectDetail).toString(), clstDetail, chkDetail);
  if (ReadInteger(settings, KeySelectMode) == 1) {
    rdSelArea2->setChecked(true);
  } else {
    rdSelArea1->setChecked(true);
  }
}

void TFrmMain::SaveSettings() {
  // No folder, no settings: the file is created, but never its folder (the
  // per-user one is made at start-up).
  if (!QFileInfo(IniFileName()).dir().exists()) return;
  QSettings settings(IniFileName(), QSettings::IniFormat);
  settings.setValue(KeyArea, cmbArea->currentIndex());
  settings.setValue(KeySelectMode, rdSelArea2->isChecked() ? 1 : 0);
  settings.setValue(KeySelectArea, Marks(clstArea));
  settings.setValue(KeySelectDetail, Marks(clstDetail));
  settings.setValue(KeyOutputEncoding, QString::fromUtf8(OutputEncodingName(outputEncoding).data(), static_cast<qsizetype>(OutputEncodingName(outputEncoding).size())));
  if (!outputFolder.isEmpty()) settings.setValue(KeyOutputFolder, outputFolder);
  settings.sync();
}

}  // namespace stf
