// stayfetch-cli killed (SIGKILL) and stopped in the middle of runs, then
// continued with --resume: the journal beside the output file, what it
// accepts and what it refuses.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "crawl/run_journal.h"
#include "tests/crawl/crawl_test_support.h"
#include "tests/crawl/fault_site.h"
#include "tests/support/child_process.h"
#include "tools/sample_site/sample_site.h"
#include "tools/sample_site/site_pages.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The rows the journal beside `csvFile` vouches for.
int JournalRows(const std::string& csvFile) {
  const std::string text = ReadFileBytes(JournalFileName(csvFile));
  int rows = 0;
  for (std::size_t at = text.find("\nrow\t"); at != std::string::npos; at = text.find("\nrow\t", at + 1)) ++rows;
  return rows;
}

// "run" or "per-host", given to every run of a test as --pacing.
class TPacedCliTest : public ::testing::TestWithParam<std::string> {
 protected:
  TChildRun Cli(std::vector<std::string> args, const std::function<void(pid_t)>& duringRun = {},
                std::chrono::seconds limit = std::chrono::seconds(90)) {
    const std::vector<std::string> fixed = {STAYFETCH_CLI, "--ini", dir_.File("db/stf.ini"), "--db",
                                            dir_.File("db/stf_data.db"), "--pacing", GetParam()};
    args.insert(args.begin(), fixed.begin(), fixed.end());
    return RunChild(std::move(args), dir_.File("stderr.txt"), duringRun, limit);
  }

  TTempDir dir_;
};

std::string PacingName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param == "run" ? "Run" : "PerHost";
}

using CliResumeTest = TPacedCliTest;

// Two targets: one listing over two result pages (with a facility listed
// twice), one small listing.
std::vector<std::string> ResumeTargets() {
  std::string twoPages;
  std::string small;
  for (int n = 0; twoPages.empty() || small.empty(); ++n) {
    const std::string key = "resume" + std::to_string(n);
    const int total = sample::ListingOf(key + "/p").total;
    if (twoPages.empty() && total > sample::EntriesPerPage && total <= sample::EntriesPerPage + 3) twoPages = key;
    if (small.empty() && total >= 2 && total <= 4) small = key;
  }
  return {"二頁," + twoPages, "小," + small};
}

// Kills the run once the journal vouches for `rows` rows, `after` later.
std::function<void(pid_t)> KillAtRows(const std::string& csvFile, int rows, std::chrono::milliseconds after) {
  return [csvFile, rows, after](pid_t pid) {
    for (int tries = 0; tries < 3000 && JournalRows(csvFile) < rows; ++tries) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(after);
    kill(pid, SIGKILL);
  };
}

// The search host and the static host are servers of their own, so per-host
// pacing has a facility's script and the next facility's page in flight at
// the kills.
TEST_P(CliResumeTest, RunsKilledAtSeveralPointsEndWithTheBytesOfAnUninterruptedRun) {
  sample::TSampleSite site;
  ASSERT_TRUE(site.Start(0, 0));
  ASSERT_TRUE(site.Certificate().WriteCertPem(dir_.File("ca.pem")));
  std::ofstream(dir_.File("db/stf.ini"), std::ios::binary) << site.SiteSection(dir_.File("ca.pem"));
  const std::vector<std::string> targets = ResumeTargets();

  for (const std::string encoding : {"cp932", "utf8-bom"}) {
    SCOPED_TRACE(encoding);
    const std::string whole = dir_.File("whole-" + encoding + ".csv");
    std::vector<std::string> args = {"--encoding", encoding, "-o", whole};
    args.insert(args.end(), targets.begin(), targets.end());
    ASSERT_EQ(Cli(args).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(JournalFileName(whole))) << "a completed run removes its journal";

    const std::string out = dir_.File("killed-" + encoding + ".csv");
    args[3] = out;
    std::vector<std::string> resume = args;
    resume.insert(resume.begin(), "--resume");
    // After the first row; early in a continued run; while a facility is
    // being fetched; on the second result page or in the second target.
    EXPECT_EQ(Cli(args, KillAtRows(out, 1, 0ms)).exitCode, -1);
    EXPECT_EQ(Cli(resume, KillAtRows(out, 0, 150ms)).exitCode, -1);
    EXPECT_EQ(Cli(resume, KillAtRows(out, 4, 450ms)).exitCode, -1);
    EXPECT_EQ(Cli(resume, KillAtRows(out, sample::EntriesPerPage + 1, 0ms)).exitCode, -1);
    EXPECT_TRUE(std::filesystem::exists(JournalFileName(out))) << "a killed run keeps its journal";
    const TChildRun last = Cli(resume);
    EXPECT_EQ(last.exitCode, 0) << last.errorOutput;
    EXPECT_TRUE(Has(last.errorOutput, "前回の続きから取得します")) << last.errorOutput;
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(whole));
    EXPECT_FALSE(std::filesystem::exists(JournalFileName(out)));
  }
}

INSTANTIATE_TEST_SUITE_P(Pacing, CliResumeTest, ::testing::Values("run", "per-host"), PacingName);

class CliJournalTest : public TPacedCliTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Cert().WriteCertPem(dir_.File("ca.pem")));
    std::ofstream(dir_.File("db/stf.ini"), std::ios::binary)
        << "[Site]\nSearchHost=" << site_.Host() << "\nMainHost=" << site_.Host() << "\nStaticHost=" << site_.Host()
        << "\nDomain=fault.test\nCaFile=" << dir_.File("ca.pem") << "\n";
  }

  TChildRun Cli(std::vector<std::string> args, const std::function<void(pid_t)>& duringRun = {}) {
    return TPacedCliTest::Cli(std::move(args), duringRun, std::chrono::seconds(60));
  }

  TFaultSite site_;
};

// A run stopped with Ctrl-C on its second facility keeps its journal; every
// journal that does not fit is refused with its reason and exit status 4,
// and the one that fits continues without fetching the first facility again.
TEST_P(CliJournalTest, AJournalThatDoesNotFitIsRefusedWithItsReason) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 2, {"10001", "10002"}));
  site_.Serve("/ds/yado/u/p1", ResultPage(site_.Host(), 1, {"10001"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("一"));
  std::atomic<bool> slow{true};
  std::atomic<bool> slowPageBegun{false};
  site_.Server().Get("/h/10002/10002_std.html", [&](const httplib::Request&, httplib::Response& response) {
    slowPageBegun = true;
    if (!slow) {
      response.set_content(FacilityPage("二"), "text/html; charset=UTF-8");
      return;
    }
    response.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
      for (int tick = 0; tick < 400 && !site_.closing && sink.is_writable(); ++tick) std::this_thread::sleep_for(50ms);
      sink.done();
      return true;
    });
  });
  site_.Start();
  const std::string out = dir_.File("out.csv");
  const TChildRun stopped = Cli({"-o", out, "テスト,t"}, [&](pid_t pid) {
    for (int tries = 0; tries < 500 && !slowPageBegun; ++tries) std::this_thread::sleep_for(20ms);
    kill(pid, SIGINT);
  });
  ASSERT_EQ(stopped.exitCode, 130) << stopped.errorOutput;
  EXPECT_TRUE(Has(stopped.errorOutput, "--resume")) << stopped.errorOutput;
  ASSERT_TRUE(std::filesystem::exists(JournalFileName(out))) << "a stopped run keeps its journal";
  slow = false;

  const std::string csv = ReadFileBytes(out);
  struct TCase {
    std::vector<std::string> args;
    std::string edited;  // the CSV's bytes for the case ("" keeps them)
    std::string reason;
  };
  const std::vector<TCase> refused = {
      {{"-o", out, "--resume", "ほか,u"}, "", "別の取得対象"},
      {{"-o", out, "--resume", "--encoding", "utf8-bom", "テスト,t"}, "", "別の文字コード"},
      {{"-o", out, "--resume", "テスト,t"}, csv.substr(0, csv.size() - 3), "変更されています"},
      {{"-o", out, "--resume", "テスト,t"}, std::string(csv).replace(csv.size() - 8, 1, "X"), "変更されています"},
      {{"-o", dir_.File("other.csv"), "--resume", "テスト,t"}, "", "記録がありません"},
      {{"--ini", dir_.File("db/other-site.ini"), "-o", out, "--resume", "テスト,t"}, "", "別のサイト"},
  };
  std::ofstream(dir_.File("db/other-site.ini"), std::ios::binary)
      << "[Site]\nSearchHost=" << site_.Host() << "\nMainHost=" << site_.Host() << "\nStaticHost=" << site_.Host()
      << "\nDomain=other.test\nCaFile=" << dir_.File("ca.pem") << "\n";
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.reason);
    if (!c.edited.empty()) std::ofstream(out, std::ios::binary) << c.edited;
    const TChildRun run = Cli(c.args);
    EXPECT_EQ(run.exitCode, 4) << run.errorOutput;
    EXPECT_TRUE(Has(run.errorOutput, c.reason)) << run.errorOutput;
    std::ofstream(out, std::ios::binary) << csv;
  }
  EXPECT_EQ(site_.Requests("/h/10001/10001_std.html"), 1) << "a refused journal fetches nothing";

  // A torn last line, as a kill in the middle of a row leaves it, is dropped.
  std::ofstream(out, std::ios::binary | std::ios::app) << "\"10002\",\"半";
  const TChildRun resumed = Cli({"-o", out, "--resume", "テスト,t"});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.errorOutput;
  EXPECT_EQ(site_.Requests("/h/10001/10001_std.html"), 1) << "a complete facility is not fetched again";
  EXPECT_FALSE(std::filesystem::exists(JournalFileName(out)));
  const std::string whole = dir_.File("whole.csv");
  ASSERT_EQ(Cli({"-o", whole, "テスト,t"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(whole));

  // Without --resume an earlier journal is replaced, and said so.
  Cli({"-o", out, "テスト,t"}, [&](pid_t pid) {
    for (int tries = 0; tries < 500 && !std::filesystem::exists(JournalFileName(out)); ++tries) {
      std::this_thread::sleep_for(5ms);
    }
    kill(pid, SIGKILL);
  });
  ASSERT_TRUE(std::filesystem::exists(JournalFileName(out)));
  const TChildRun fresh = Cli({"-o", out, "テスト,t"});
  EXPECT_EQ(fresh.exitCode, 0) << fresh.errorOutput;
  EXPECT_TRUE(Has(fresh.errorOutput, "最初から取得します")) << fresh.errorOutput;
  EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(whole));
}

INSTANTIATE_TEST_SUITE_P(Pacing, CliJournalTest, ::testing::Values("run", "per-host"), PacingName);

}  // namespace
}  // namespace stf::test
