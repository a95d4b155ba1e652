// The hidden refresh button's handler against the sample site: the status
// line, the notices, the detail list filled from the new table with the
// marks kept by position, and a refresh the site breaks off.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "app/check_list_box.h"
#include "areadb/area_db.h"
#include "area_refresh/area_refresh.h"
#include "tools/sample_site/sample_site.h"
#include "window_fixture.h"

namespace stf::test {
namespace {

std::vector<QString> Items(const TCheckListBox* list) {
  std::vector<QString> items;
  for (int i = 0; i < list->Count(); ++i) items.push_back(list->ItemText(i));
  return items;
}

std::vector<int> CheckedItems(const TCheckListBox* list) {
  std::vector<int> checked;
  for (int i = 0; i < list->Count(); ++i) {
    if (list->Checked(i)) checked.push_back(i);
  }
  return checked;
}

const std::vector<QString> RefreshedHokkaido = {QStringLiteral("札幌"), QStringLiteral("小樽・積丹"),
                                                QStringLiteral("函館・大沼"), QStringLiteral("富良野・美瑛"),
                                                QStringLiteral("登別・洞爺")};

class AreaRefreshWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(site_.Start(0, 0));
    InstallAreaDb();
    // Hokkaido's rows as an older site had them: two areas, neither of
    // which the site lists any more.
    TAreaDb db(DbFile().toStdString());
    ASSERT_TRUE(db.ReplaceDetailAreas({{1, "旧札幌", "oldsapporo.html"}, {1, "旧函館", "oldhakodate.html"}}))
        << db.LastError();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    site_.Stop();
  }

  void OpenWithDetailMarks(const QByteArray& marks) {
    WriteIni(QByteArray::fromStdString(site_.SiteSection("")) + "[Config]\nArea=1\nSelectMode=1\nSelectDetail=" +
             marks + "\n");
    OpenWindow();
  }

  std::vector<QString> NoticeTexts() const {
    std::vector<QString> texts;
    for (const TShownBox& box : dialogs_.shown) texts.push_back(box.text);
    return texts;
  }

  sample::TSampleSite site_;
};

TEST_F(AreaRefreshWindowTest, RefreshFillsTheDetailListAnewKeepingMarksByPosition) {
  OpenWithDetailMarks("10");
  ASSERT_EQ(Items(W().clstDetail), (std::vector<QString>{QStringLiteral("旧札幌"), QStringLiteral("旧函館")}));
  ASSERT_EQ(CheckedItems(W().clstDetail), std::vector<int>{0});

  // Events handled between prefectures meet a window that holds every
  // command off: it is disabled, a click does nothing, closing is refused.
  bool enabledDuring = true;
  bool closedDuring = true;
  QTimer::singleShot(0, &W(), [&] {
    enabledDuring = W().isEnabled() || W().btnAction->isEnabled();
    closedDuring = W().close();
    W().btnAction->click();
    W().btnClear->click();
  });
  W().btnUpdateAreaClick();

  EXPECT_FALSE(enabledDuring);
  EXPECT_FALSE(closedDuring);
  EXPECT_TRUE(dialogs_.proposals.empty());
  EXPECT_EQ(NoticeTexts(), (std::vector<QString>{QStringLiteral("okok"), QStringLiteral("okok"), QStringLiteral("完了")}));
  const TShownBox& done = dialogs_.shown.back();
  EXPECT_EQ(done.caption, QStringLiteral("Stayfetch"));
  EXPECT_EQ(done.statusText, QStringLiteral("47/47 取得"));
  EXPECT_EQ(W().lblStatus->text(), QStringLiteral("47/47 取得"));

  EXPECT_EQ(Items(W().clstDetail), RefreshedHokkaido);
  EXPECT_EQ(CheckedItems(W().clstDetail), std::vector<int>{0});
  EXPECT_FALSE(W().chkDetail->isChecked());
  EXPECT_TRUE(W().chkDetail->isEnabled());
  EXPECT_TRUE(W().isEnabled());
  EXPECT_TRUE(W().btnAction->isEnabled());
  EXPECT_FALSE(W().btnCancel->isEnabled());
  EXPECT_FALSE(W().btnUpdateArea->isEnabled());
  EXPECT_TRUE(W().btnUpdateArea->isHidden());
}

TEST_F(AreaRefreshWindowTest, StoredMarksApplyByPositionToTheRefreshedTable) {
  OpenWithDetailMarks("");
  W().btnUpdateAreaClick();
  ASSERT_EQ(NoticeTexts().back(), QStringLiteral("完了"));
  // The next start reads the marks of an earlier session: they go to the
  // positions of the new list, whatever names stood there before.
  window_.reset();
  dialogs_.shown.clear();
  OpenWithDetailMarks("01011");
  EXPECT_EQ(Items(W().clstDetail), RefreshedHokkaido);
  EXPECT_EQ(CheckedItems(W().clstDetail), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(W().clstDetail->currentRow(), 1);
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(AreaRefreshWindowTest, SiteGoneAfterTheFirstPrefectureLeavesTableAndListAsTheyWere) {
  OpenWithDetailMarks("01");
  // Runs in the events handled after hokkaido: aomori's page cannot come.
  QTimer::singleShot(0, &W(), [this] { site_.Stop(); });
  W().btnUpdateAreaClick();

  ASSERT_EQ(dialogs_.shown.size(), 2u);  // hokkaido's "okok", then the failure
  const TShownBox& failure = dialogs_.shown.back();
  EXPECT_EQ(failure.caption, QStringLiteral("エラー"));
  EXPECT_TRUE(failure.text.contains(QStringLiteral("/yado/aomori/map.html"))) << failure.text.toStdString();
  EXPECT_EQ(W().lblStatus->text(), QStringLiteral("1/47 取得"));
  EXPECT_EQ(Items(W().clstDetail), (std::vector<QString>{QStringLiteral("旧札幌"), QStringLiteral("旧函館")}));
  EXPECT_EQ(CheckedItems(W().clstDetail), std::vector<int>{1});
  // The table still holds only the two old rows.
  TAreaDb db(DbFile().toStdString());
  std::vector<std::string> names;
  ASSERT_TRUE(db.DetailNames(1, names));
  EXPECT_EQ(names, (std::vector<std::string>{"旧札幌", "旧函館"}));
  ASSERT_TRUE(db.DetailNames(13, names));
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(W().isEnabled());
}

TEST_F(AreaRefreshWindowTest, MaintenanceMapPagesKeepTableAndListAndSayTheLayoutMayHaveChanged) {
  site_.Stop();
  sample::TSampleSite maintenance("stayfetch.test", {.maintenanceMapPages = true});
  ASSERT_TRUE(maintenance.Start(0, 0));
  WriteIni(QByteArray::fromStdString(maintenance.SiteSection("")) + "[Config]\nArea=1\nSelectMode=1\nSelectDetail=01\n");
  OpenWindow();
  W().btnUpdateAreaClick();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("エラー"));
  EXPECT_TRUE(dialogs_.shown[0].text.startsWith(QString::fromUtf8(MapLayoutChangedText)))
      << dialogs_.shown[0].text.toStdString();
  EXPECT_EQ(Items(W().clstDetail), (std::vector<QString>{QStringLiteral("旧札幌"), QStringLiteral("旧函館")}));
  TAreaDb db(DbFile().toStdString());
  std::vector<std::string> names;
  ASSERT_TRUE(db.DetailNames(1, names));
  EXPECT_EQ(names, (std::vector<std::string>{"旧札幌", "旧函館"}));
  maintenance.Stop();
}

TEST_F(AreaRefreshWindowTest, MissingSiteSettingsAreReportedBeforeAnyChange) {
  WriteIni("[Config]\nArea=1\nSelectMode=1\n");
  OpenWindow();
  W().btnUpdateAreaClick();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("エラー"));
  EXPECT_TRUE(dialogs_.shown[0].text.contains(QStringLiteral("[Site]"))) << dialogs_.shown[0].text.toStdString();
  EXPECT_EQ(Items(W().clstDetail).size(), 2u);
}

}  // namespace
}  // namespace stf::test
