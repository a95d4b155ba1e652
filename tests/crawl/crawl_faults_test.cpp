// Runs of the worker against a site that misbehaves: down, error pages,
// empty and broken bodies, a slow server, bad target lines, no output file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

#include "crawl/facility_record.h"
#include "crawl/page_fetcher.h"
#include "tests/crawl/crawl_test_support.h"
#include "tests/crawl/fault_site.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* Domain = "fault.test";

class CrawlFaults : public ::testing::Test {
 protected:
  // A fatal assertion here ends SetUp, and gtest then skips the test body. Every later run depends
  // on ca.pem, because SiteAt names it as the CA file.
  void SetUp() override { ASSERT_TRUE(site_.Cert().WriteCertPem(dir_.File("ca.pem"))); }

  // The same host string fills the first three fields of TSiteConfig, followed by Domain and the
  // CA file. Pacing is copied from pacing_ at call time, so a value set in SetUp reaches every run
  // in the test body.
  TSiteConfig SiteAt(const std::string& host) const {
    TSiteConfig site{host, host, host, Domain, dir_.File("ca.pem")};
    site.pacing = pacing_;
    return site;
  }

  // Every run writes to dir_/out.csv and uses dir_/db/tmp.dat as its temp file, so Rows() always
  // reads what the last Run wrote. whileRunning receives the worker's thread; the stop test uses
  // it to call Terminate.
  TWorkerRun Run(TRecordingHost& host, const std::string& siteHost,
                  const std::function<void(TMyThread&)>& whileRunning = {}) {
    return RunWorker(host, FastSettings(SiteAt(siteHost), dir_.File("db/tmp.dat")), dir_.File("out.csv"),
                     whileRunning);
  }

  std::vector<std::vector<std::string>> Rows() const { return ReadCsvRows(dir_.File("out.csv")); }

  // The status defaults to 200, so most pages are ordinary successful answers; error pages pass
  // their code explicitly.
  void Serve(const std::string& path, const std::string& body, int status = 200) { site_.Serve(path, body, status); }

  TTempDir dir_;
  TFaultSite site_;
  // Only CrawlFaultsStop changes this; every TEST_F here runs with TPacing::Run.
  TPacing pacing_ = TPacing::Run;
};

// The pacing parameter lets the stop test repeat once per value listed in EveryPacing (see the
// instantiation below).
class CrawlFaultsStop : public CrawlFaults, public ::testing::WithParamInterface<TPacing> {
 protected:
  void SetUp() override {
    CrawlFaults::SetUp();
    // This is assigned after the base SetUp has written the certificate. pacing_ is read only when
    // SiteAt runs inside the test body, so it takes effect for the run.
    pacing_ = GetParam();
  }
};

TEST_F(CrawlFaults, ASiteThatIsDownEndsWithFetchFailedAndTheHeaderOnly) {
  TRecordingHost host({"A,a", "B,b"});
  const TWorkerRun outcome = Run(host, "127.0.0.1:" + std::to_string(ClosedPort()));
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(host.endOutcome, TRunOutcome::SiteUnreachable);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_LT(outcome.duration, 5s);
}

// There are four targets, each with only a first result page: a 500, a 404 whose body holds a
// link, a 200 page with no total, and a 200 with an empty body.
TEST_F(CrawlFaults, ErrorStatusResultPagesAreFailedFetchesAndOtherPagesWithoutATotalYieldNothing) {
  Serve("/ds/yado/err/p1", "<html><body><h1>500 Internal Server Error</h1></body></html>\n", 500);
  Serve("/ds/yado/gone/p1", "<html><body>\n<h2>\n<a href=\"https://" + site_.Host() + "/top.html\">Not Found</a>\n</h2>\n"
        "</body></html>\n", 404);
  Serve("/ds/yado/plain/p1", "<html><body><p>メンテナンス中</p></body></html>\n");
  Serve("/ds/yado/empty/p1", "");
  site_.Start();
  TRecordingHost host({"E,err", "G,gone", "P,plain", "Z,empty"});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  // The plain page's successful fetch is what keeps this run from counting as SiteUnreachable.
  EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete) << "a page was fetched: not an unreachable site";
  // endAccount.targets follows the order of the target lines: err, gone, plain, empty.
  ASSERT_EQ(host.endAccount.targets.size(), 4u);
  // For error statuses the cut reason's text is the host followed by the status number.
  EXPECT_EQ(host.endAccount.targets[0].cutBy->reason.text, site_.Host() + ": HTTP 500");
  EXPECT_EQ(host.endAccount.targets[1].cutBy->reason.text, site_.Host() + ": HTTP 404");
  // The page without a total has no cutBy; its walk simply ends, because the page is readable but
  // lists nothing.
  EXPECT_EQ(host.endAccount.targets[2].walk, TWalkEnd::Ended);
  // An empty body is classed by kind rather than by text, unlike the status failures above.
  EXPECT_EQ(host.endAccount.targets[3].cutBy->reason.kind, TMissKind::EmptyPage);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(site_.Requests("/ds/yado/err/p1"), 2) << "an error status is retried once";
  EXPECT_EQ(site_.Requests("/ds/yado/gone/p1"), 2);
  // Facility pages end in _std.html. No request for /top_std.html shows that the /top.html link in
  // the 404 body was not turned into a facility fetch.
  EXPECT_EQ(site_.Requests("/top_std.html"), 0) << "an error page's link is not a facility";
  // A page without a total: one status line. The error pages and the empty
  // page are skipped without one.
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"P 施設情報 : 0件/0件 取得中..."}));
}

// The result page lists five ids, each failing differently: 10001 answers 404, 10002's name line
// holds bytes that are not UTF-8, 10003's body is cut short, 10004 is empty, and 10005 is whole
// with its script.
TEST_F(CrawlFaults, BrokenFacilityPagesCostOnlyThemselves) {
  Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 5, {"10001", "10002", "10003", "10004", "10005"}));
  Serve("/h/10001/10001_std.html", "<html><body><h1>404 Not Found</h1></body></html>\n", 404);
  Serve("/h/10002/10002_std.html", "<html>\n<h2 class=\"n\">\xff\xfe" + std::string(Domain) +
                                       "</h2>\n<p class=\"hotel-description\">説明</p>\n</html>\n");
  site_.Server().Get("/h/10003/10003_std.html", [](const httplib::Request&, httplib::Response& response) {
    const std::string half = FacilityPage("途中まで");
    // The declared length is twice what is sent. With a page of N bytes, Content-Length is 2N; the
    // provider writes N bytes at offset 0, is called again at offset N, and returns false. The
    // client sees the connection end N bytes short.
    response.set_content_provider(half.size() * 2, "text/html", [half](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;  // cut the connection mid-body
      sink.write(half.data(), half.size());
      return true;
    });
  });
  Serve("/h/10004/10004_std.html", "");
  Serve("/h/10005/10005_std.html", FacilityPage("最後の宿"));
  Serve("/share/actionvirus/2/10005.js", "var antiCovid = 1;\n");
  site_.Start();

  TRecordingHost host({"T,t"});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  const auto rows = Rows();
  // Only 10002 and 10005 give rows; 10001, 10003 and 10004 are skipped.
  ASSERT_EQ(rows.size(), 2u) << "an error page is no facility page: no row";
  EXPECT_EQ(rows[0][FacilityField::Id], "10002");
  // The bad bytes empty only the name; the description on the following line is still read.
  EXPECT_EQ(rows[0][FacilityField::Name], "") << "a line that is not UTF-8 gives no text";
  EXPECT_EQ(rows[0][FacilityField::Description], "説明");
  EXPECT_EQ(rows[1][FacilityField::Id], "10005");
  EXPECT_EQ(rows[1][FacilityField::Name], "最後の宿");
  // Column 6 is checked by index; no FacilityField name is used for it here.
  EXPECT_EQ(rows[1][6], "03-0000-0000");
  EXPECT_EQ(rows[1][FacilityField::InfectionMeasures], "有り");
  EXPECT_EQ(site_.Requests("/h/10001/10001_std.html"), 2) << "an error status is retried once";
  // A facility whose page failed never has its script requested.
  EXPECT_EQ(site_.Requests("/share/actionvirus/2/10001.js"), 0);
  // A transfer cut mid-body is retried once, the same as an error status: two requests in all.
  EXPECT_EQ(site_.Requests("/h/10003/10003_std.html"), 2) << "one retry";
  EXPECT_EQ(site_.Requests("/share/actionvirus/2/10004.js"), 0) << "no row, no script";
  EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete) << "a row after the failed page does not hide it";

  // The two pages that could not be fetched are accounted for; the empty
  // page was fetched and the broken one was read.
  const TRunSummary& summary = host.endSummary;
  EXPECT_EQ(summary.rowsWritten, 2);
  EXPECT_EQ(summary.pagesFetched, 5) << "the result page, pages 10002, 10004 and 10005, the script of 10005";
  // Skipped facilities appear in result-page order: 10001, 10003, 10004.
  ASSERT_EQ(summary.skippedFacilities.size(), 3u);
  EXPECT_TRUE(summary.skippedFacilities[0].url.ends_with("/h/10001/10001_std.html"));
  EXPECT_TRUE(summary.skippedFacilities[1].url.ends_with("/h/10003/10003_std.html"));
  EXPECT_TRUE(summary.skippedFacilities[2].url.ends_with("/h/10004/10004_std.html")) << "an empty page has no row either";
  EXPECT_EQ(summary.skippedLogName, SkippedLogName(dir_.File("out.csv")));
  // The skipped log holds one line per facility: a label, a tab, the URL, a tab, the reason, and a
  // newline. Network reasons carry the host prefix; the empty-page reason carries none.
  EXPECT_EQ(ReadFileBytes(summary.skippedLogName),
            "施設\t" + summary.skippedFacilities[0].url + "\t" + site_.Host() + ": HTTP 404\n" + "施設\t" +
                summary.skippedFacilities[1].url + "\t" + site_.Host() + ": 接続が途中で切れました\n" + "施設\t" +
                summary.skippedFacilities[2].url + "\t空のページ\n");
}

// Facilities 10001 and 10002 answer at once. 10003 streams a chunk every 50 ms, so the stop
// arrives while its transfer is still running.
TEST_P(CrawlFaultsStop, AStopDuringASlowTransferEndsPromptlyAndKeepsTheRows) {
  Serve("/ds/yado/slow/p1", ResultPage(site_.Host(), 3, {"10001", "10002", "10003"}));
  Serve("/h/10001/10001_std.html", FacilityPage("一"));
  Serve("/h/10002/10002_std.html", FacilityPage("二"));
  std::atomic<bool>& closing = site_.closing;
  site_.Server().Get("/h/10003/10003_std.html", [&closing](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/html", [&closing](size_t, httplib::DataSink& sink) {
      // The cap is 600 ticks × 50 ms = 30 s. closing lets the site's shutdown end the loop sooner.
      for (int tick = 0; tick < 600 && !closing; ++tick) {
        std::this_thread::sleep_for(50ms);
        // Once the client has dropped the connection, returning false ends the provider instead of
        // writing into a dead socket.
        if (!sink.is_writable()) return false;
        sink.write("<p>\n", 4);
      }
      sink.done();
      return true;
    });
  });
  site_.Start();
  std::promise<void> thirdBegun;
  TRecordingHost host({"S,slow", "N,next"});
  host.onStatus = [&thirdBegun](const TRunState& run) {
    // TargetDone reaching 3 is taken as the sign that the third facility, the slow one, is under
    // way.
    if (run.TargetDone == 3) thirdBegun.set_value();
  };
  std::chrono::steady_clock::time_point stopAt;
  const TWorkerRun outcome = Run(host, site_.Host(), [&](TMyThread& thread) {
    // This waits at most 10 s for that sign. The 200 ms pause puts the stop in the middle of the
    // trickling body, not before its request.
    ASSERT_EQ(thirdBegun.get_future().wait_for(10s), std::future_status::ready);
    std::this_thread::sleep_for(200ms);
    stopAt = std::chrono::steady_clock::now();
    thread.Terminate();
  });
  ASSERT_TRUE(outcome.ended);
  // The transfer could run for up to 30 s, so finishing within 2 s of Terminate shows the stop
  // cuts it short.
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 2s);
  const auto rows = Rows();
  // The rows from 10001 and 10002, written before the stop, stay in the file.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][FacilityField::Name], "二");
  EXPECT_EQ(host.endOutcome, TRunOutcome::Stopped) << "a stop is not a failure of the site";
  EXPECT_EQ(site_.Requests("/ds/yado/next/p1"), 0) << "no target is begun after a stop";
  // The temp download file is removed even when the run is stopped.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("db/tmp.dat")));
}

// Each TPacing value in EveryPacing gets its own instance, named by PacingTestName.
INSTANTIATE_TEST_SUITE_P(Pacing, CrawlFaultsStop, EveryPacing, PacingTestName);

TEST_F(CrawlFaults, TargetLinesWithoutASitePathAreSkipped) {
  site_.Start();
  // None of these lines gives a site path: one has no comma, one has an empty first part, one has
  // an empty second part, and one is empty.
  TRecordingHost host({"北海道", ",hokkaido", "名前,", ""});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  EXPECT_EQ(site_.AllRequests(), 0);
  EXPECT_EQ(host.endOutcome, TRunOutcome::NothingFound);
  // Each of the four skipped lines still takes one StepProgress step, though none sends a request
  // or a status line.
  EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), "StepProgress"), 4);
  EXPECT_TRUE(host.statuses.empty());
}

// The total is 25, but pages 1 and 2 carry one entry each. Page 3 lists none, so the walk ends
// there without reaching the total.
TEST_F(CrawlFaults, AThirdPartOfATargetLineIsIgnoredAndLaterPagesAreWalked) {
  Serve("/ds/yado/k/p1", ResultPage(site_.Host(), 25, {"10001"}));
  Serve("/ds/yado/k/p2", ResultPage(site_.Host(), 25, {"10002"}));
  Serve("/ds/yado/k/p3", "<html><body>該当なし</body></html>\n");
  Serve("/h/10001/10001_std.html", FacilityPage("一"));
  Serve("/h/10002/10002_std.html", FacilityPage("二"));
  site_.Start();
  TRecordingHost host({"K,k,extra"});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(site_.Requests("/ds/yado/k/p3"), 1);
  EXPECT_EQ(site_.Requests("/ds/yado/k/p4"), 0) << "a page without entries ends the target";
  // The last status line shows the two rows found against the site's 25.
  EXPECT_EQ(host.statuses.back(), "K 施設情報 : 2件/25件 取得中...");
}

// The output file is created before anything else. A missing folder ends the run with EndNotify as
// its only step.
TEST_F(CrawlFaults, AnOutputFileThatCannotBeCreatedEndsTheRunBeforeAnyFetch) {
  site_.Start();
  TRecordingHost host({"A,a"});
  const TWorkerRun outcome = RunWorker(host, FastSettings(SiteAt(site_.Host()), dir_.File("db/tmp.dat")),
                                        dir_.File("no-such-folder/out.csv"));
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(host.endOutcome, TRunOutcome::OutputNotCreated);
  EXPECT_EQ(host.steps, std::vector<std::string>{"EndNotify"});
  EXPECT_EQ(site_.AllRequests(), 0);
}

// Each facility page is served; only the scripts differ: 10001's is a 404, 10002's a 503, and
// 10003's is real.
TEST_F(CrawlFaults, AMissingScriptMeansNoMeasuresAndABrokenOneCostsTheRow) {
  Serve("/ds/yado/m/p1", ResultPage(site_.Host(), 3, {"10001", "10002", "10003"}));
  for (const char* id : {"10001", "10002", "10003"}) {
    Serve("/h/" + std::string(id) + "/" + id + "_std.html", FacilityPage(std::string("宿") + id));
  }
  Serve("/share/actionvirus/2/10001.js", "<html><body>Not Found</body></html>\n", 404);
  Serve("/share/actionvirus/2/10002.js", "<html><body>Service Unavailable</body></html>\n", 503);
  Serve("/share/actionvirus/2/10003.js", "var antiCovid = 1;\n");
  site_.Start();
  TRecordingHost host({"M,m"});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][FacilityField::Id], "10001");
  // A 404 script gives a row whose measures field is empty.
  EXPECT_EQ(rows[0][FacilityField::InfectionMeasures], "");
  EXPECT_EQ(rows[1][FacilityField::Id], "10003");
  EXPECT_EQ(rows[1][FacilityField::InfectionMeasures], "有り");
  EXPECT_EQ(site_.Requests("/share/actionvirus/2/10001.js"), 1) << "a missing script is an answer, not a failure";
  // The 503 count is compared with busyAttempts from a default TRetryPolicy. After those attempts,
  // facility 10002 is dropped.
  EXPECT_EQ(site_.Requests("/share/actionvirus/2/10002.js"), TRetryPolicy{}.busyAttempts) << "503: the site is busy";
  EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete);
  ASSERT_EQ(host.endSummary.skippedFacilities.size(), 1u) << "a script that could not be fetched skips its facility";
  EXPECT_TRUE(host.endSummary.skippedFacilities[0].url.ends_with("/h/10002/10002_std.html"));
}

TEST_F(CrawlFaults, LaterResultPagesEndTheWalkWhenTheyBringNoNewFacility) {
  // Each case fixes page 2's ids, the ids expected in the file, and how often page 3 is requested.
  // Page 3 always lists nothing.
  const struct {
    const char* what;
    std::vector<std::string> secondPage;
    std::vector<std::string> expectedIds;
    int thirdPageRequests;
  } cases[] = {
      {"the first page again (a clamped page number)", {"10001", "10002"}, {"10001", "10002"}, 0},
      {"part of it again", {"10002"}, {"10001", "10002"}, 0},
      {"a repeat beside a new facility", {"10002", "10003"}, {"10001", "10002", "10002", "10003"}, 1},
  };
  // In the first two cases page 2 adds no id beyond page 1, so the walk stops before page 3. In
  // the third, 10003 is new, so page 3 is fetched once and 10002 is written twice.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts a fresh site and overwrites ca.pem with its certificate, since SiteAt
    // always names that file.
    TFaultSite site;
    ASSERT_TRUE(site.Cert().WriteCertPem(dir_.File("ca.pem")));
    site.Serve("/ds/yado/w/p1", ResultPage(site.Host(), 30, {"10001", "10002"}));
    site.Serve("/ds/yado/w/p2", ResultPage(site.Host(), 30, c.secondPage));
    site.Serve("/ds/yado/w/p3", ResultPage(site.Host(), 30, {}));
    for (const char* id : {"10001", "10002", "10003"}) {
      site.Serve("/h/" + std::string(id) + "/" + id + "_std.html", FacilityPage(std::string("宿") + id));
    }
    site.Start();
    TRecordingHost host({"W,w"});
    ASSERT_TRUE(Run(host, site.Host()).ended);
    std::vector<std::string> ids;
    for (const auto& row : Rows()) ids.push_back(row[FacilityField::Id]);
    EXPECT_EQ(ids, c.expectedIds);
    EXPECT_EQ(site.Requests("/ds/yado/w/p3"), c.thirdPageRequests);
    // The site said 30: what the walk found falls short of it.
    EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete);
    EXPECT_TRUE(FallsShort(host.endAccount.targets.at(0)));
  }
}

TEST_F(CrawlFaults, AWriteFailureEndsTheRunAsAnOutputFailure) {
  // Writes to /dev/full fail with ENOSPC. Systems without it skip the test rather than fail.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Serve("/ds/yado/a/p1", ResultPage(site_.Host(), 1, {"10001"}));
  site_.Start();
  TRecordingHost host({"A,a"});
  const TWorkerRun outcome =
      RunWorker(host, FastSettings(SiteAt(site_.Host()), dir_.File("db/tmp.dat")), "/dev/full");
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(host.endOutcome, TRunOutcome::OutputWriteFailed);
  EXPECT_EQ(host.endOutputError, ENOSPC);
  EXPECT_EQ(OutputWriteProblem(host.endOutputError), "ディスクの空き容量が足りません");
  // The failure comes at the header write, before any step other than EndNotify and before any
  // request.
  EXPECT_EQ(host.steps, std::vector<std::string>{"EndNotify"}) << "the header could not be written";
  EXPECT_EQ(site_.AllRequests(), 0);
}

TEST_F(CrawlFaults, PagesThatNoLongerFitTheRulesAreReportedAtTheEnd) {
  // Builds ids 10001 up to 10000+count; with count 6 that is 10001 to 10006.
  const auto facilityIds = [](int count) {
    std::vector<std::string> ids;
    for (int k = 1; k <= count; ++k) ids.push_back(std::to_string(10000 + k));
    return ids;
  };
  // complete has a name in an h2 with class n. nameless puts the name in an h1, so the record gets
  // no name from it.
  const std::string complete =
      "<html>\n<h2 class=\"n\"><a href=\"https://www.fault.test/\">宿</a></h2>\n<dl>\n<dt>住所</dt>\n"
      "<dd>東京都千代田区1-1</dd>\n</dl>\n</html>\n";
  const std::string nameless = "<html>\n<h1>宿</h1>\n<dl>\n<dt>住所</dt>\n<dd>東京都千代田区1-1</dd>\n</dl>\n</html>\n";
  const struct {
    const char* what;
    int facilities;
    int incomplete;  // the first ones lack the name
    // expected is whether endLayoutChanged should be set. Three of six nameless is half, so it is
    // true; two of five is under half, so it is false; four rows are below five, so it is false
    // even though all are nameless.
    bool withTotal;
    bool expected;
  } cases[] = {
      {"all complete", 6, 0, true, false},
      {"half without a name", 6, 3, true, true},
      {"fewer than five rows", 4, 4, true, false},
      {"under half without a name", 5, 2, true, false},
      {"entries without a total line", 2, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFaultSite site;
    ASSERT_TRUE(site.Cert().WriteCertPem(dir_.File("ca.pem")));
    const auto ids = facilityIds(c.facilities);
    std::string resultPage = ResultPage(site.Host(), c.facilities, ids);
    // This erases from the first "<span" through the end of the first "</span>\n", whose 8
    // characters account for the +8. With "<span" at 100 and "</span>\n" at 140, characters 100 to
    // 147 go, leaving a page with entries but no total line.
    if (!c.withTotal) resultPage.erase(resultPage.find("<span"), resultPage.find("</span>\n") + 8 - resultPage.find("<span"));
    site.Serve("/ds/yado/d/p1", resultPage);
    for (int k = 0; k < c.facilities; ++k) {
      // The first c.incomplete ids get the nameless page; the rest get the complete one.
      site.Serve("/h/" + ids[k] + "/" + ids[k] + "_std.html", k < c.incomplete ? nameless : complete);
    }
    site.Start();
    TRecordingHost host({"D,d"});
    ASSERT_TRUE(Run(host, site.Host()).ended);
    EXPECT_EQ(host.endLayoutChanged, c.expected);
  }
}

TEST_F(CrawlFaults, EveryRequestCarriesTheFixedValues) {
  // httplib may run handlers on server threads, so the shared vectors are guarded by this mutex.
  std::mutex mutex;
  std::vector<httplib::Headers> seen;
  std::vector<std::string> versions;
  // Each handler stores the request's headers and version, then answers with the body it was
  // given.
  const auto record = [&](const httplib::Request& request, const std::string& body, httplib::Response& response) {
    std::lock_guard lock(mutex);
    seen.push_back(request.headers);
    versions.push_back(request.version);
    response.set_content(body, "text/html");
  };
  const std::string resultPage = ResultPage(site_.Host(), 1, {"10001"});
  site_.Server().Get("/ds/yado/h/p1", [&](const httplib::Request& q, httplib::Response& r) { record(q, resultPage, r); });
  site_.Server().Get("/h/10001/10001_std.html", [&](const httplib::Request& q, httplib::Response& r) {
    record(q, FacilityPage("宿"), r);
  });
  site_.Server().Get("/share/actionvirus/2/10001.js", [&](const httplib::Request& q, httplib::Response& r) {
    record(q, "var x;", r);
  });
  site_.Start();
  TRecordingHost host({"H,h"});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  // One run makes exactly three requests: the result page, the facility page and its script.
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t k = 0; k < seen.size(); ++k) {
    const auto value = [&](const char* name) {
      const auto found = seen[k].find(name);
      // An absent header is reported as "(none)", so a failure shows it missing instead of
      // matching an empty value.
      return found == seen[k].end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(versions[k], "HTTP/1.1");
    EXPECT_EQ(value("User-Agent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:81.0) Gecko/20100101 Firefox/81.0");
    EXPECT_EQ(value("Accept"), "text/html, application/xhtml+xml, image/jxr, */*");
    EXPECT_EQ(value("Accept-Language"), "ja-JP");
    EXPECT_EQ(value("Content-Encoding"), "none");
    EXPECT_EQ(value("Connection"), "Keep-Alive");
    EXPECT_EQ(value("Accept-Encoding"), "gzip, deflate") << "the one line added to the fixed values";
  }
}

// This calls the fetcher directly with a stop signal set 100 ms in. With nothing listening on the
// port, the fetch fails and the fetcher would wait before retrying; the stop must end that wait.
TEST(TPageFetcher, AStopCutsTheRetryWaitShortWithoutCallingTheSiteUnreachable) {
  TTempDir dir;
  TStopSignal stop;
  TDownloadOptions options;
  options.connectTimeout = 5s;
  options.stallTimeout = 5s;
  options.stop = &stop;
  TPageFetcher fetcher(dir.File("db/tmp.dat"), 10s, options);
  std::thread canceller([&stop] {
    std::this_thread::sleep_for(100ms);
    stop.Request();
  });
  // lines starts with content so the check below shows that FetchPage clears it on a stop.
  TPageLines lines{"left over"};
  const auto start = std::chrono::steady_clock::now();
  const TFetchResult result = fetcher.FetchPage("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", lines);
  const auto took = std::chrono::steady_clock::now() - start;
  // The canceller holds stop by reference, so it is joined before stop can leave scope.
  canceller.join();
  EXPECT_EQ(result, TFetchResult::Stopped);
  EXPECT_LT(took, 2s) << "the three-slice wait before the retry ends on the stop request";
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace stf::test
