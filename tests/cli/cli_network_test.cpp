// stayfetch-cli on real networks and terminals: failures that name their
// cause (local ones with exit status 4), a host that stops answering and a
// resume once it is back, the terminal closed, standard error piped into a
// reader that goes away.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "crawl/run_journal.h"
#include "tests/crawl/crawl_test_support.h"
#include "tests/crawl/fault_site.h"
#include "tests/support/child_process.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With SIGPIPE ignored, a write into a closed pipe gives an error instead of ending the test
    // process.
    signal(SIGPIPE, SIG_IGN);
    // The fault site's certificate becomes the CA file that the ini names by default.
    ASSERT_TRUE(site_.Cert().WriteCertPem(dir_.File("ca.pem")));
    WriteIni(site_.Host());
  }

  // All three hosts name the same host. An empty caFile means the certificate written in SetUp,
  // and extra is appended as raw settings lines.
  void WriteIni(const std::string& host, const std::string& caFile = {}, const std::string& extra = {}) {
    std::ofstream(dir_.File("db/stf.ini"), std::ios::binary)
        << "[Site]\nSearchHost=" << host << "\nMainHost=" << host << "\nStaticHost=" << host
        << "\nDomain=fault.test\nCaFile=" << (caFile.empty() ? dir_.File("ca.pem") : caFile) << "\n"
        << extra;
  }

  // The launcher words go before the CLI path, so a run can go through env, prlimit or bash.
  // duringRun gets the child's pid while the child runs.
  TChildRun Cli(std::vector<std::string> args, const std::vector<std::string>& launcher = {},
                const std::function<void(pid_t)>& duringRun = {}) {
    std::vector<std::string> fixed = launcher;
    for (const std::string& arg : {std::string(STAYFETCH_CLI), std::string("--ini"), dir_.File("db/stf.ini"),
                                   std::string("--db"), dir_.File("db/stf_data.db")}) {
      fixed.push_back(arg);
    }
    args.insert(args.begin(), fixed.begin(), fixed.end());
    return RunChild(std::move(args), dir_.File("stderr.txt"), duringRun, std::chrono::seconds(60));
  }

  std::size_t RowsIn(const std::string& file) const {
    bool wellFormed = false;
    const auto records = ReadCsvFile(file, wellFormed);
    EXPECT_TRUE(wellFormed);
    // Only data rows are counted: the first record is the header, and an empty file counts as 0.
    return records.empty() ? 0 : records.size() - 1;
  }

  // Serves a one-page result list at /ds/yado/<path>/p1 and one facility page for each ID, all
  // under the same name.
  void ServeFacilities(const std::string& path, const std::vector<std::string>& ids, const std::string& name = "宿") {
    site_.Serve("/ds/yado/" + path + "/p1", ResultPage(site_.Host(), static_cast<int>(ids.size()), ids));
    for (const std::string& id : ids) site_.Serve("/h/" + id + "/" + id + "_std.html", FacilityPage(name));
  }

  TTempDir dir_;
  TFaultSite site_;
};

TEST_F(CliNetworkTest, EachFailureNamesItsCauseAndLocalCausesExitWithFour) {
  std::string longName;
  // 4000 characters of three UTF-8 bytes each make a 12,000-byte name, enough to push the facility
  // page past the 8000-byte limit used below.
  for (int k = 0; k < 4000; ++k) longName += "長";
  ServeFacilities("t", {"10001"});
  ServeFacilities("big", {"20001"}, longName);
  site_.Start();
  const std::string out = dir_.File("out.csv");

  WriteIni(site_.Host(), dir_.File("none.pem"));
  const TChildRun noCaFile = Cli({"-o", out, "T,t"});
  EXPECT_EQ(noCaFile.exitCode, 4) << noCaFile.errorOutput;
  EXPECT_TRUE(Has(noCaFile.errorOutput, "CaFile に指定された証明書ファイル " + dir_.File("none.pem") + " を読み込めません"))
      << noCaFile.errorOutput;
  // The unreadable CA file is reported before any request reaches the site.
  EXPECT_EQ(site_.AllRequests(), 0) << "reported before any request";

  WriteIni(site_.Host());
  const std::string missingTemp = dir_.File("no-such-temp");
  // env sets TMPDIR to a folder that does not exist.
  const TChildRun noTemp = Cli({"-o", out, "T,t"}, {"/usr/bin/env", "TMPDIR=" + missingTemp});
  EXPECT_EQ(noTemp.exitCode, 4) << noTemp.errorOutput;
  EXPECT_TRUE(Has(noTemp.errorOutput, "一時フォルダーに書き込めません: " + missingTemp)) << noTemp.errorOutput;
  EXPECT_EQ(site_.AllRequests(), 0);

  // The facility page (12 KB) is over the file-size limit, the CSV is not.
  const TChildRun limited = Cli({"-o", out, "B,big"}, {"/usr/bin/prlimit", "--fsize=8000", "--"});
  // With file size capped at 8000 bytes, saving the facility page fails. The run reports this as a
  // local write problem with status 4, not as a site failure.
  EXPECT_EQ(limited.exitCode, 4) << limited.errorOutput;
  EXPECT_TRUE(Has(limited.errorOutput, "一時フォルダーに書き込めません: ")) << limited.errorOutput;
  EXPECT_FALSE(Has(limited.errorOutput, "サイトへのアクセスができませんでした")) << limited.errorOutput;

  // Nothing answers on ClosedPort, so the connection is refused, and the run exits with 3 and
  // names the host and cause.
  WriteIni("127.0.0.1:" + std::to_string(ClosedPort()));
  const TChildRun dead = Cli({"-o", out, "T,t"});
  EXPECT_EQ(dead.exitCode, 3) << dead.errorOutput;
  EXPECT_TRUE(Has(dead.errorOutput, "サイトへのアクセスができませんでした。")) << dead.errorOutput;
  EXPECT_TRUE(Has(dead.errorOutput, "原因: 127.0.0.1:")) << dead.errorOutput;
  EXPECT_TRUE(Has(dead.errorOutput, ": 接続拒否")) << dead.errorOutput;
}

TEST_F(CliNetworkTest, AHostThatStopsAnsweringStopsTheRunAndAResumeCompletesItOnceItIsBack) {
  // The matching handlers below wait while hanging is set. site_.closing releases them too, so the
  // server can stop.
  std::atomic<bool> hanging{true};
  site_.Serve("/ds/yado/a/p1", ResultPage(site_.Host(), 2, {"10001", "10002"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("宿1"));
  // Accepts each request and then, while the host is down, never answers.
  site_.Server().Get(R"(/(h/1000[2-4]/.*|ds/yado/[bc]/p1))", [&](const httplib::Request& request,
                                                                 httplib::Response& response) {
    while (hanging && !site_.closing) std::this_thread::sleep_for(10ms);
    // Once released, each list page lists one new facility, and every facility path gets the same
    // page.
    if (request.path == "/ds/yado/b/p1") {
      response.set_content(ResultPage(site_.Host(), 1, {"10003"}), "text/html");
    } else if (request.path == "/ds/yado/c/p1") {
      response.set_content(ResultPage(site_.Host(), 1, {"10004"}), "text/html");
    } else {
      response.set_content(FacilityPage("宿"), "text/html");
    }
  });
  site_.Start();
  // With a 1-second timeout and a limit of 2 failures in a row per host, the hung 10002 and then
  // b's list page make two timeouts. The run stops before c's list is requested.
  WriteIni(site_.Host(), {}, "RequestTimeout=1\nHostFailureLimit=2\n");
  const std::string out = dir_.File("out.csv");

  const TChildRun down = Cli({"-o", out, "A,a", "B,b", "C,c"});
  // Status 6 marks an incomplete run. It leaves 10001's row, a skipped-page log entry for 10002
  // and a journal for --resume.
  EXPECT_EQ(down.exitCode, 6) << "incomplete: " << down.errorOutput;
  EXPECT_TRUE(Has(down.errorOutput, "一部の施設を取得できませんでした。\n取得を打ち切りました (同じホストへの取得が 2 回続けて失敗しました。" +
                                        site_.Host() + ": タイムアウト)"))
      << down.errorOutput;
  EXPECT_TRUE(Has(down.errorOutput, "・C: 取得していません")) << down.errorOutput;
  EXPECT_TRUE(Has(down.errorOutput, "--resume")) << down.errorOutput;
  EXPECT_TRUE(Has(ReadFileBytes(SkippedLogName(out)), "/h/10002/10002_std.html\t" + site_.Host() + ": タイムアウト\n"));
  EXPECT_EQ(site_.Requests("/ds/yado/c/p1"), 0);
  EXPECT_EQ(RowsIn(out), 1u);
  EXPECT_TRUE(std::filesystem::exists(JournalFileName(out)));

  // With the handlers released, --resume fetches what was missed and completes four rows, then
  // removes the journal. 10001's row from the first run is kept, not fetched again.
  hanging = false;
  const TChildRun resumed = Cli({"--resume", "-o", out, "A,a", "B,b", "C,c"});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.errorOutput;
  EXPECT_EQ(RowsIn(out), 4u);
  EXPECT_FALSE(std::filesystem::exists(JournalFileName(out)));
  EXPECT_EQ(site_.Requests("/h/10001/10001_std.html"), 1) << "the row written before is not fetched again";
}

TEST_F(CliNetworkTest, ClosingTheTerminalStopsTheRunThroughTheStopPath) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 2, {"10001", "10002"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("一"));
  // Set when the second facility is requested. That handler then stalls up to 10 seconds (200 × 50
  // ms), or until the server closes.
  std::atomic<bool> slowPageBegun{false};
  site_.Server().Get("/h/10002/10002_std.html", [&](const httplib::Request&, httplib::Response& response) {
    slowPageBegun = true;
    for (int tick = 0; tick < 200 && !site_.closing; ++tick) std::this_thread::sleep_for(50ms);
    response.set_content(FacilityPage("二"), "text/html");
  });
  site_.Start();
  const std::string temp = dir_.File("temp");
  std::filesystem::create_directories(temp);
  const std::string out = dir_.File("out.csv");
  // Waits up to 4 seconds (200 × 20 ms) for the slow page to begin, then sends SIGHUP as a closed
  // terminal would.
  const TChildRun run = Cli({"-o", out, "テスト,t"}, {"/usr/bin/env", "TMPDIR=" + temp}, [&](pid_t pid) {
    for (int tries = 0; tries < 200 && !slowPageBegun; ++tries) std::this_thread::sleep_for(20ms);
    kill(pid, SIGHUP);
  });
  // 130 and the single row show that the run took its stop path after writing the first facility.
  EXPECT_EQ(run.exitCode, 130) << run.errorOutput;
  EXPECT_TRUE(Has(run.errorOutput, "中断しました")) << run.errorOutput;
  EXPECT_EQ(RowsIn(out), 1u);
  // TMPDIR points at a fresh folder, so an empty folder afterwards shows that the run's page
  // folder was removed.
  EXPECT_TRUE(std::filesystem::is_empty(temp)) << "the private page folder is removed";
}

TEST_F(CliNetworkTest, AReaderOfStandardErrorThatGoesAwayDoesNotEndTheRun) {
  ServeFacilities("t", {"10001", "10002"});
  site_.Start();
  const std::string out = dir_.File("out.csv");
  // The reader ends before the first progress line; pipefail gives the
  // program's own exit status.
  const TChildRun run =
      Cli({"-o", out, "テスト,t"}, {"/bin/bash", "-c", "set -o pipefail; \"$@\" 2>&1 | head -c 0", "bash"});
  // Status 0 and both rows show that the writes to standard error, which has no reader, did not
  // end the run.
  EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
  EXPECT_EQ(RowsIn(out), 2u);
}

}  // namespace
}  // namespace stf::test

namespace stf::test {
namespace {

TEST_F(CliNetworkTest, JournalAndOutputProblemsAreMessagesNotCrashes) {
  ServeFacilities("t", {"10001"});
  site_.Start();
  const std::string out = dir_.File("out.csv");
  // A folder in the journal's place, with something in it so that it
  // cannot be removed either.
  std::filesystem::create_directories(JournalFileName(out) + "/inside");

  // A non-empty folder stands where the journal file goes. --resume cannot read it, and a fresh
  // run cannot write it; each exits with 4 and makes no request.
  const TChildRun resumed = Cli({"--resume", "-o", out, "T,t"});
  EXPECT_EQ(resumed.exitCode, 4) << resumed.errorOutput;
  EXPECT_TRUE(Has(resumed.errorOutput, "前回の取得の記録 " + JournalFileName(out) + " を読めません")) << resumed.errorOutput;

  const TChildRun fresh = Cli({"-o", out, "T,t"});
  EXPECT_EQ(fresh.exitCode, 4) << fresh.errorOutput;
  EXPECT_TRUE(Has(fresh.errorOutput, "取得の記録 " + JournalFileName(out) + " に書き込めません")) << fresh.errorOutput;
  // The message names the journal, not the output file.
  EXPECT_FALSE(Has(fresh.errorOutput, "出力ファイル " + out)) << "the journal failed, not the CSV";
  EXPECT_EQ(site_.AllRequests(), 0);

  // "-", /dev/stdout and a folder path (File of an empty name) are each refused as -o with status
  // 4, before any request.
  for (const std::string& output : std::vector<std::string>{"-", "/dev/stdout", dir_.File("")}) {
    const TChildRun refused = Cli({"-o", output, "T,t"});
    EXPECT_EQ(refused.exitCode, 4) << output << ": " << refused.errorOutput;
    EXPECT_TRUE(Has(refused.errorOutput, "-o には出力するファイルの名前を指定してください")) << refused.errorOutput;
  }
  // No file named "-" appears in the working folder.
  EXPECT_FALSE(std::filesystem::exists("-"));
  EXPECT_EQ(site_.AllRequests(), 0);
}

}  // namespace
}  // namespace stf::test
