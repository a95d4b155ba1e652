// Runs of the worker against a site that misbehaves: down, error pages,
// empty and broken bodies, a slow server, bad target lines, no output file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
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
  void SetUp() override { ASSERT_TRUE(site_.Cert().WriteCertPem(dir_.File("ca.pem"))); }

  TSiteConfig SiteAt(const std::string& host) const { return TSiteConfig{host, host, host, Domain, dir_.File("ca.pem")}; }

  TRunOutcome Run(TRecordingHost& host, const std::string& siteHost,
                  const std::function<void(TMyThread&)>& whileRunning = {}) {
    return RunWorker(host, FastSettings(SiteAt(siteHost), dir_.File("db/tmp.dat")), dir_.File("out.csv"),
                     whileRunning);
  }

  std::vector<std::vector<std::string>> Rows() const {
    bool wellFormed = false;
    auto records = ReadCsvFile(dir_.File("out.csv"), wellFormed);
    EXPECT_TRUE(wellFormed);
    if (!records.empty()) records.erase(records.begin());
    return records;
  }

  void Serve(const std::string& path, const std::string& body, int status = 200) { site_.Serve(path, body, status); }

  TTempDir dir_;
  TFaultSite site_;
};

TEST_F(CrawlFaults, ASiteThatIsDownEndsWithFetchFailedAndTheHeaderOnly) {
  TRecordingHost host({"A,a", "B,b"});
  const TRunOutcome outcome = Run(host, "127.0.0.1:" + std::to_string(ClosedPort()));
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(host.endResultCode, FetchFailedCode);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_LT(outcome.duration, 5s);
}

TEST_F(CrawlFaults, ErrorAndEmptyResultPagesYieldNothing) {
  Serve("/ds/yado/err/p1", "<html><body><h1>500 Internal Server Error</h1></body></html>\n", 500);
  Serve("/ds/yado/gone/p1", "<html><body><h2>Not Found</h2></body></html>\n", 404);
  Serve("/ds/yado/empty/p1", "");
  site_.Start();
  TRecordingHost host({"E,err", "G,gone", "Z,empty"});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  EXPECT_EQ(host.endResultCode, NothingWrittenCode);
  EXPECT_TRUE(Rows().empty());
  // The error pages are pages without a total: one status line each. The
  // empty page is skipped without one.
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"E 施設情報 : 0件/0件 取得中...", "G 施設情報 : 0件/0件 取得中..."}));
}

TEST_F(CrawlFaults, BrokenFacilityPagesCostOnlyThemselves) {
  Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 5, {"10001", "10002", "10003", "10004", "10005"}));
  Serve("/h/10001/10001_std.html", "<html><body><h1>404 Not Found</h1></body></html>\n", 404);
  Serve("/h/10002/10002_std.html", "<html>\n<h2 class=\"n\">\xff\xfe" + std::string(Domain) +
                                       "</h2>\n<p class=\"hotel-description\">説明</p>\n</html>\n");
  site_.Server().Get("/h/10003/10003_std.html", [](const httplib::Request&, httplib::Response& response) {
    const std::string half = FacilityPage("途中まで");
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
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][fdId], "10001");  // an error page is parsed like any page
  EXPECT_EQ(rows[0][fdName], "");
  EXPECT_EQ(rows[0][fdLowestPrice], "5,000円");
  EXPECT_EQ(rows[1][fdId], "10002");
  EXPECT_EQ(rows[1][fdName], "") << "a line that is not UTF-8 gives no text";
  EXPECT_EQ(rows[1][fdDescription], "説明");
  EXPECT_EQ(rows[2][fdId], "10005");
  EXPECT_EQ(rows[2][fdName], "最後の宿");
  EXPECT_EQ(rows[2][6], "03-0000-0000");
  EXPECT_EQ(rows[2][fdInfectionMeasures], "有り");
  EXPECT_EQ(site_.Requests("/h/10003/10003_std.html"), 2) << "one retry";
  EXPECT_EQ(site_.Requests("/share/actionvirus/2/10004.js"), 0) << "no row, no script";
  EXPECT_EQ(host.endResultCode, RowsWrittenCode) << "a row after the failed page ends the run as completed";
}

TEST_F(CrawlFaults, AStopDuringASlowTransferEndsPromptlyAndKeepsTheRows) {
  Serve("/ds/yado/slow/p1", ResultPage(site_.Host(), 3, {"10001", "10002", "10003"}));
  Serve("/h/10001/10001_std.html", FacilityPage("一"));
  Serve("/h/10002/10002_std.html", FacilityPage("二"));
  std::atomic<bool>& closing = site_.closing;
  site_.Server().Get("/h/10003/10003_std.html", [&closing](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/html", [&closing](size_t, httplib::DataSink& sink) {
      for (int tick = 0; tick < 600 && !closing; ++tick) {
        std::this_thread::sleep_for(50ms);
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
    if (run.TargetDone == 3) thirdBegun.set_value();
  };
  std::chrono::steady_clock::time_point stopAt;
  const TRunOutcome outcome = Run(host, site_.Host(), [&](TMyThread& thread) {
    ASSERT_EQ(thirdBegun.get_future().wait_for(10s), std::future_status::ready);
    std::this_thread::sleep_for(200ms);
    stopAt = std::chrono::steady_clock::now();
    thread.Terminate();
  });
  ASSERT_TRUE(outcome.ended);
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 2s);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][fdName], "二");
  EXPECT_EQ(host.endResultCode, RowsWrittenCode) << "a stop is not a failure of the site";
  EXPECT_EQ(site_.Requests("/ds/yado/next/p1"), 0) << "no target is begun after a stop";
  EXPECT_FALSE(std::filesystem::exists(dir_.File("db/tmp.dat")));
}

TEST_F(CrawlFaults, TargetLinesWithoutASitePathAreSkipped) {
  site_.Start();
  TRecordingHost host({"北海道", ",hokkaido", "名前,", ""});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  EXPECT_EQ(site_.AllRequests(), 0);
  EXPECT_EQ(host.endResultCode, NothingWrittenCode);
  EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), "StepProgress"), 4);
  EXPECT_TRUE(host.statuses.empty());
}

TEST_F(CrawlFaults, AThirdPartOfATargetLineIsIgnoredAndLaterPagesAreWalked) {
  Serve("/ds/yado/k/p1", ResultPage(site_.Host(), 25, {"10001"}));
  Serve("/ds/yado/k/p2", ResultPage(site_.Host(), 25, {"10002"}));
  Serve("/ds/yado/k/p3", "<html><body>該当なし</body></html>\n", 404);
  Serve("/h/10001/10001_std.html", FacilityPage("一"));
  Serve("/h/10002/10002_std.html", FacilityPage("二"));
  site_.Start();
  TRecordingHost host({"K,k,extra"});
  ASSERT_TRUE(Run(host, site_.Host()).ended);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(site_.Requests("/ds/yado/k/p3"), 1);
  EXPECT_EQ(site_.Requests("/ds/yado/k/p4"), 0) << "a page without entries ends the target";
  EXPECT_EQ(host.statuses.back(), "K 施設情報 : 2件/25件 取得中...");
}

TEST_F(CrawlFaults, AnOutputFileThatCannotBeCreatedEndsTheRunBeforeAnyFetch) {
  site_.Start();
  TRecordingHost host({"A,a"});
  const TRunOutcome outcome = RunWorker(host, FastSettings(SiteAt(site_.Host()), dir_.File("db/tmp.dat")),
                                        dir_.File("no-such-folder/out.csv"));
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(host.endResultCode, OutputFailedCode);
  EXPECT_EQ(host.steps, std::vector<std::string>{"EndNotify"});
  EXPECT_EQ(site_.AllRequests(), 0);
}

TEST_F(CrawlFaults, EveryRequestCarriesTheFixedValues) {
  std::mutex mutex;
  std::vector<httplib::Headers> seen;
  std::vector<std::string> versions;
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
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t k = 0; k < seen.size(); ++k) {
    const auto value = [&](const char* name) {
      const auto found = seen[k].find(name);
      return found == seen[k].end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(versions[k], "HTTP/1.1");
    EXPECT_EQ(value("User-Agent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:81.0) Gecko/20100101 Firefox/81.0");
    EXPECT_EQ(value("Accept"), "text/html, application/xhtml+xml, image/jxr, */*");
    EXPECT_EQ(value("Accept-Language"), "ja-JP");
    EXPECT_EQ(value("Content-Encoding"), "none");
    EXPECT_EQ(value("Connection"), "Keep-Alive");
    EXPECT_EQ(seen[k].count("Accept-Encoding"), 0u);
  }
}

TEST(TPageFetcher, AStopCutsTheRetryWaitShortWithoutCallingTheSiteUnreachable) {
  TTempDir dir;
  TStopSignal stop;
  std::atomic<int> resultCode{RowsWrittenCode};
  TPageFetcher fetcher(dir.File("db/tmp.dat"), 10s, TDownloadOptions{{}, 5s, 5s, &stop}, resultCode);
  std::thread canceller([&stop] {
    std::this_thread::sleep_for(100ms);
    stop.Request();
  });
  TPageLines lines{"left over"};
  const auto start = std::chrono::steady_clock::now();
  const TFetchResult result = fetcher.FetchPage("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", lines);
  const auto took = std::chrono::steady_clock::now() - start;
  canceller.join();
  EXPECT_EQ(result, TFetchResult::Stopped);
  EXPECT_LT(took, 2s) << "the three-slice wait before the retry ends on the stop request";
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(resultCode, RowsWrittenCode);
}

}  // namespace
}  // namespace stf::test
