// The bar's position, the time-left estimate and its words, and the run
// summary with its list of skipped facilities.
#include <gtest/gtest.h>

#include <filesystem>

#include "crawl/run_progress.h"
#include "crawl/run_summary.h"
#include "tests/crawl/crawl_test_support.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

TEST(RunProgress, TheBarFillsOneTargetPerUnitFacilityByFacility) {
  struct Case {
    int targetNumber, done, total, value;
  };
  const Case cases[] = {
      {1, 0, 0, 0},             // the first target begins
      {3, 0, 0, 2000},          // the third begins: two are full
      {3, 1, 4, 2250},          // its first facility of four
      {3, 4, 4, 3000},          // its last
      {2, 1, 3, 1333},          // rounded down, never past the target
      {2, 0, 0, 1000},          // a target without facilities stays at its start
      {1, 7, 5, 1000},          // more begun than the site's total: the target is full
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressValue(c.targetNumber, c.done, c.total), c.value) << c.targetNumber << " " << c.done << "/" << c.total;
  }
}

TEST(RunProgress, RequestsLeftCountFacilityPagesScriptsAndResultPages) {
  // 31 facilities of the current target, 20 of them on pages still to come
  // (30 a page: one page), then two targets of 45 on average (two pages each).
  const TWorkLeft work{31, 20, 30, 2, 45.0};
  EXPECT_EQ(RequestsLeft(work), (31 + 90) * RequestsPerFacility + 1 + 2 * 2);
  EXPECT_EQ(RequestsLeft(TWorkLeft{1, 0, 30, 0, 10.0}), RequestsPerFacility) << "the last facility of the last target";
  // Paced per host, the scripts go to the static host while the search host
  // takes the facility pages and result pages.
  EXPECT_EQ(BusiestHostRequestsLeft(work), 31 + 90 + 1 + 2 * 2);
  EXPECT_EQ(TimeLeft(100, 300ms, 200ms), 50s);
  EXPECT_EQ(TimeLeft(0, 300ms, 200ms), 0s);
}

TEST(RunProgress, TimeLeftInWords) {
  const std::pair<long long, std::string> cases[] = {
      {-1, ""},
      {0, "（残り 1 分未満）"},
      {59, "（残り 1 分未満）"},
      {60, "（残り約 1 分）"},
      {12 * 60 + 20, "（残り約 12 分）"},
      {12 * 60 + 40, "（残り約 13 分）"},
      {3 * 3600 + 5 * 60, "（残り約 3 時間 5 分）"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeLeftText(seconds), text) << seconds;
}

TEST(RunSummary, LinesNameTheCountsTheLogAndTheDuration) {
  TRunSummary summary;
  summary.rowsWritten = 120;
  summary.skippedFacilities = {{"https://a/h/1/1_std.html", {}}, {"https://a/h/2/2_std.html", {}}};
  summary.cutResultPages = {{"https://a/ds/yado/t/p2", {}}};
  summary.skippedLogName = "/tmp/x/東京都.csv.skipped.txt";
  summary.pagesFetched = 245;
  summary.duration = 3723s;
  EXPECT_EQ(RunSummaryText(summary),
            "書き込んだ施設: 120件\n"
            "取得に失敗して飛ばした施設: 2件（一覧: 東京都.csv.skipped.txt）\n"
            "取得に失敗した検索結果ページ: 1ページ\n"
            "取得したページ: 245ページ\n"
            "所要時間: 1時間02分03秒");
  const std::pair<std::chrono::seconds, std::string> durations[] = {{0s, "0秒"}, {12s, "12秒"}, {125s, "2分05秒"}};
  for (const auto& [duration, text] : durations) EXPECT_EQ(DurationText(duration), text);
}

TEST(RunSummary, TheSkippedLogIsWrittenOnlyWhenAPageWasMissed) {
  TTempDir dir;
  const std::string csv = dir.File("out.csv");
  TRunSummary summary;
  summary.skippedFacilities = {{"https://a/h/1/1_std.html", {TMissKind::HttpStatus, "HTTP 503"}}};
  summary.cutResultPages = {{"https://a/ds/yado/t/p2", {TMissKind::Connection, "通信エラー"}}};
  ASSERT_TRUE(WriteSkippedLog(csv, summary));
  EXPECT_EQ(summary.skippedLogName, csv + ".skipped.txt");
  EXPECT_EQ(ReadFileBytes(summary.skippedLogName),
            "検索結果ページ\thttps://a/ds/yado/t/p2\t通信エラー\n施設\thttps://a/h/1/1_std.html\tHTTP 503\n");

  TRunSummary clean;
  ASSERT_TRUE(WriteSkippedLog(csv, clean));
  EXPECT_TRUE(clean.skippedLogName.empty());
  EXPECT_FALSE(std::filesystem::exists(csv + ".skipped.txt")) << "an earlier run's list does not outlive a clean run";
  EXPECT_EQ(RunSummaryText(clean).find("一覧"), std::string::npos);
}

}  // namespace
}  // namespace stf::test
