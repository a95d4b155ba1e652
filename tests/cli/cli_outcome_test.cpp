// How stayfetch-cli tells a run's outcome against the sample site when part
// of the site fails: the exit status, the lines on standard error, the
// skipped list and the journal beside the file, and a resume that fetches
// what was missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "crawl/run_journal.h"
#include "crawl/run_summary.h"
#include "crawl/worker.h"
#include "tests/crawl/crawl_test_support.h"
#include "tests/support/child_process.h"
#include "tools/sample_site/sample_site.h"
#include "tools/sample_site/site_pages.h"

namespace stf::test {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The first sample listing whose total lies in [low, high].
std::string KeyWithTotal(int low, int high, const std::string& stem = "outcome") {
  for (int n = 0;; ++n) {
    const std::string key = stem + std::to_string(n);
    const int total = sample::ListingOf(key + "/p").total;
    if (total >= low && total <= high) return key;
  }
}

class CliOutcomeTest : public ::testing::Test {
 protected:
  // Serves the sample site with `faults`, on the given ports (0: any).
  void StartSite(sample::TSiteFaults faults, int httpsPort = 0, int httpPort = 0, int staticPort = 0) {
    site_.reset();
    site_ = std::make_unique<sample::TSampleSite>("stayfetch.test", std::move(faults));
    ASSERT_TRUE(site_->Start(httpsPort, httpPort, staticPort));
    ASSERT_TRUE(site_->Certificate().WriteCertPem(dir_.File("ca.pem")));
    std::ofstream(dir_.File("db/stf.ini"), std::ios::binary) << site_->SiteSection(dir_.File("ca.pem"));
  }

  TChildRun Cli(std::vector<std::string> args) {
    const std::vector<std::string> fixed = {STAYFETCH_CLI, "--ini", dir_.File("db/stf.ini"), "--db",
                                            dir_.File("db/stf_data.db")};
    args.insert(args.begin(), fixed.begin(), fixed.end());
    return RunChild(std::move(args), dir_.File("stderr.txt"), {}, std::chrono::seconds(90));
  }

  std::string ResultUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(site_->HttpsPort()) + "/ds/yado/" + path;
  }

  TTempDir dir_;
  std::unique_ptr<sample::TSampleSite> site_;
};

TEST_F(CliOutcomeTest, WhatASiteFailsToGiveMakesTheRunIncompleteWithItsReason) {
  const std::string small = KeyWithTotal(3, 4);
  const std::string other = KeyWithTotal(3, 4, "other");
  const std::string twoPages = KeyWithTotal(12, 13);
  const int twoPagesTotal = sample::ListingOf(twoPages + "/p").total;
  struct TCase {
    const char* what;
    sample::TSiteFaults faults;
    std::vector<std::string> targets;
    int exitCode;
    std::vector<std::string> said;    // on standard error
    std::string skippedList;          // "" = none; "<page>" stands for the result page's address
                                      // ("<host>", here and in `said`, for the site's host and port)
    std::string skippedPath;
  };
  const std::vector<TCase> cases = {
      {"a target whose only result page answers 503", {.unavailableResultPaths = {other + "/p1"}},
       {"良," + small, "欠," + other}, 6,
       {"一部の施設を取得できませんでした。", "・欠: 検索結果の1ページ目から先を読めませんでした (<host>: HTTP 503)",
        "--resume を付けて同じ指定で実行すると", "取得に失敗した検索結果ページ: 1ページ"},
       "検索結果ページ\t<page>\t<host>: HTTP 503\n", other + "/p1"},
      {"a second result page that answers 503", {.unavailableResultPaths = {twoPages + "/p2"}},
       {"二頁," + twoPages}, 6,
       {"・二頁: 検索結果の2ページ目から先を読めませんでした (<host>: HTTP 503)", "書き込んだ施設: 10件"},
       "検索結果ページ\t<page>\t<host>: HTTP 503\n", twoPages + "/p2"},
      {"a site that ignores the page number", {.ignoredPageNumbers = true}, {"二頁," + twoPages}, 6,
       {"・二頁: 件数が一覧の総数に足りません (10/" + std::to_string(twoPagesTotal) + ")"}, "", ""},
      {"entry headings renamed", {.renamedEntryHeadings = true}, {"良," + small}, 5,
       {"サイトのページ構成が変わった可能性があります"}, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartSite(c.faults);
    const std::string out = dir_.File("out.csv");
    std::vector<std::string> args = {"-o", out};
    args.insert(args.end(), c.targets.begin(), c.targets.end());
    const TChildRun run = Cli(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errorOutput;
    const std::string host = "127.0.0.1:" + std::to_string(site_->HttpsPort());
    const auto withHost = [&host](std::string text) {
      if (const std::size_t at = text.find("<host>"); at != std::string::npos) text.replace(at, 6, host);
      return text;
    };
    for (const std::string& line : c.said) {
      EXPECT_TRUE(Has(run.errorOutput, withHost(line))) << line << "\n" << run.errorOutput;
    }
    for (const char* never : {"取得が完了しました", "該当する施設がありませんでした"}) {
      EXPECT_FALSE(Has(run.errorOutput, never)) << run.errorOutput;
    }
    EXPECT_TRUE(std::filesystem::exists(JournalFileName(out))) << "the journal stays while something is missing";
    if (c.skippedList.empty()) {
      EXPECT_FALSE(std::filesystem::exists(SkippedLogName(out)));
    } else {
      std::string expected = withHost(c.skippedList);
      expected.replace(expected.find("<page>"), 6, ResultUrl(c.skippedPath));
      EXPECT_EQ(ReadFileBytes(SkippedLogName(out)), expected);
    }
    std::filesystem::remove(out);
    std::filesystem::remove(JournalFileName(out));
  }
}

// The same file run again with --resume fetches what the first run missed;
// while the site still fails it stays incomplete, and once the missing page
// comes the file ends with the bytes of a run that never failed, the journal
// and the skipped list go, and the summary counts the whole file.
TEST_F(CliOutcomeTest, AResumeThatFetchesWhatWasMissingCompletesTheRun) {
  const std::string twoPages = KeyWithTotal(11, 13);
  const int total = sample::ListingOf(twoPages + "/p").total;
  StartSite({});
  const int httpsPort = site_->HttpsPort();
  const int httpPort = site_->HttpPort();
  const int staticPort = site_->StaticPort();
  const std::string whole = dir_.File("whole.csv");
  ASSERT_EQ(Cli({"-o", whole, "二頁," + twoPages}).exitCode, 0);

  StartSite({.unavailableResultPaths = {twoPages + "/p2"}}, httpsPort, httpPort, staticPort);
  const std::string out = dir_.File("out.csv");
  EXPECT_EQ(Cli({"-o", out, "二頁," + twoPages}).exitCode, 6);
  const TChildRun still = Cli({"--resume", "-o", out, "二頁," + twoPages});
  EXPECT_EQ(still.exitCode, 6) << "still missing, not an unreachable site: " << still.errorOutput;
  EXPECT_TRUE(std::filesystem::exists(JournalFileName(out)));

  StartSite({}, httpsPort, httpPort, staticPort);
  const TChildRun resumed = Cli({"--resume", "-o", out, "二頁," + twoPages});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.errorOutput;
  EXPECT_TRUE(Has(resumed.errorOutput, "取得が完了しました")) << resumed.errorOutput;
  EXPECT_TRUE(Has(resumed.errorOutput, "書き込んだ施設: " + std::to_string(total) + "件")) << resumed.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(JournalFileName(out)));
  EXPECT_FALSE(std::filesystem::exists(SkippedLogName(out)));
  EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(whole));
}

}  // namespace
}  // namespace stf::test
