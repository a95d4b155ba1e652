// End-to-end runs of the worker against the sample site on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "crawl/facility_record.h"
#include "crawl/postal_code.h"
#include "crawl/run_progress.h"
#include "tests/crawl/crawl_test_support.h"
#include "tools/sample_site/sample_site.h"
#include "tools/sample_site/site_pages.h"

namespace stf::test {
namespace {

// Fixture that shares one sample site across the whole suite, started once in SetUpTestSuite and
// deleted in TearDownTestSuite, while dir_ is a per-test member, so each test writes into a fresh
// temporary folder.
class CrawlSampleSite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    site_ = new sample::TSampleSite();
    // Both ports are passed as 0; the ports the site actually uses are read back later through
    // HttpsPort and HttpPort.
    ASSERT_TRUE(site_->Start(0, 0));
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }

  // This must run before every test, because each test has a new folder and Site() points the
  // worker at this ca.pem.
  void SetUp() override { ASSERT_TRUE(site_->Certificate().WriteCertPem(dir_.File("ca.pem"))); }

  TSiteConfig Site() const {
    const std::string host = "127.0.0.1:" + std::to_string(site_->HttpsPort());
    return TSiteConfig{host, "127.0.0.1:" + std::to_string(site_->HttpPort()), host, site_->Domain(),
                       dir_.File("ca.pem")};
  }

  // Runs the worker with FastSettings and checks what every crawl must leave behind: the run ended
  // within RunWorker's default limit, out.csv parses as well-formed code page 932, every record
  // (the header too) has FacilityFieldCount fields, and db/tmp.dat is gone. It returns all records
  // with the header at index 0.
  std::vector<std::vector<std::string>> Run(TRecordingHost& host) {
    const TWorkerRun outcome = RunWorker(host, FastSettings(Site(), dir_.File("db/tmp.dat")), dir_.File("out.csv"));
    EXPECT_TRUE(outcome.ended);
    bool wellFormed = false;
    auto records = ReadCsvFile(dir_.File("out.csv"), wellFormed);
    EXPECT_TRUE(wellFormed);
    for (const auto& record : records) EXPECT_EQ(record.size(), FacilityFieldCount);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("db/tmp.dat"))) << "the page file outlives the run";
    return records;
  }

  // Decimal strings, so the ids compare directly with the CSV Id column.
  static std::vector<std::string> IdsOf(const sample::TListing& listing) {
    std::vector<std::string> ids;
    for (const std::uint32_t id : listing.ids) ids.push_back(std::to_string(id));
    return ids;
  }

  // Static, so every test reaches the one server created by SetUpTestSuite.
  static sample::TSampleSite* site_;
  TTempDir dir_;
};

sample::TSampleSite* CrawlSampleSite::site_ = nullptr;

// Finds a target key whose listing spans at least three result pages and
// shows one facility twice.
std::string MultiPageKeyWithRepeat() {
  // The loop has no upper bound: it tries pref0, pref1 and so on until a listing meets the
  // condition, so it relies on the sample site producing such a key.
  for (int n = 0;; ++n) {
    const std::string key = "pref" + std::to_string(n);
    const sample::TListing listing = sample::ListingOf(key + "/p");
    // total > 2 * EntriesPerPage means a third page exists; with 10 entries per page, for
    // instance, total must be at least 21. The second test compares the first entry with the last
    // entry of page one.
    if (listing.total > 2 * sample::EntriesPerPage && listing.ids.front() == listing.ids[sample::EntriesPerPage - 1]) {
      return key;
    }
  }
}

TEST_F(CrawlSampleSite, WalksEveryResultPageOfTwoTargetsInOrder) {
  const std::string key = MultiPageKeyWithRepeat();
  TRecordingHost host({"県A," + key, "県B,okinawa"});
  const auto records = Run(host);

  std::vector<std::string> expected = IdsOf(sample::ListingOf(key + "/p"));
  const auto second = IdsOf(sample::ListingOf("okinawa/p"));
  expected.insert(expected.end(), second.begin(), second.end());
  // The extra record is the header row.
  ASSERT_EQ(records.size(), expected.size() + 1);
  EXPECT_EQ(records[0][0], "施設ID");
  // Index 29 is the last of the thirty columns.
  EXPECT_EQ(records[0][29], "詳細ページURL");
  for (std::size_t row = 0; row < expected.size(); ++row) EXPECT_EQ(records[row + 1][FacilityField::Id], expected[row]) << row;
  // records[EntriesPerPage] holds ids[EntriesPerPage - 1], which the chosen key makes the same
  // facility as records[1], so the two whole rows must match.
  EXPECT_EQ(records[1], records[sample::EntriesPerPage]) << "a facility listed twice is written twice";

  EXPECT_EQ(host.endOutcome, TRunOutcome::Completed);
  EXPECT_FALSE(host.endSawRunning);
  // Set from the target list size InitProgress saw, here the two entries given to the host.
  EXPECT_EQ(host.initCount, 2);
  EXPECT_EQ(host.steps.front(), "BuildTargets");
  EXPECT_EQ(host.steps[1], "InitProgress");
  EXPECT_EQ(host.steps.back(), "EndNotify");
  const int total = sample::ListingOf(key + "/p").total;
  // There is one status line per facility (progressValues is asserted below to have one entry per
  // row), so index total - 1 is the last status of the first target and shows total out of total.
  EXPECT_EQ(host.statuses[static_cast<std::size_t>(total) - 1],
            "県A 施設情報 : " + std::to_string(total) + "件/" + std::to_string(total) + "件 取得中...");

  // The bar fills the first half facility by facility, then the second.
  ASSERT_EQ(host.progressValues.size(), expected.size());
  // Never decreasing, across the switch to the second target as well.
  EXPECT_TRUE(std::is_sorted(host.progressValues.begin(), host.progressValues.end()));
  EXPECT_EQ(host.progressValues[0], ProgressValue(1, 1, total));
  EXPECT_LT(host.progressValues[0], host.progressValues[1]);
  // Each target owns ProgressStepsPerTarget steps of the bar, so the end of target n sits at n *
  // ProgressStepsPerTarget.
  EXPECT_EQ(host.progressValues[static_cast<std::size_t>(total) - 1], ProgressStepsPerTarget);
  EXPECT_EQ(host.progressValues.back(), 2 * ProgressStepsPerTarget);
  EXPECT_TRUE(std::ranges::all_of(host.secondsLeft, [](long long seconds) { return seconds >= 0; }))
      << "known from the first result page on";

  // A clean run writes one row per listed facility, skips nothing and creates no skipped-facility
  // log next to the CSV.
  EXPECT_EQ(host.endSummary.rowsWritten, static_cast<int>(expected.size()));
  EXPECT_TRUE(host.endSummary.skippedFacilities.empty());
  EXPECT_TRUE(host.endSummary.skippedLogName.empty());
  EXPECT_FALSE(std::filesystem::exists(SkippedLogName(dir_.File("out.csv"))));
  // More fetches than rows, since every row needs at least its facility page as well as the result
  // pages.
  EXPECT_GT(host.endSummary.pagesFetched, static_cast<int>(expected.size())) << "result pages, facility pages, scripts";
}

// A target given as an .html path, with prefecture mode off, must yield exactly the ids of the
// listing keyed hokkaido/sapporo-p, in order.
TEST_F(CrawlSampleSite, DetailAreaTargetReadsItsOwnListing) {
  TRecordingHost host({"札幌,hokkaido/sapporo.html"}, false);
  const auto records = Run(host);
  const auto expected = IdsOf(sample::ListingOf("hokkaido/sapporo-p"));
  ASSERT_EQ(records.size(), expected.size() + 1);
  for (std::size_t row = 0; row < expected.size(); ++row) EXPECT_EQ(records[row + 1][FacilityField::Id], expected[row]);
}

TEST_F(CrawlSampleSite, APrefecturesFacilitiesLieInItAndItsAreas) {
  struct Case {
    std::string target;
    std::string prefecture;
    std::vector<std::string> areas;
  };
  const Case cases[] = {
      {"北海道,hokkaido", "北海道", {"札幌", "小樽・積丹", "函館・大沼", "富良野・美瑛", "登別・洞爺"}},
      {"札幌,hokkaido/sapporo.html", "北海道", {"札幌"}},
      {"青森県,aomori", "青森県", {"青森市"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Prefecture mode is on unless the target names an .html page, as in the second case.
    TRecordingHost host({c.target}, c.target.find(".html") == std::string::npos);
    const auto records = Run(host);
    ASSERT_GT(records.size(), 1u);
    for (std::size_t row = 1; row < records.size(); ++row) {
      const auto& r = records[row];
      // Each address must contain its prefecture's name, and each Area must be one of that case's
      // areas.
      EXPECT_NE(r[FacilityField::Address].find(c.prefecture), std::string::npos) << r[FacilityField::Address];
      EXPECT_NE(std::ranges::find(c.areas, r[FacilityField::Area]), c.areas.end()) << r[FacilityField::Area];
    }
  }
}

// Checks each column against the values the sample site derives from the facility id. Take id 12:
// it is divisible by 6, so it gets the second lines; it is divisible by 3, so it has no FAX; and
// it is even, so its parking column reads "無し".
TEST_F(CrawlSampleSite, ColumnsFollowTheFacilityPage) {
  TRecordingHost host({"東京," + MultiPageKeyWithRepeat()});
  const auto records = Run(host);
  ASSERT_GT(records.size(), 1u);
  const std::string httpsHost = "127.0.0.1:" + std::to_string(site_->HttpsPort());
  std::map<std::string, bool> seenPrice;
  bool seenMultiLine = false;
  for (std::size_t row = 1; row < records.size(); ++row) {
    const auto& r = records[row];
    const std::uint32_t id = static_cast<std::uint32_t>(std::stoul(r[FacilityField::Id]));
    SCOPED_TRACE(r[FacilityField::Id]);
    // The detail URL repeats the id as the folder and as the stem of the page name.
    EXPECT_EQ(r[FacilityField::DetailUrl], "https://" + httpsHost + "/hotel/" + r[FacilityField::Id] + "/" + r[FacilityField::Id] + "_std.html");
    EXPECT_FALSE(r[FacilityField::Name].empty());
    EXPECT_NE(r[FacilityField::Description].find("\"静かな\"時間を過ごせる宿です。露天風呂、サウナ、朝食付き。"), std::string::npos);
    // Column 8 is the 交通アクセス column; for id 20 the walk is 20 % 15 + 1 = 6 minutes.
    EXPECT_EQ(r[6 + 2], "JR線　中央駅より徒歩" + std::to_string(id % 15 + 1) + "分 空港より車で約40分");
    // Every sixth facility has a second line under its single-line labels.
    const auto more = [id](const std::string& extra) { return id % 6 == 0 ? " " + extra : std::string(); };
    EXPECT_EQ(r[9], (id % 2 ? "有り 30台（先着順）" : "無し") + more("大型車不可"));
    EXPECT_EQ(r[10], "15:00 ～ 24:00" + more("最終 24:00"));
    EXPECT_EQ(r[11], "10:00" + more("連泊時は要相談"));
    // For id 250: 250 % 120 + 3 = 13, so "13室".
    EXPECT_EQ(r[12], std::to_string(id % 120 + 3) + "室" + more("和室10 洋室20"));
    EXPECT_EQ(r[13], "大浴場、売店、コインランドリー");
    EXPECT_EQ(r[14], "テレビ、冷蔵庫、ドライヤー、浴衣");
    EXPECT_EQ(r[16], "朝食：レストラン 夕食：お部屋");
    EXPECT_EQ(r[17], "温泉 かけ流し" + more("貸切風呂あり"));
    EXPECT_EQ(r[18], "VISA、JCB、AMEX");
    EXPECT_EQ(r[19], "全館禁煙です。\"ペット\"同伴は不可、ご了承ください。" + more("未成年者のみの宿泊不可"));
    EXPECT_EQ(r[FacilityField::CancelPolicy], "当日：100% 前日：50% 3日前まで：無料");
    EXPECT_EQ(r[FacilityField::NoShow], "宿泊料金の100%" + more("（事前決済の場合）"));
    EXPECT_EQ(r[22], "車いす対応エレベーター、スロープ");
    // The ? marks are characters that code page 932 cannot hold; the UTF-8 test below shows the
    // characters themselves.
    EXPECT_EQ(r[FacilityField::Other], "全室Wi-Fi完備 チェックイン 21時以降はご連絡ください 星空観察会（20?22時）?");
    // FAX (column 7) is empty exactly when the id is divisible by 3.
    EXPECT_EQ(r[7].empty(), id % 3 == 0) << "FAX only where the page has it";
    if (!r[7].empty()) {
      EXPECT_TRUE(r[7].ends_with("-9999" + more("（24時間受付）")));
    }
    // Column 15 is empty exactly when id % 4 == 1.
    EXPECT_EQ(r[15], id % 4 == 1 ? "" : "ウェルカムドリンク" + more("駐車場無料")) << "特典 only where the page has it";
    // TEL ends with the first four characters of the id string.
    EXPECT_TRUE(r[6].ends_with(r[FacilityField::Id].substr(0, 4) + more("（代表）")));
    EXPECT_EQ(r[FacilityField::InfectionMeasures], sample::HasMeasures(id) ? "有り" : "");
    // The page's later rating of 1.00 must not replace the facility's own rating, which is four
    // characters long, such as "4.50".
    EXPECT_NE(r[FacilityField::Rating], "1.00") << "the rating after その他 is not read";
    EXPECT_EQ(r[FacilityField::Rating].size(), 4u);
    // Ids with id % 5 == 4 have no reviews; the others show id % 500 reviews, so id 1003 gives
    // "3件".
    if (id % 5 == 4) {
      EXPECT_EQ(r[FacilityField::ReviewCount], "");
      EXPECT_EQ(r[FacilityField::ReviewUrl], "");
    } else {
      EXPECT_EQ(r[FacilityField::ReviewCount], std::to_string(id % 500) + "件");
      EXPECT_EQ(r[FacilityField::ReviewUrl], "https://" + httpsHost + "/review/" + r[FacilityField::Id] + "/");
    }
    EXPECT_NE(r[FacilityField::Area], "") << "the last breadcrumb wins";
    EXPECT_EQ(r[FacilityField::Area].find("県"), std::string::npos);
    // Digits and dashes of the address are ASCII; a found postal code is
    // no longer part of it.
    EXPECT_EQ(r[FacilityField::Address].find("１"), std::string::npos);
    EXPECT_EQ(r[FacilityField::Address].find("－"), std::string::npos);
    // For id 25 the address must contain "8-6-5" (25 % 9 + 1 = 8, 25 % 20 + 1 = 6).
    EXPECT_NE(r[FacilityField::Address].find(std::to_string(id % 9 + 1) + "-" + std::to_string(id % 20 + 1) + "-5"),
              std::string::npos);
    if (!r[FacilityField::PostalCode].empty()) {
      EXPECT_EQ(r[FacilityField::Address].find(r[FacilityField::PostalCode]), std::string::npos);
    }
    // A present postal code must extract to itself; an empty one means ExtractPostalCode finds no
    // code in the address.
    EXPECT_EQ(r[FacilityField::PostalCode], ExtractPostalCode(r[FacilityField::PostalCode].empty() ? r[FacilityField::Address] : r[FacilityField::PostalCode]));
    seenMultiLine = seenMultiLine || id % 6 == 0;
    // The key is the last six bytes of the price. "円～" is two three-byte UTF-8 characters, so a
    // price such as "5,000円～" is stored under "円～".
    seenPrice[r[FacilityField::LowestPrice].empty() ? "none" : r[FacilityField::LowestPrice].substr(r[FacilityField::LowestPrice].size() - 6)] = true;
  }
  EXPECT_TRUE(seenMultiLine);
  EXPECT_TRUE(seenPrice["none"]);
  EXPECT_TRUE(seenPrice["円～"]) << "prices end in the wave dash the page's 〜 became";
}

// Names with 𠮷 are every third of eight name tails; the その他 column of
// every facility carries an EN DASH and an emoji.
TEST_F(CrawlSampleSite, Utf8OutputKeepsTheCharactersCodePage932Lacks) {
  // The same target is crawled twice into two files in one folder, reusing the page file path one
  // run after the other, so the rows line up index by index.
  const std::string key = MultiPageKeyWithRepeat();
  const auto runWith = [this, &key](TOutputEncoding encoding, const std::string& csvFile) {
    TRecordingHost host({"県," + key});
    TWorkerSettings settings = FastSettings(Site(), dir_.File("db/tmp.dat"));
    settings.outputEncoding = encoding;
    EXPECT_TRUE(RunWorker(host, settings, dir_.File(csvFile)).ended);
  };
  runWith(TOutputEncoding::Utf8Bom, "utf8.csv");
  runWith(TOutputEncoding::Cp932, "cp932.csv");
  bool wellFormed = false;
  const auto utf8 = ReadUtf8BomCsvFile(dir_.File("utf8.csv"), wellFormed);
  EXPECT_TRUE(wellFormed);
  const auto cp932 = ReadCsvFile(dir_.File("cp932.csv"), wellFormed);
  EXPECT_TRUE(wellFormed);
  // Equal row counts let rows be compared by index.
  ASSERT_EQ(utf8.size(), cp932.size());
  ASSERT_GT(utf8.size(), 1u);
  // After decoding, both headers are identical.
  EXPECT_EQ(utf8[0], cp932[0]);
  bool sawAstralName = false;
  for (std::size_t row = 1; row < utf8.size(); ++row) {
    SCOPED_TRACE(utf8[row][FacilityField::Id]);
    ASSERT_EQ(utf8[row].size(), FacilityFieldCount);
    EXPECT_TRUE(utf8[row][FacilityField::Other].ends_with(" 星空観察会（20–22時）🌌"));
    // Each character that code page 932 lacks becomes one ?, the emoji included.
    EXPECT_TRUE(cp932[row][FacilityField::Other].ends_with(" 星空観察会（20?22時）?"));
    if (utf8[row][FacilityField::Name].find("𠮷田屋") != std::string::npos) {
      sawAstralName = true;
      EXPECT_NE(cp932[row][FacilityField::Name].find("?田屋"), std::string::npos);
    }
    // These columns must match exactly between the two files.
    for (const int field : {int{FacilityField::Id}, int{FacilityField::PostalCode}, int{FacilityField::Address}, int{FacilityField::LowestPrice}, int{FacilityField::DetailUrl}}) {
      EXPECT_EQ(utf8[row][field], cp932[row][field]) << "the same cleanup in both encodings";
    }
  }
  EXPECT_TRUE(sawAstralName);
}

// An empty target list calls only the three callbacks listed below, never StepProgress or
// ShowStatus, and ends with NothingFound.
TEST_F(CrawlSampleSite, AnEmptyTargetListLeavesTheHeaderOnly) {
  TRecordingHost host({});
  const auto records = Run(host);
  EXPECT_EQ(records.size(), 1u);
  // The file must still end with CR LF after the header.
  EXPECT_EQ(ReadFileBytes(dir_.File("out.csv")).substr(ReadFileBytes(dir_.File("out.csv")).size() - 2), "\r\n");
  EXPECT_EQ(host.endOutcome, TRunOutcome::NothingFound);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"BuildTargets", "InitProgress", "EndNotify"}));
}

}  // namespace
}  // namespace stf::test
