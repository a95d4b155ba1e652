/*
 * Tests that the window restores its area selection from the [Config] section of the settings file
 * and writes it back on close. Each test writes the file first, or leaves it absent, and then
 * opens the window on the installed area database. Marks are stored as one character per list
 * item, and malformed values are restored as far as they go. A [Site] section already in the file
 * must survive the window's write and still read back.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>
#include <fstream>

#include "app/check_list_box.h"
#include "crawl/site_config.h"
#include "window_fixture.h"

namespace stf::test {
namespace {

// CaFile holds a relative path with a space in it; reading the section resolves it against the
// program folder.
const QByteArray SiteSection =
    "[Site]\n"
    "SearchHost=127.0.0.1:18443\n"
    "MainHost=127.0.0.1:18080\n"
    "StaticHost=127.0.0.1:18443\n"
    "Domain=stayfetch.test\n"
    "CaFile=db/site ca.pem\n";

class SettingsTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    InstallAreaDb();
  }

  // Only a [Config] section is written before the window opens and loads its selection from it.
  void OpenWithConfig(const QByteArray& config) {
    WriteIni("[Config]\n" + config);
    OpenWindow();
  }

  std::vector<int> CheckedItems(const TCheckListBox* list) {
    std::vector<int> checked;
    for (int i = 0; i < list->Count(); ++i) {
      if (list->Checked(i)) checked.push_back(i);
    }
    return checked;
  }
};

TEST_F(SettingsTest, AllPrefecturesMarkedChecksTheCheckAllBox) {
  // One character per prefecture: 47 ones mark every item and so check the check-all box.
  OpenWithConfig("SelectArea=" + QByteArray(47, '1') + "\n");
  EXPECT_EQ(CheckedItems(W().clstArea).size(), 47u);
  EXPECT_TRUE(W().chkArea->isChecked());
  EXPECT_EQ(W().clstArea->currentRow(), 0);
  EXPECT_TRUE(W().rdSelArea1->isChecked());
}

TEST_F(SettingsTest, OneMarkChecksAndSelectsThatPrefecture) {
  // Twelve zeros then a one mark item 12 alone, which also becomes the current row.
  OpenWithConfig("SelectArea=" + QByteArray(12, '0') + "1\n");
  EXPECT_EQ(CheckedItems(W().clstArea), std::vector<int>{12});
  EXPECT_EQ(W().clstArea->currentRow(), 12);
  EXPECT_FALSE(W().chkArea->isChecked());
}

TEST_F(SettingsTest, DetailModeRestoresPrefectureListAndMarks) {
  // SelectDetail is read character by character: in 0x1 only the third character is a 1, so only
  // detail item 2 is marked and made current.
  OpenWithConfig("Area=13\nSelectMode=1\nSelectDetail=0x1\n");
  EXPECT_TRUE(W().rdSelArea2->isChecked());
  EXPECT_EQ(W().cmbArea->currentText(), QStringLiteral("東京都"));
  ASSERT_EQ(W().clstDetail->Count(), 8);
  EXPECT_EQ(W().clstDetail->ItemText(0), QStringLiteral("新宿・中野・杉並"));
  EXPECT_EQ(CheckedItems(W().clstDetail), std::vector<int>{2}) << "only \"1\" checks; the rest of the list is unchecked";
  EXPECT_EQ(W().clstDetail->currentRow(), 2);
  EXPECT_TRUE(W().chkDetail->isEnabled());
  EXPECT_FALSE(W().clstArea->isEnabled());
}

TEST_F(SettingsTest, DetailModeWithoutPrefectureHasAnEmptyList) {
  OpenWithConfig("Area=0\nSelectMode=1\n");
  EXPECT_TRUE(W().rdSelArea2->isChecked());
  EXPECT_EQ(W().clstDetail->Count(), 0);
  EXPECT_FALSE(W().chkDetail->isEnabled());
}

TEST_F(SettingsTest, OddValuesRestoreWhatTheyCan) {
  struct Case {
    QByteArray config;
    int boxIndex;
    bool detailMode;
  };
  // Area 99 lies past the box's last index and leaves no current item, a non-number falls back to
  // 0, and a SelectMode other than 1 stays in prefecture mode.
  const Case cases[] = {
      {"Area=99\nSelectMode=1\n", -1, true},
      {"Area=abc\nSelectMode=2\n", 0, false},
      {"Area=14\nSelectMode=x\nSelectDetail=1111111111\n", 14, false},
  };
  for (const Case& c : cases) {
    OpenWithConfig(c.config);
    EXPECT_EQ(W().cmbArea->currentIndex(), c.boxIndex) << c.config.toStdString();
    EXPECT_EQ(W().rdSelArea2->isChecked(), c.detailMode) << c.config.toStdString();
  }
  // The last case opens index 14, which has four detail areas; ten ones mark all four, and that
  // checks the detail check-all box.
  EXPECT_TRUE(W().chkDetail->isChecked()) << "marks beyond the list's end are ignored";
}

TEST_F(SettingsTest, ClosingWritesTheSelectionAndKeepsTheSiteSection) {
  WriteIni(SiteSection);
  OpenWindow();
  W().rdSelArea2->setChecked(true);
  W().cmbArea->setCurrentIndex(2);
  // activated is emitted by hand, as setCurrentIndex alone does not emit it, so the detail list is
  // refilled.
  emit W().cmbArea->activated(2);
  W().clstArea->SetChecked(1, true);
  ASSERT_TRUE(W().close());

  QSettings written(IniFile(), QSettings::IniFormat);
  EXPECT_EQ(written.value(QStringLiteral("Config/Area")).toString(), QStringLiteral("2"));
  EXPECT_EQ(written.value(QStringLiteral("Config/SelectMode")).toString(), QStringLiteral("1"));
  // The marks are written as 47 characters: item 1 marked gives 01 followed by 45 zeros.
  EXPECT_EQ(written.value(QStringLiteral("Config/SelectArea")).toString(), QStringLiteral("01") + QString(45, QLatin1Char('0')));
  EXPECT_TRUE(written.contains(QStringLiteral("Config/SelectDetail")));
  // Index 2 has no detail areas, so SelectDetail is still written, but with an empty value.
  EXPECT_TRUE(written.value(QStringLiteral("Config/SelectDetail")).toString().isEmpty());

  TSiteConfig site;
  std::string error;
  // A file is created at the resolved CaFile path before the site section is read back.
  std::ofstream((DbFolder() + QStringLiteral("/site ca.pem")).toStdString()) << "-----BEGIN CERTIFICATE-----\n";
  ASSERT_TRUE(ReadSiteConfig(IniFile().toStdString(), programFolder_.toStdString(), site, error)) << error;
  EXPECT_EQ(site.searchHost, "127.0.0.1:18443");
  EXPECT_EQ(site.mainHost, "127.0.0.1:18080");
  EXPECT_EQ(site.domain, "stayfetch.test");
  // The relative CaFile comes back prefixed with the program folder as it stands.
  EXPECT_EQ(site.caFile, programFolder_.toStdString() + "db/site ca.pem");
}

TEST_F(SettingsTest, SavedSelectionComesBackOnTheNextStart) {
  OpenWindow();
  W().rdSelArea2->setChecked(true);
  W().cmbArea->setCurrentIndex(14);
  emit W().cmbArea->activated(14);
  W().clstDetail->SetChecked(3, true);
  W().clstArea->SetChecked(46, true);
  ASSERT_TRUE(W().close());
  // Resetting the closed window makes the next OpenWindow start from the written settings file
  // alone.
  window_.reset();

  OpenWindow();
  EXPECT_TRUE(W().rdSelArea2->isChecked());
  EXPECT_EQ(W().cmbArea->currentIndex(), 14);
  EXPECT_EQ(CheckedItems(W().clstDetail), std::vector<int>{3});
  EXPECT_EQ(CheckedItems(W().clstArea), std::vector<int>{46});
}

TEST_F(SettingsTest, NoDbFolderNoSettingsFile) {
  OpenWindow();
  // The db folder is deleted while the window is open; closing still succeeds and does not
  // recreate the folder to write the settings.
  ASSERT_TRUE(QDir(DbFolder()).removeRecursively());
  ASSERT_TRUE(W().close());
  EXPECT_FALSE(QFileInfo::exists(DbFolder()));
}

}  // namespace
}  // namespace stf::test
