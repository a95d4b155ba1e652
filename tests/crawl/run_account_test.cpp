// The run's outcome from its account: the same facts give the same outcome
// wherever in the run they happened, and the journal keeps what a later
// run needs to know (the site, names with tabs or line breaks).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "crawl/run_account.h"
#include "crawl/run_journal.h"
#include "crawl/worker.h"
#include "tests/crawl/crawl_test_support.h"
#include "tests/crawl/fault_site.h"

namespace stf::test {
namespace {

// Two targets of two facilities each; every case fails one or two of their
// pages, first or last, and each must end incomplete with the journal kept.
TEST(RunOutcomeOrder, TheSameFailuresInOtherPositionsGiveTheSameOutcome) {
  // There are four facilities in all. A failed facility page loses one row (3 left). A failed
  // result page loses both facilities of its target (2 left). One of each loses three (1 left).
  const struct {
    const char* what;
    std::vector<std::string> failing;  // paths answering 503
    int rows;
  } cases[] = {
      {"the first facility of the first target", {"/h/10001/10001_std.html"}, 3},
      {"the last facility of the last target", {"/h/20002/20002_std.html"}, 3},
      {"the result page of the first target", {"/ds/yado/a/p1"}, 2},
      {"the result page of the last target", {"/ds/yado/b/p1"}, 2},
      {"a facility first, a result page last", {"/h/10001/10001_std.html", "/ds/yado/b/p1"}, 1},
      {"a result page first, a facility last", {"/ds/yado/a/p1", "/h/20002/20002_std.html"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder and server, so request counts, journal and CSV start fresh.
    TTempDir dir;
    TFaultSite site;
    // The server's self-signed certificate is written as the CA file so the client accepts the
    // loopback HTTPS server.
    ASSERT_TRUE(site.Cert().WriteCertPem(dir.File("ca.pem")));
    // A listed path answers 503 with a plain page instead of its body. Every other path answers
    // 200.
    const auto serve = [&](const std::string& path, const std::string& body) {
      const bool fails = std::find(c.failing.begin(), c.failing.end(), path) != c.failing.end();
      site.Serve(path, fails ? "<html><body>Service Unavailable</body></html>\n" : body, fails ? 503 : 200);
    };
    serve("/ds/yado/a/p1", ResultPage(site.Host(), 2, {"10001", "10002"}));
    serve("/ds/yado/b/p1", ResultPage(site.Host(), 2, {"20001", "20002"}));
    for (const char* id : {"10001", "10002", "20001", "20002"}) {
      serve("/h/" + std::string(id) + "/" + id + "_std.html", FacilityPage(std::string("宿") + id));
    }
    // Start comes only after every Serve call, since TFaultSite wants its handlers in place before
    // it serves.
    site.Start();
    // The second part of each target line, a or b, is the area in the result page paths
    // /ds/yado/a/p1 and /ds/yado/b/p1 served above.
    TRecordingHost host({"A,a", "B,b"});
    const TSiteConfig config{site.Host(), site.Host(), site.Host(), "fault.test", dir.File("ca.pem")};
    const std::string csv = dir.File("out.csv");
    ASSERT_TRUE(RunWorker(host, FastSettings(config, dir.File("db/tmp.dat")), csv).ended);
    EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete);
    EXPECT_EQ(host.endSummary.rowsWritten, c.rows);
    EXPECT_TRUE(std::filesystem::exists(JournalFileName(csv)));
    // Each failing path appears exactly once across the skipped facilities and the cut result
    // pages.
    EXPECT_EQ(host.endSummary.skippedFacilities.size() + host.endSummary.cutResultPages.size(), c.failing.size());
  }
}

TEST(RunOutcome, EachFactWeighsTheSameWhateverElseHappened) {
  // whole ended its walk and began all 3 of the site's 3 facilities. Each variant changes one
  // fact: the walk cut at page 2, one skipped facility, or only 2 of 3 begun.
  TTargetAccount whole{.name = "全", .walk = TWalkEnd::Ended, .siteTotal = 3, .begun = 3};
  TTargetAccount cut = whole;
  cut.walk = TWalkEnd::Cut;
  cut.cutPage = 2;
  TTargetAccount skipped = whole;
  skipped.skippedFacilities.push_back({"https://a/h/1/1_std.html", {TMissKind::HttpStatus, "HTTP 503"}});
  TTargetAccount shortOfTotal = whole;
  shortOfTotal.begun = 2;
  const auto account = [](std::vector<TTargetAccount> targets, int rows, int pages) {
    TRunAccount result;
    result.targets = std::move(targets);
    result.layout.rowsWritten = rows;
    result.pagesFetched = pages;
    return result;
  };
  const struct {
    const char* what;
    TRunAccount account;
    TRunOutcome outcome;
  } cases[] = {
      {"all whole", account({whole, whole}, 6, 8), TRunOutcome::Completed},
      {"all whole, no row", account({whole}, 0, 1), TRunOutcome::NothingFound},
      {"cut first", account({cut, whole}, 5, 7), TRunOutcome::Incomplete},
      {"cut last", account({whole, cut}, 5, 7), TRunOutcome::Incomplete},
      {"skipped first", account({skipped, whole}, 5, 7), TRunOutcome::Incomplete},
      {"skipped last", account({whole, skipped}, 5, 7), TRunOutcome::Incomplete},
      {"short of the total", account({shortOfTotal}, 2, 3), TRunOutcome::Incomplete},
      {"nothing fetched at all", account({cut, cut}, 0, 0), TRunOutcome::SiteUnreachable},
      {"nothing fetched now, rows from before", account({cut}, 4, 0), TRunOutcome::Incomplete},
  };
  for (const auto& c : cases) EXPECT_EQ(RunOutcome(c.account), c.outcome) << c.what;
  TRunAccount drift = account({whole}, 0, 1);
  // The flag turns what would be NothingFound (whole target, no rows) into LayoutChanged.
  drift.layout.totalWithoutEntries = true;
  EXPECT_EQ(RunOutcome(drift), TRunOutcome::LayoutChanged) << "a total without entries is no empty area";
  // The second target has only a name, so it was never walked. MissingText gives the halt reason
  // first, then one "・" line per target not fetched.
  TRunAccount halted = account({whole, TTargetAccount{.name = "未"}}, 3, 4);
  halted.halted = TMissReason{TMissKind::Timeout, "タイムアウト"};
  EXPECT_EQ(RunOutcome(halted), TRunOutcome::Incomplete);
  EXPECT_EQ(MissingText(halted), "取得を打ち切りました (タイムアウト)\n・未: 取得していません");
}

TEST(RunJournal, TheSiteAndNamesWithTabsOrLineBreaksSurviveTheJournal) {
  TTempDir dir;
  const std::string csv = dir.File("out.csv");
  // The journal records this 8-byte CSV's length and its checksum from ChecksumStart. A check
  // matches only if both still fit the file.
  std::ofstream(csv, std::ios::binary) << "header\r\n";
  // The target lines hold a tab, a line break and a backslash before a comma, so the round trip at
  // the head comparison below covers all three.
  const TJournalHead head{TOutputEncoding::Cp932, "a.test:443 s.test:443 site.test", true,
                          {"名\t前,a", "改\n行\\,b"}};
  {
    // The inner block ends the journal object before CheckJournal reads its file.
    TRunJournal journal;
    ASSERT_TRUE(journal.Create(JournalFileName(csv), head));
    ASSERT_TRUE(journal.RecordCsv(8, ChecksumOf("header\r\n", 8, ChecksumStart)));
  }
  TJournalState state;
  EXPECT_EQ(CheckJournal(csv, head, state), TJournalCheck::Matches);
  EXPECT_EQ(state.head, head);
  // Only the site string differs here, and that alone gives OtherSite.
  TJournalHead otherSite = head;
  otherSite.site = "b.test:443 s.test:443 site.test";
  EXPECT_EQ(CheckJournal(csv, otherSite, state), TJournalCheck::OtherSite);
  EXPECT_EQ(JournalCheckText(TJournalCheck::OtherSite, "out.csv.stayfetch-run"), "前回の取得は別のサイトから取得しています。");
}

}  // namespace
}  // namespace stf::test
