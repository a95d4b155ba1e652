// stayfetch-cli as a user runs it: exit status and messages for a completed
// run, nothing found, an unreachable site, bad usage and Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "areadb/area_db.h"
#include "tests/crawl/crawl_test_support.h"
#include "tests/crawl/fault_site.h"
#include "tests/support/child_process.h"
#include "tools/sample_site/sample_site.h"
#include "tools/sample_site/site_pages.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

// The fault site answers for the search, main and static hosts alike. Each test serves the paths
// it needs, then calls Start.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Cert().WriteCertPem(dir_.File("ca.pem")));
    WriteIni(site_.Host());
  }

  // Rewrites the whole settings file on each call. Pointing `host` at a closed port is how tests
  // make the site unreachable.
  void WriteIni(const std::string& host) {
    std::ofstream(dir_.File("db/stf.ini"), std::ios::binary)
        << "[Config]\nSelArea=1\n\n[Site]\nSearchHost=" << host << "\nMainHost=" << host << "\nStaticHost=" << host
        << "\nDomain=fault.test\nCaFile=" << dir_.File("ca.pem") << "\n";
  }

  // Runs the program with the test's settings (and its own private page
  // file); `duringRun` gets its process id while it runs. `errorName` names
  // the file standard error goes to, for runs side by side.
  TChildRun Cli(std::vector<std::string> args, const std::function<void(pid_t)>& duringRun = {},
                const std::string& errorName = "stderr.txt", const std::vector<std::string>& launcher = {}) {
    // `launcher` runs in front of the program, as prlimit does below. The program and its fixed
    // settings follow it, and the test's arguments come last.
    std::vector<std::string> fixed = launcher;
    for (const std::string& arg : {std::string(STAYFETCH_CLI), std::string("--ini"), dir_.File("db/stf.ini"),
                                   std::string("--db"), dir_.File("db/stf_data.db")}) {
      fixed.push_back(arg);
    }
    args.insert(args.begin(), fixed.begin(), fixed.end());
    return RunChild(std::move(args), dir_.File(errorName), duringRun, std::chrono::seconds(60));
  }

  std::size_t RowsIn(const std::string& file) const {
    bool wellFormed = false;
    const auto records = ReadCsvFile(file, wellFormed);
    EXPECT_TRUE(wellFormed);
    // The first record is the header, so a file with only a header counts 0 rows, and an empty
    // record list counts 0 as well. Every file checked must parse as well-formed CSV.
    return records.empty() ? 0 : records.size() - 1;
  }

  TTempDir dir_;
  TFaultSite site_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CliTest, ExitStatusTellsCompletedNothingFoundAndUnreachableApart) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 1, {"10001"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("宿"));
  // The page carries only a total of 0, so this target finds nothing and the run ends with status
  // 1.
  site_.Serve("/ds/yado/none/p1", "<span class=\"pagination__info-text--total\">0件中</span>\n");
  site_.Start();

  const TChildRun completed = Cli({"-o", dir_.File("out.csv"), "テスト,t"});
  EXPECT_EQ(completed.exitCode, 0) << completed.errorOutput;
  EXPECT_TRUE(Has(completed.errorOutput, "テスト 施設情報 : 1件/1件 取得中...")) << completed.errorOutput;
  EXPECT_TRUE(Has(completed.errorOutput, "取得が完了しました"));
  EXPECT_EQ(RowsIn(dir_.File("out.csv")), 1u);

  const TChildRun nothing = Cli({"-o", dir_.File("none.csv"), "無し,none"});
  EXPECT_EQ(nothing.exitCode, 1);
  EXPECT_TRUE(Has(nothing.errorOutput, "該当する施設がありませんでした")) << nothing.errorOutput;

  // ClosedPort gives a port with no listener, so every connection fails and the run ends with
  // status 3.
  WriteIni("127.0.0.1:" + std::to_string(ClosedPort()));
  const TChildRun down = Cli({"-o", dir_.File("down.csv"), "テスト,t"});
  EXPECT_EQ(down.exitCode, 3);
  EXPECT_TRUE(Has(down.errorOutput, "サイトへのアクセスができませんでした")) << down.errorOutput;
}

// Standard error that is no terminal gets one plain line per facility.
TEST_F(CliTest, ProgressLinesCarryTheTimeLeftAndASummaryEndsTheRun) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 3, {"10001", "10002", "10003"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("一"));
  // Facility 10002 answers 503 while the other two load, so the run ends incomplete with status 6
  // and two rows written.
  site_.Serve("/h/10002/10002_std.html", "<html><body>Service Unavailable</body></html>\n", 503);
  site_.Serve("/h/10003/10003_std.html", FacilityPage("三"));
  site_.Start();

  const std::string out = dir_.File("out.csv");
  const TChildRun run = Cli({"-o", out, "テスト,t"});
  EXPECT_EQ(run.exitCode, 6) << "a facility is missing" << run.errorOutput;
  for (const char* line : {"[1/1] テスト 施設情報 : 1件/3件 取得中...（残り", "[1/1] テスト 施設情報 : 3件/3件 取得中...（残り"}) {
    EXPECT_TRUE(Has(run.errorOutput, line)) << run.errorOutput;
  }
  EXPECT_FALSE(Has(run.errorOutput, "\r")) << "no terminal, no line rewriting";
  // The skipped list is named after the output file plus ".skipped.txt", and the summary gives it
  // by that name.
  const std::string summary =
      "stayfetch-cli: 一部の施設を取得できませんでした。\n・テスト: 施設 1件を取得できませんでした\n"
      "--resume を付けて同じ指定で実行すると、取得できなかった分だけを取得します。\n"
      "書き込んだ施設: 2件\n取得に失敗して飛ばした施設: 1件（一覧: out.csv.skipped.txt）\n"
      "取得に失敗した検索結果ページ: 0ページ\n取得したページ: 3ページ\n所要時間: ";
  EXPECT_TRUE(Has(run.errorOutput, summary)) << run.errorOutput;
  EXPECT_FALSE(Has(run.errorOutput, "取得が完了しました")) << run.errorOutput;
  const std::string log = ReadFileBytes(out + ".skipped.txt");
  // Each skipped item is one line: its kind, a tab, its address, a tab, then the host and HTTP
  // status. One failed facility gives exactly one line.
  EXPECT_TRUE(log.starts_with("施設\thttps://")) << log;
  EXPECT_TRUE(log.ends_with("/h/10002/10002_std.html\t" + site_.Host() + ": HTTP 503\n")) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST_F(CliTest, BadUsageAndBadSetupAreRefusedBeforeAnyFetch) {
  site_.Start();
  const std::string out = dir_.File("out.csv");
  // The cases are: no arguments, no target, a target with no comma, an unknown option, a key with
  // a slash and .html, an unknown prefecture, -o and --encoding with no value, an unsupported
  // encoding, and an unknown pacing. Each must end with status 2.
  const std::vector<std::vector<std::string>> badUsage = {
      {},
      {"-o", out},
      {"-o", out, "北海道"},
      {"--bogus", "-o", out, "a,b"},
      {"-o", out, "A,a", "B,a/b.html"},
      {"-o", out, "--pref", "ムー県"},
      {"-o"},
      {"-o", out, "--encoding", "utf-16", "A,a"},
      {"-o", out, "--encoding"},
      {"-o", out, "--pacing", "fast", "A,a"},
  };
  for (const auto& args : badUsage) {
    const TChildRun run = Cli(args);
    EXPECT_EQ(run.exitCode, 2) << run.errorOutput;
    // One line naming the problem, then the way to the help.
    ASSERT_TRUE(run.errorOutput.starts_with("stayfetch-cli: ")) << run.errorOutput;
    EXPECT_EQ(std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n'), 2) << run.errorOutput;
    EXPECT_TRUE(run.errorOutput.ends_with("\n詳しくは stayfetch-cli --help\n")) << run.errorOutput;
  }
  // The settings file lacks MainHost. That is a setup failure, status 4, and the message names the
  // missing key.
  std::ofstream(dir_.File("db/stf.ini"), std::ios::binary) << "[Site]\nSearchHost=a\n";
  const TChildRun noSettings = Cli({"-o", out, "A,a"});
  EXPECT_EQ(noSettings.exitCode, 4);
  EXPECT_TRUE(Has(noSettings.errorOutput, "MainHost")) << noSettings.errorOutput;
  WriteIni(site_.Host());
  // A page file in a folder that does not exist is also status 4.
  const TChildRun noPageFolder = Cli({"-o", out, "--page-file", dir_.File("missing/tmp.dat"), "A,a"});
  EXPECT_EQ(noPageFolder.exitCode, 4);
  EXPECT_TRUE(Has(noPageFolder.errorOutput, "作業ファイル")) << noPageFolder.errorOutput;
  EXPECT_EQ(site_.AllRequests(), 0);
}

TEST_F(CliTest, NamesFromTheAreaDatabaseBecomeTargets) {
  {
    TAreaDb db(dir_.File("db/stf_data.db"));
    std::ifstream schema(std::string(STF_SOURCE_DIR) + "/db/schema.sql");
    const std::string schemaText{std::istreambuf_iterator<char>(schema), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(db.ExecuteScript(schemaText + "\nINSERT INTO T00_AREA (AreaID, AreaName, AreaAlpha) VALUES (1, '北海道', 't');"))
        << db.LastError();
    ASSERT_TRUE(db.InsertDetailArea(1, "札幌", "sapporo.html"));
  }
  site_.Serve("/ds/yado/t/sapporo-p1", ResultPage(site_.Host(), 1, {"10001"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("宿"));
  site_.Start();
  const TChildRun detail = Cli({"-o", dir_.File("out.csv"), "--area", "北海道", "札幌"});
  EXPECT_EQ(detail.exitCode, 0) << detail.errorOutput;
  // A detail-area target shows as "prefecture - area" in the progress line.
  EXPECT_TRUE(Has(detail.errorOutput, "北海道 - 札幌 施設情報 : 1件/1件")) << detail.errorOutput;
  const TChildRun unknown = Cli({"-o", dir_.File("out.csv"), "--area", "北海道", "函館"});
  EXPECT_EQ(unknown.exitCode, 2) << unknown.errorOutput;
}

TEST_F(CliTest, CtrlCStopsTheRunAndKeepsTheRowsWritten) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 2, {"10001", "10002"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("一"));
  // The chunked provider watches `closing` so the site can shut down while this page is still held
  // open.
  std::atomic<bool>& closing = site_.closing;
  std::atomic<bool> slowPageBegun{false};
  site_.Server().Get("/h/10002/10002_std.html", [&](const httplib::Request&, httplib::Response& response) {
    slowPageBegun = true;
    // The provider never sends content. It holds facility 10002 in flight for up to 400 × 50 ms =
    // 20 s, or until the site closes or the client stops reading.
    response.set_chunked_content_provider("text/html", [&closing](size_t, httplib::DataSink& sink) {
      for (int tick = 0; tick < 400 && !closing && sink.is_writable(); ++tick) std::this_thread::sleep_for(50ms);
      sink.done();
      return true;
    });
  });
  site_.Start();
  const std::string out = dir_.File("out.csv");
  const TChildRun run = Cli({"-o", out, "テスト,t"}, [&](pid_t pid) {
    // Waits up to 200 × 20 ms = 4 s for the slow request to begin, then 100 ms more, so SIGINT
    // arrives mid-fetch.
    for (int tries = 0; tries < 200 && !slowPageBegun; ++tries) {
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(100ms);
    kill(pid, SIGINT);
  });
  EXPECT_TRUE(slowPageBegun);
  // Status 130 is 128 plus SIGINT's number, 2.
  EXPECT_EQ(run.exitCode, 130) << run.errorOutput;
  EXPECT_TRUE(Has(run.errorOutput, "中断しました")) << run.errorOutput;
  // Only facility 10001's row is written; the interrupted facility adds none.
  EXPECT_EQ(RowsIn(out), 1u);
  // The summary ends with where the files are, the journal included.
  EXPECT_TRUE(Has(run.errorOutput, "書き込んだ施設: 1件\n")) << run.errorOutput;
  EXPECT_TRUE(run.errorOutput.ends_with("\n保存先: " + out + "\n続きの記録: " + out +
                                        ".stayfetch-run（同じファイルに取得すると続きから取得できます）\n"))
      << run.errorOutput;
}

}  // namespace
}  // namespace stf::test

namespace stf::test {
namespace {

TEST_F(CliTest, AnOutputFileThatCannotBeWrittenEndsTheRunWithoutSuccess) {
  const int facilities = 6;
  std::vector<std::string> ids;
  for (int k = 1; k <= facilities; ++k) ids.push_back(std::to_string(10000 + k));
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), facilities, ids));
  // Rows of about 800 bytes: the file-size limit below takes the header and
  // two of them.
  std::string longText;
  // 300 characters of "あ" are repeated on each of the six facility pages.
  for (int k = 0; k < 300; ++k) longText += "あ";
  for (const std::string& id : ids) site_.Serve("/h/" + id + "/" + id + "_std.html", FacilityPage(longText));
  site_.Start();

  // A device is no output file: refused before anything is fetched (a full
  // disk under a regular file is the file-size limit below).
  const TChildRun full = Cli({"-o", "/dev/full", "テスト,t"});
  EXPECT_EQ(full.exitCode, 4) << full.errorOutput;
  EXPECT_TRUE(Has(full.errorOutput, "出力先 /dev/full は通常のファイルではありません")) << full.errorOutput;
  EXPECT_FALSE(Has(full.errorOutput, "取得が完了しました"));
  EXPECT_EQ(site_.AllRequests(), 0) << "nothing is fetched";

  const std::string out = dir_.File("limited.csv");
  // prlimit caps any file the program writes at 2000 bytes. With the header and rows of about 800
  // bytes, the third row cannot fit.
  const TChildRun limited = Cli({"-o", out, "テスト,t"}, {}, "stderr.txt", {"/usr/bin/prlimit", "--fsize=2000", "--"});
  EXPECT_EQ(limited.exitCode, 4) << limited.errorOutput;
  EXPECT_TRUE(Has(limited.errorOutput, "書き込めませんでした")) << limited.errorOutput;
  EXPECT_FALSE(Has(limited.errorOutput, "取得が完了しました"));
  const std::size_t rows = RowsIn(out);
  EXPECT_GE(rows, 1u);
  EXPECT_LT(rows, 3u) << "only whole rows stay in the file";
  // Facility 10006 is never requested, so the run stops at the failed write instead of fetching
  // on.
  EXPECT_EQ(site_.Requests("/h/10006/10006_std.html"), 0) << "the run ends at the failed write";
}

TEST_F(CliTest, ALayoutThatNoLongerFitsIsSaidWithExitStatusFive) {
  std::string page = ResultPage(site_.Host(), 1, {"10001"});
  // Erases from the first "<span" through the end of its "</span>\n" (8 bytes). This removes the
  // span that carries the total, as on the zero-total page above, so the page no longer matches
  // the expected layout.
  page.erase(page.find("<span"), page.find("</span>\n") + 8 - page.find("<span"));
  site_.Serve("/ds/yado/t/p1", page);
  site_.Start();
  const TChildRun run = Cli({"-o", dir_.File("out.csv"), "テスト,t"});
  EXPECT_EQ(run.exitCode, 5) << run.errorOutput;
  EXPECT_TRUE(Has(run.errorOutput, "サイトのページ構成が変わった可能性があります")) << run.errorOutput;
  EXPECT_FALSE(Has(run.errorOutput, "取得が完了しました"));
}

// Listings of the sample site small enough for runs at the real pace.
std::vector<std::string> SmallListingKeys(std::size_t count) {
  std::vector<std::string> keys;
  // Keys small0, small1 and so on are tried in order, and those whose listing total is at most 4
  // are kept until `count` are found. The loop runs until enough keys qualify.
  for (int n = 0; keys.size() < count; ++n) {
    const std::string key = "small" + std::to_string(n);
    if (sample::ListingOf(key + "/p").total <= 4) keys.push_back(key);
  }
  return keys;
}

TEST_F(CliTest, TwoRunsStartedTogetherWriteWhatEachWritesAlone) {
  sample::TSampleSite sampleSite;
  ASSERT_TRUE(sampleSite.Start(0, 0));
  ASSERT_TRUE(sampleSite.Certificate().WriteCertPem(dir_.File("sample-ca.pem")));
  std::ofstream(dir_.File("db/stf.ini"), std::ios::binary) << sampleSite.SiteSection(dir_.File("sample-ca.pem"));
  const std::vector<std::string> keys = SmallListingKeys(2);

  const auto rowsOf = [this](const std::string& file) {
    bool wellFormed = false;
    const auto records = ReadCsvFile(file, wellFormed);
    EXPECT_TRUE(wellFormed);
    return records;
  };
  std::vector<std::vector<std::vector<std::string>>> alone;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::string out = dir_.File("alone" + std::to_string(k) + ".csv");
    ASSERT_EQ(Cli({"-o", out, "対象," + keys[k]}).exitCode, 0);
    alone.push_back(rowsOf(out));
  }
  // The two listings must differ, or rows crossing between the concurrent runs could not be
  // detected.
  ASSERT_NE(alone[0], alone[1]);

  TChildRun second;
  // Each concurrent run writes standard error to its own file. `second` is read only after join.
  std::thread other([&] { second = Cli({"-o", dir_.File("together1.csv"), "対象," + keys[1]}, {}, "stderr1.txt"); });
  const TChildRun first = Cli({"-o", dir_.File("together0.csv"), "対象," + keys[0]}, {}, "stderr0.txt");
  other.join();
  EXPECT_EQ(first.exitCode, 0) << first.errorOutput;
  EXPECT_EQ(second.exitCode, 0) << second.errorOutput;
  EXPECT_EQ(rowsOf(dir_.File("together0.csv")), alone[0]);
  EXPECT_EQ(rowsOf(dir_.File("together1.csv")), alone[1]);
}

}  // namespace
}  // namespace stf::test

namespace stf::test {
namespace {

// A second run on a file another run is writing ends at once, names the
// file and touches nothing: neither the first run's rows nor its journal.
TEST_F(CliTest, ASecondRunOnTheSameFileEndsAtOnceAndTouchesNothing) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 2, {"10001", "10002"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("一"));
  std::atomic<bool> release{false};
  std::atomic<bool> slowPageBegun{false};
  site_.Server().Get("/h/10002/10002_std.html", [&](const httplib::Request&, httplib::Response& response) {
    slowPageBegun = true;
    // The handler blocks for up to 400 × 25 ms = 10 s, until `release` or site shutdown. This
    // keeps the first run mid-fetch while it holds the output file.
    for (int tick = 0; tick < 400 && !release && !site_.closing; ++tick) std::this_thread::sleep_for(25ms);
    response.set_content(FacilityPage("二"), "text/html; charset=UTF-8");
  });
  site_.Start();
  const std::string out = dir_.File("out.csv");
  TChildRun first;
  std::thread firstRun([&] { first = Cli({"-o", out, "テスト,t"}, {}, "stderr-first.txt"); });
  for (int tries = 0; tries < 500 && !slowPageBegun; ++tries) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(slowPageBegun);
  // Snapshots taken while the first run is held, to compare after the second run is refused.
  const std::string journal = ReadFileBytes(out + ".stayfetch-run");
  const std::string rows = ReadFileBytes(out);

  const TChildRun second = Cli({"-o", out, "テスト,t"}, {}, "stderr-second.txt");
  EXPECT_EQ(second.exitCode, 4) << second.errorOutput;
  EXPECT_TRUE(Has(second.errorOutput, out + " には別の取得が書き込んでいます")) << second.errorOutput;
  EXPECT_EQ(ReadFileBytes(out + ".stayfetch-run"), journal);
  EXPECT_EQ(ReadFileBytes(out), rows);
  // The result page was requested once, by the first run alone.
  EXPECT_EQ(site_.Requests("/ds/yado/t/p1"), 1) << "the second run fetched nothing";

  release = true;
  firstRun.join();
  EXPECT_EQ(first.exitCode, 0) << first.errorOutput;
  EXPECT_EQ(RowsIn(out), 2u);
  EXPECT_FALSE(std::filesystem::exists(out + ".stayfetch-run"));
  EXPECT_FALSE(std::filesystem::exists(out + ".lock")) << "the lock goes with its run";
  EXPECT_EQ(Cli({"-o", out, "テスト,t"}).exitCode, 0) << "the file is free again";
}

// The settings file, the area database (also through a link) and a journal
// are never taken for an output file.
TEST_F(CliTest, AnOutputThatIsOneOfTheProgramsFilesIsRefusedBeforeAnythingIsOpened) {
  site_.Start();
  {
    std::ofstream db(dir_.File("db/stf_data.db"), std::ios::binary);
    // The database file holds a short known text, so it can be compared byte for byte afterwards.
    db << "SQLite format 3";
  }
  // The link and the "db/../db" spelling below both reach the database file, so the refusal has to
  // hold for the file itself, whatever path names it.
  std::filesystem::create_symlink(dir_.File("db/stf_data.db"), dir_.File("link.csv"));
  const std::string settings = ReadFileBytes(dir_.File("db/stf.ini"));
  const struct {
    std::string output;
    std::string reason;
  } cases[] = {
      {dir_.File("db/stf.ini"), "は設定ファイルと同じファイルです"},
      {dir_.File("db/../db/stf_data.db"), "はエリアデータベースと同じファイルです"},
      {dir_.File("link.csv"), "はエリアデータベースと同じファイルです"},
      {dir_.File("other.csv.stayfetch-run"), "は取得の記録ファイルです"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const TChildRun run = Cli({"-o", c.output, "テスト,t"});
    EXPECT_EQ(run.exitCode, 4) << run.errorOutput;
    EXPECT_TRUE(Has(run.errorOutput, c.reason)) << run.errorOutput;
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("db/stf.ini")), settings);
  EXPECT_EQ(ReadFileBytes(dir_.File("db/stf_data.db")), "SQLite format 3");
  // A journal-named output is refused without being created.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("other.csv.stayfetch-run")));
  EXPECT_EQ(site_.AllRequests(), 0);
}

// Yesterday's complete file survives a run against a site that is down
// today; the first row of a run that can fetch replaces it.
TEST_F(CliTest, ARunThatWritesNoRowLeavesTheEarlierFileAsItWas) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 1, {"10001"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("宿"));
  site_.Start();
  const std::string out = dir_.File("out.csv");
  ASSERT_EQ(Cli({"-o", out, "テスト,t"}).exitCode, 0);
  const std::string yesterday = ReadFileBytes(out);

  WriteIni("127.0.0.1:" + std::to_string(ClosedPort()));
  const TChildRun down = Cli({"-o", out, "テスト,t"});
  EXPECT_EQ(down.exitCode, 3) << down.errorOutput;
  EXPECT_TRUE(Has(down.errorOutput, "出力ファイルは前のまま残しています")) << down.errorOutput;
  EXPECT_EQ(ReadFileBytes(out), yesterday);
  // A run that writes no row leaves no journal, new-file or lock file beside the output.
  for (const char* beside : {".stayfetch-run", ".stayfetch-new", ".lock"}) {
    EXPECT_FALSE(std::filesystem::exists(out + beside)) << beside;
  }

  WriteIni(site_.Host());
  // The earlier file is replaced with different bytes. After a successful run against the same
  // site, the output matches the first run's bytes exactly.
  std::ofstream(out, std::ios::binary) << "old rows\r\n";
  EXPECT_EQ(Cli({"-o", out, "テスト,t"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(out), yesterday) << "the first row replaced the earlier file";
}

}  // namespace
}  // namespace stf::test
