// The area list refresh: the entry rules on hand-made pages, and whole
// refreshes against the sample site on loopback ports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "area_db_fixture.h"
#include "area_refresh/area_refresh.h"
#include "crawl/page_downloader.h"
#include "tools/sample_site/map_pages.h"
#include "tools/sample_site/sample_site.h"

namespace stf {
namespace {

// Five lines of one entry as the site writes them: link, three attribute
// lines, ">" + name + "</a>".
std::vector<std::string> EntryBlock(const std::string& href, const std::string& nameLine) {
  return {"<a href=\"" + href + "\"", " class=\"map-list__link\"", " data-ga=\"map\"", " title=\"x\"", nameLine};
}

struct TEntryCase {
  const char* what;
  std::vector<std::string> lines;  // the entry is the last line
  TEntryKind kind;
  std::string name;
  std::string pageName;
};

TEST(ReadMapEntryTest, ReadsNameAndPageNameAndPassesOverWhatIsNoArea) {
  const std::string area = "http://www.example.jp/yado/hokkaido/sapporo.html?l-id=map";
  const std::vector<TEntryCase> cases = {
      {"plain entry", EntryBlock(area, ">札幌</a>"), TEntryKind::DetailArea, "札幌", "sapporo.html"},
      {"blanks around both lines", EntryBlock("  " + area + "\t", "\t >  札幌 </a>  "), TEntryKind::DetailArea, "札幌",
       "sapporo.html"},
      {"tags inside the name", EntryBlock(area, "><span>小樽</span>・積丹</a>"), TEntryKind::DetailArea, "小樽・積丹",
       "sapporo.html"},
      {"relative link", EntryBlock("/yado/hokkaido/otaru.html?x=1?y=2", ">小樽</a>"), TEntryKind::DetailArea, "小樽",
       "otaru.html"},
      {"character code page 932 lacks", EntryBlock(area, ">𠮷野</a>"), TEntryKind::DetailArea, "?野", "sapporo.html"},
      {"whole-area entry", EntryBlock(area, ">北海道　全域</a>"), TEntryKind::None, "", ""},
      {"whole area without the ideographic space", EntryBlock(area, ">北海道全域</a>"), TEntryKind::DetailArea,
       "北海道全域", "sapporo.html"},
      {"link without ?", EntryBlock("http://www.example.jp/yado/hokkaido/guide.html", ">ガイド</a>"), TEntryKind::None,
       "", ""},
      {"nothing but slashes before the ?", {"//?a=b", "", "", "", ">x</a>"}, TEntryKind::None, "", ""},
      {"sub-map link", EntryBlock("http://www.example.jp/yado/hokkaido/map_s.html?l-id=sub", ">詳細地図</a>"),
       TEntryKind::SubMapLink, "", "map_s.html"},
      {"not an entry line", EntryBlock(area, "<span>札幌</span>"), TEntryKind::None, "", ""},
      {"empty name", EntryBlock(area, "></a>"), TEntryKind::None, "", ""},
      {"name line not UTF-8", EntryBlock(area, ">\xff\xfe</a>"), TEntryKind::None, "", ""},
      {"entry on the fourth line", {"<a href=\"" + area + "\"", "", "", ">札幌</a>"}, TEntryKind::None, "", ""},
      {"entry on the first line", {">札幌</a>"}, TEntryKind::None, "", ""},
  };
  for (const TEntryCase& c : cases) {
    std::string page;
    for (const std::string& line : c.lines) page += line + "\n";
    const TMapEntry entry = ReadMapEntry(SplitPageLines(page), c.lines.size() - 1);
    EXPECT_EQ(entry.kind, c.kind) << c.what;
    EXPECT_EQ(entry.name, c.name) << c.what;
    EXPECT_EQ(entry.pageName, c.pageName) << c.what;
  }
}

TEST(AreaRefreshTextTest, StatusAndAddresses) {
  EXPECT_EQ(RefreshStatusText(1), "1/47 取得");
  EXPECT_EQ(RefreshStatusText(47), "47/47 取得");
  EXPECT_EQ(MapPageUrl("127.0.0.1:8080", "hokkaido"), "http://127.0.0.1:8080/yado/hokkaido/map.html");
  EXPECT_EQ(SubMapPageUrl("www.example.jp", "okinawa"), "http://www.example.jp/yado/okinawa/map_s.html");
}

// Every row of T01_LOCATION as "AreaID:LocName:AreaAlpha/LocAddr", in AreaID
// and then LocID order.
std::vector<std::string> TableRows(TAreaDb& db) {
  std::vector<std::string> rows;
  for (int areaId = 1; areaId <= 47; ++areaId) {
    std::vector<std::string> names;
    EXPECT_TRUE(db.DetailNames(areaId, names)) << db.LastError();
    for (const std::string& name : names) {
      std::optional<std::string> target;
      EXPECT_TRUE(db.DetailTarget(areaId, name, target)) << db.LastError();
      rows.push_back(std::to_string(areaId) + ":" + target.value_or("?"));
    }
  }
  return rows;
}

class AreaRefreshSiteTest : public AreaDbFixture {
 protected:
  void SetUp() override {
    AreaDbFixture::SetUp();
    ASSERT_TRUE(site_.Start(0, 0));
    pageFile_ = (folder_ / "tmp.dat").string();
  }
  void TearDown() override {
    site_.Stop();
    AreaDbFixture::TearDown();
  }

  TSiteConfig MainSite() const {
    TSiteConfig site;
    site.mainHost = "127.0.0.1:" + std::to_string(site_.HttpPort());
    return site;
  }

  TAreaRefreshEnv Env(TPageDownload download) {
    TAreaRefreshEnv env;
    env.mainHost = MainSite().mainHost;
    env.pageFileName = pageFile_;
    env.download = std::move(download);
    env.progress = [this](int done) { statuses_.push_back(RefreshStatusText(done)); };
    env.subMapSelfLink = [this] { ++selfLinks_; };
    return env;
  }

  sample::TSampleSite site_;
  std::string pageFile_;
  std::vector<std::string> statuses_;
  int selfLinks_ = 0;
};

TEST_F(AreaRefreshSiteTest, RebuildsTheTableInPageOrderWithSubMapAreasAtTheLink) {
  ASSERT_TRUE(db_->ReplaceDetailAreas({{1, "旧エリア", "old.html"}, {2, "弘前", "hirosaki.html"}}));

  TAreaRefresh refresh(*db_, Env(SiteDownload(MainSite())));
  ASSERT_TRUE(refresh.Run()) << refresh.ErrorText();

  std::vector<std::string> hokkaido;
  ASSERT_TRUE(db_->DetailNames(1, hokkaido));
  EXPECT_EQ(hokkaido, (std::vector<std::string>{"札幌", "小樽・積丹", "函館・大沼", "富良野・美瑛", "登別・洞爺"}));
  std::vector<std::string> aomori;
  ASSERT_TRUE(db_->DetailNames(2, aomori));
  EXPECT_TRUE(aomori.empty());

  // The whole table: every prefecture's map-page areas under its own AreaID,
  // the sub-map areas in place of the link, and nothing from the whole-area
  // entries, the guide links, the skip links or the self links.
  const std::vector<std::string> rows = TableRows(*db_);
  std::vector<std::string> expected;
  const char* keys[] = {"hokkaido", "tokyo", "kanagawa", "shizuoka", "kyoto", "osaka", "okinawa"};
  const int ids[] = {1, 13, 14, 22, 26, 27, 47};
  for (int i = 0; i < 7; ++i) {
    for (const sample::TMapArea& area : sample::MapAreasOf(keys[i])) {
      expected.push_back(std::to_string(ids[i]) + ":" + area.name + "," + keys[i] + "/" + area.pageName);
    }
  }
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(refresh.Areas().size(), expected.size());
  EXPECT_EQ(rows[2], "1:函館・大沼,hokkaido/hakodate.html");

  // The site's table is the shipped one: a fresh database from the seed
  // script holds the same rows.
  TAreaDb seeded((folder_ / "seeded.db").string());
  ASSERT_TRUE(seeded.ExecuteScript(ReadSourceFile("db/schema.sql")));
  ASSERT_TRUE(seeded.ExecuteScript(ReadSourceFile("db/seed.sql")));
  EXPECT_EQ(TableRows(seeded), rows);

  ASSERT_EQ(statuses_.size(), 47u);
  EXPECT_EQ(statuses_.front(), "1/47 取得");
  EXPECT_EQ(statuses_.back(), "47/47 取得");
  EXPECT_EQ(selfLinks_, 2);  // hokkaido's and okinawa's sub-map pages
  // The page file stays, holding the last page read.
  EXPECT_TRUE(std::filesystem::exists(pageFile_));
}

TEST_F(AreaRefreshSiteTest, SiteStoppedPartWayLeavesTheTableAsItWas) {
  const std::vector<std::string> before = TableRows(*db_);
  ASSERT_FALSE(before.empty());

  // The site goes away just before tokyo's map page, after twelve
  // prefectures (hokkaido's sub-map among them) have been read. Each page on
  // a connection of its own: the server's stop then need not wait for an
  // idle kept-alive connection to time out.
  std::vector<std::string> urls;
  TAreaRefresh refresh(*db_, Env([&](const std::string& url, const std::string& file) {
    urls.push_back(url);
    if (url.find("/tokyo/") != std::string::npos) site_.Stop();
    return DownloadToFile(url, file) == TDownloadResult::Saved;
  }));
  EXPECT_FALSE(refresh.Run());

  EXPECT_EQ(refresh.Failure(), TAreaRefreshFailure::Site);
  EXPECT_EQ(TableRows(*db_), before);
  EXPECT_NE(refresh.ErrorText().find("/yado/tokyo/map.html"), std::string::npos) << refresh.ErrorText();
  EXPECT_EQ(urls.size(), 14u);  // 13 map pages and hokkaido's sub-map page
  EXPECT_EQ(statuses_.back(), "12/47 取得");
  // No page of another prefecture is left to be read as tokyo's.
  EXPECT_FALSE(std::filesystem::exists(pageFile_));
}

TEST_F(AreaRefreshSiteTest, DownloadReportedFailedNeverReadsAnEarlierPage) {
  const std::vector<std::string> before = TableRows(*db_);
  TPageDownload download = SiteDownload(MainSite());
  // aomori's download fails without touching the file; hokkaido's last page
  // (its sub-map) would be there if the refresh did not remove it first.
  TAreaRefresh refresh(*db_, Env([&](const std::string& url, const std::string& file) {
    return url.find("/aomori/") == std::string::npos && download(url, file);
  }));
  EXPECT_FALSE(refresh.Run());
  EXPECT_EQ(TableRows(*db_), before);
  for (const TDetailArea& area : refresh.Areas()) EXPECT_EQ(area.areaId, 1) << area.locName;
}

TEST_F(AreaRefreshSiteTest, DatabaseRefusingARowRollsTheWholeUpdateBack) {
  const std::vector<std::string> before = TableRows(*db_);
  ASSERT_TRUE(db_->ExecuteScript(
      "CREATE TRIGGER RefuseIto BEFORE INSERT ON T01_LOCATION WHEN NEW.LocName = '伊東'"
      " BEGIN SELECT RAISE(ABORT, 'ito refused'); END;"));
  TAreaRefresh refresh(*db_, Env(SiteDownload(MainSite())));
  EXPECT_FALSE(refresh.Run());
  EXPECT_EQ(refresh.Failure(), TAreaRefreshFailure::Local);
  EXPECT_NE(refresh.ErrorText().find("ito refused"), std::string::npos) << refresh.ErrorText();
  EXPECT_EQ(TableRows(*db_), before);
  // The connection is usable again: no transaction was left open.
  ASSERT_TRUE(db_->ExecuteScript("DROP TRIGGER RefuseIto;"));
  EXPECT_TRUE(refresh.Run()) << refresh.ErrorText();
  EXPECT_EQ(refresh.Failure(), TAreaRefreshFailure::None);
}

TEST_F(AreaRefreshSiteTest, DownloadedPageFileMissingStopsTheRefresh) {
  const std::vector<std::string> before = TableRows(*db_);
  TAreaRefresh refresh(*db_, Env([](const std::string&, const std::string&) { return true; }));
  EXPECT_FALSE(refresh.Run());
  EXPECT_EQ(refresh.Failure(), TAreaRefreshFailure::Local);
  EXPECT_NE(refresh.ErrorText().find(pageFile_), std::string::npos) << refresh.ErrorText();
  EXPECT_EQ(TableRows(*db_), before);
}

}  // namespace
}  // namespace stf
