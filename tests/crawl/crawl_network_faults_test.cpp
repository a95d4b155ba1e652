// Runs of the worker against servers that behave as real networks do: a
// trickling or hanging server, rate limits, compressed bodies nobody asked
// for, certificates that cannot be trusted, links and redirects off the
// site, hostile pages. Each run is judged by what the user is told: the
// outcome, the cause named, the rows in the file.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "crawl/facility_record.h"
#include "crawl/run_journal.h"
#include "tests/crawl/crawl_test_support.h"
#include "tests/crawl/fault_site.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* Domain = "fault.test";

// Substring test used for status lines, URLs and reason texts.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An HTTP date `offset` from now, as Retry-After may carry it.
std::string HttpDate(std::chrono::seconds offset) {
  // gmtime_r gives the UTC fields without a shared static buffer. strftime writes the HTTP-date
  // layout into a 64-byte buffer, which is ample for that format.
  const std::time_t when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + offset);
  char text[64];
  std::tm parts{};
  gmtime_r(&when, &parts);
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

// expiredCertificate is forwarded to TFaultSite. Only CrawlExpiredCertificate passes true.
class CrawlNetworkFaults : public ::testing::Test {
 protected:
  explicit CrawlNetworkFaults(bool expiredCertificate = false) : site_(expiredCertificate) {}

  void SetUp() override {
    // A server thread writing to a connection the client has dropped must
    // not end the test program.
    signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(site_.Cert().WriteCertPem(dir_.File("ca.pem")));
  }

  // Uses FastSettings with the host in the first three TSiteConfig fields; tests adjust the
  // returned copy before running.
  TWorkerSettings Settings() const {
    return FastSettings(TSiteConfig{site_.Host(), site_.Host(), site_.Host(), Domain, dir_.File("ca.pem")},
                        dir_.File("db/tmp.dat"));
  }

  TWorkerRun Run(TRecordingHost& host, const TWorkerSettings& settings) {
    // Unlike the first file's fixture, this passes an empty callback and an explicit 100 s to
    // RunWorker.
    return RunWorker(host, settings, dir_.File("out.csv"), {}, 100s);
  }
  TWorkerRun Run(TRecordingHost& host) { return Run(host, Settings()); }

  std::vector<std::vector<std::string>> Rows() const { return ReadCsvRows(dir_.File("out.csv")); }

  // One facility 10001 behind result page "/ds/yado/<path>/p1".
  void ServeOneFacility(const std::string& path) {
    site_.Serve("/ds/yado/" + path + "/p1", ResultPage(site_.Host(), 1, {"10001"}));
    site_.Serve("/h/10001/10001_std.html", FacilityPage("宿"));
  }

  // The user-facing cause text, built by FailureText from the run's last failure.
  std::string CauseOf(const TRecordingHost& host) const { return FailureText(host.endFailure); }

  TTempDir dir_;
  TFaultSite site_;
};

// Each byte arrives 200 ms after the last, so the transfer never stalls yet never finishes. Only
// the 2 s request deadline ends it: two attempts, then SiteUnreachable with a Timeout kind.
TEST_F(CrawlNetworkFaults, AServerThatTricklesBytesEndsAtTheRequestDeadline) {
  site_.Server().Get("/ds/yado/slow/p1", [this](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/html", [this](std::size_t, httplib::DataSink& sink) {
      // One byte now and then: never a stall, never an end.
      if (site_.closing || !sink.write("<", 1)) return false;
      std::this_thread::sleep_for(200ms);
      return true;
    });
  });
  site_.Start();
  TWorkerSettings settings = Settings();
  settings.site.requestTimeout = 2s;
  TRecordingHost host({"遅い,slow"});
  const TWorkerRun run = Run(host, settings);
  ASSERT_TRUE(run.ended);
  EXPECT_LT(run.duration, 15s) << "two attempts of two seconds each";
  EXPECT_EQ(host.endOutcome, TRunOutcome::SiteUnreachable);
  EXPECT_EQ(host.endFailure.kind, TFailureKind::Timeout);
  EXPECT_EQ(CauseOf(host), site_.Host() + ": タイムアウト");
}

TEST_F(CrawlNetworkFaults, AHostThatStopsAnsweringStopsTheRunAndKeepsTheJournal) {
  std::atomic<bool> hanging{false};
  site_.Serve("/ds/yado/a/p1", ResultPage(site_.Host(), 2, {"10001", "10002"}));
  site_.Serve("/h/10001/10001_std.html", FacilityPage("宿1"));
  // Accepts the request and then never answers, as a server whose back end
  // has gone does.
  site_.Server().Get(R"(/(h/10002/.*|ds/yado/[bc]/p1))", [&](const httplib::Request&, httplib::Response& response) {
    while (hanging && !site_.closing) std::this_thread::sleep_for(10ms);
    response.set_content(FacilityPage("宿2"), "text/html");
  });
  site_.Start();
  hanging = true;
  TWorkerSettings settings = Settings();
  settings.site.requestTimeout = 1s;
  // Trace: 10002 times out twice, which counts as one failed fetch, the first in a row. B's first
  // page then times out twice, the second in a row, which halts the run. Target C is never begun,
  // and only 10001's row is written.
  settings.site.hostFailureLimit = 2;
  TRecordingHost host({"A,a", "B,b", "C,c"});
  const TWorkerRun run = Run(host, settings);
  // Cleared after the run so any handler still looping can return and the server can stop.
  hanging = false;
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete);
  ASSERT_TRUE(host.endAccount.halted);
  EXPECT_EQ(host.endAccount.halted->text, "同じホストへの取得が 2 回続けて失敗しました。" + site_.Host() + ": タイムアウト");
  EXPECT_EQ(host.endAccount.targets[2].walk, TWalkEnd::NotBegun);
  EXPECT_EQ(CauseOf(host), site_.Host() + ": タイムアウト");
  EXPECT_EQ(site_.Requests("/h/10002/10002_std.html"), 2) << "one failed fetch: its two attempts";
  EXPECT_EQ(site_.Requests("/ds/yado/b/p1"), 2) << "the second failure in a row stops the run";
  EXPECT_EQ(site_.Requests("/ds/yado/c/p1"), 0);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(JournalFileName(dir_.File("out.csv")))) << "kept for the resume";
}

// Failures and successes alternate: 10001 fails, 10002 succeeds, 10003 fails, 10004 succeeds. No
// two failures are consecutive, so a limit of 2 never halts the run, yet the last cause is still
// HTTP 500.
TEST_F(CrawlNetworkFaults, AHostThatAnswersAgainBeforeTheLimitKeepsTheRunGoing) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 4, {"10001", "10002", "10003", "10004"}));
  for (const char* id : {"10001", "10003"}) site_.Serve(std::string("/h/") + id + "/" + id + "_std.html", "", 500);
  for (const char* id : {"10002", "10004"}) {
    site_.Serve(std::string("/h/") + id + "/" + id + "_std.html", FacilityPage(std::string("宿") + id));
  }
  site_.Start();
  TWorkerSettings settings = Settings();
  settings.site.hostFailureLimit = 2;
  TRecordingHost host({"T,t"});
  ASSERT_TRUE(Run(host, settings).ended);
  EXPECT_FALSE(host.endAccount.halted);
  EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete) << "two facilities skipped";
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(CauseOf(host), site_.Host() + ": HTTP 500");
}

TEST_F(CrawlNetworkFaults, RateLimitsAreWaitedForAsTheSiteAsksAndSaidOnTheStatusLine) {
  // Each case gives a Retry-After value, a cap on it, the busy status, the number of busy answers,
  // a fragment expected on a status line, and the run's least duration.
  struct TCase {
    std::string retryAfter;  // empty: none
    std::chrono::seconds cap;
    int status;
    int busyAnswers;
    std::string statusLineWait;
    std::chrono::milliseconds leastDuration;
  };
  const std::vector<TCase> cases = {
      {"1", 600s, 429, 1, "（サイトが混雑しているため 1 秒待っています）", 1000ms},
      {HttpDate(3s), 600s, 503, 1, "秒待っています）", 1000ms},
      {"3600", 1s, 429, 1, "（サイトが混雑しているため 1 秒待っています）", 1000ms},
      {"", 600s, 503, 3, "（サイトが混雑しているため 1 秒待っています）", 0ms},
  };
  std::atomic<int> busyLeft{0};
  // The server thread reads current, so it is set before each run begins.
  const TCase* current = nullptr;
  site_.Server().Get("/ds/yado/busy/p1", [&](const httplib::Request&, httplib::Response& response) {
    // The post-decrement compares the old value. With busyLeft 3, the first three requests get the
    // busy answer and the fourth gets the real page.
    if (busyLeft-- > 0) {
      response.status = current->status;
      if (!current->retryAfter.empty()) response.set_header("Retry-After", current->retryAfter);
      response.set_content("<html><body>busy</body></html>\n", "text/html");
      return;
    }
    response.set_content(ResultPage(site_.Host(), 1, {"10001"}), "text/html");
  });
  site_.Serve("/h/10001/10001_std.html", FacilityPage("宿"));
  site_.Start();
  for (const TCase& c : cases) {
    current = &c;
    busyLeft = c.busyAnswers;
    TWorkerSettings settings = Settings();
    settings.retry.retryAfterCap = c.cap;
    TRecordingHost host({"混雑,busy"});
    const TWorkerRun run = Run(host, settings);
    ASSERT_TRUE(run.ended) << c.retryAfter;
    EXPECT_EQ(host.endOutcome, TRunOutcome::Completed) << c.retryAfter;
    EXPECT_EQ(Rows().size(), 1u) << c.retryAfter;
    EXPECT_GE(run.duration, c.leastDuration) << c.retryAfter;
    EXPECT_LT(run.duration, 10s) << c.retryAfter;
    const auto waits = std::count_if(host.statuses.begin(), host.statuses.end(),
                                     [](const std::string& line) { return Has(line, "混雑しているため"); });
    // One "busy" status line is expected per busy answer.
    EXPECT_EQ(waits, c.busyAnswers) << c.retryAfter;
    EXPECT_TRUE(std::any_of(host.statuses.begin(), host.statuses.end(),
                            [&](const std::string& line) { return Has(line, c.statusLineWait); }))
        << c.retryAfter << ": " << host.statuses.front();
  }
}

TEST_F(CrawlNetworkFaults, CompressedBodiesAreDecodedWhetherAskedForOrNot) {
  // Builds a handler that always labels its body with the given Content-Encoding and sends it
  // compressed with the matching setting.
  const auto compressedAnswer = [](std::string body, const char* coding) {
    return [body = std::move(body), coding](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Encoding", coding);
      response.set_content(Compressed(body, std::string(coding) == "gzip" ? 31 : 15), "application/octet-stream");
    };
  };
  site_.Server().Get("/ds/yado/z/p1", compressedAnswer(ResultPage(site_.Host(), 2, {"10001", "10002"}), "gzip"));
  site_.Server().Get("/h/10001/10001_std.html", compressedAnswer(FacilityPage("圧縮の宿"), "deflate"));
  site_.Server().Get("/share/actionvirus/2/10001.js", compressedAnswer("var antiCovid = 1;\n", "gzip"));
  // An unknown coding cannot be decoded, so 10002 is skipped, and its reason becomes the run's
  // cause.
  site_.Server().Get("/h/10002/10002_std.html", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "x-unknown");
    response.set_content("????", "text/html");
  });
  site_.Start();
  TRecordingHost host({"Z,z"});
  ASSERT_TRUE(Run(host).ended);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][FacilityField::Name], "圧縮の宿");
  EXPECT_EQ(rows[0][FacilityField::Description], "説明");
  EXPECT_EQ(rows[0][FacilityField::InfectionMeasures], "有り");
  EXPECT_EQ(CauseOf(host), site_.Host() + ": 圧縮を展開できません");
  ASSERT_EQ(host.endSummary.skippedFacilities.size(), 1u);
  EXPECT_EQ(host.endSummary.skippedFacilities[0].reason.text, site_.Host() + ": 圧縮を展開できません");
}

TEST_F(CrawlNetworkFaults, AnUntrustedCertificateIsNamedAsTheCause) {
  // The site's certificate is not signed by this unrelated one, so naming it as the CA makes
  // verification fail with an unknown issuer.
  const sample::TSelfSignedCert other;
  ASSERT_TRUE(other.WriteCertPem(dir_.File("other-ca.pem")));
  ServeOneFacility("t");
  site_.Start();
  TWorkerSettings settings = Settings();
  settings.site.caFile = dir_.File("other-ca.pem");
  TRecordingHost host({"T,t"});
  ASSERT_TRUE(Run(host, settings).ended);
  EXPECT_EQ(host.endOutcome, TRunOutcome::SiteUnreachable);
  EXPECT_EQ(CauseOf(host), site_.Host() + ": 証明書を検証できません（発行者不明）");
}

// Same fixture, but the site presents an expired certificate, which the worker must report by that
// cause.
class CrawlExpiredCertificate : public CrawlNetworkFaults {
 protected:
  CrawlExpiredCertificate() : CrawlNetworkFaults(true) {}
};

TEST_F(CrawlExpiredCertificate, AnExpiredCertificateIsNamedAsTheCause) {
  ServeOneFacility("t");
  site_.Start();
  TRecordingHost host({"T,t"});
  ASSERT_TRUE(Run(host).ended);
  EXPECT_EQ(host.endOutcome, TRunOutcome::SiteUnreachable);
  EXPECT_EQ(CauseOf(host), site_.Host() + ": 証明書を検証できません（期限切れ）");
}

TEST_F(CrawlNetworkFaults, LinksAndRedirectsOffTheSiteAreNotFollowed) {
  TFaultSite elsewhere;
  elsewhere.Serve("/h/10002/10002_std.html", FacilityPage("外の宿"));
  elsewhere.Serve("/h/10003/10003_std.html", FacilityPage("外の宿"));
  elsewhere.Start();
  std::string page = ResultPage(site_.Host(), 4, {"10001", "10002", "10003", "10004"});
  // 10002 links to another host; 10004's link is relative.
  page.replace(page.find(site_.Host() + "/h/10002"), site_.Host().size(), elsewhere.Host());
  page.replace(page.find("https://" + site_.Host() + "/h/10004"), 8 + site_.Host().size(), "");
  site_.Serve("/ds/yado/t/p1", page);
  site_.Serve("/h/10001/10001_std.html", FacilityPage("宿"));
  // 10003 is on the site but redirects to the other host over plain http.
  site_.Server().Get("/h/10003/10003_std.html", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("http://" + elsewhere.Host() + "/h/10003/10003_std.html");
  });
  site_.Start();
  TRecordingHost host({"T,t"});
  ASSERT_TRUE(Run(host).ended);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(elsewhere.AllRequests(), 0);
  EXPECT_EQ(site_.Requests("/h/10003/10003_std.html"), 1) << "not retried: another request would go the same way";
  const auto& skipped = host.endSummary.skippedFacilities;
  // Skipped in page order: 10002 (off-site link), 10003 (off-site redirect), 10004 (relative
  // link).
  ASSERT_EQ(skipped.size(), 3u);
  EXPECT_TRUE(Has(skipped[0].url, elsewhere.Host() + "/h/10002"));
  EXPECT_TRUE(Has(skipped[0].reason.text, "サイトの外へのアドレスです: https://" + elsewhere.Host())) << skipped[0].reason.text;
  EXPECT_TRUE(Has(skipped[1].reason.text, "サイトの外へのアドレスです: http://" + elsewhere.Host())) << skipped[1].reason.text;
  EXPECT_EQ(skipped[2].reason.text, "アドレスがありません（リンクが相対アドレスか、見つかりません）");
  EXPECT_EQ(CauseOf(host), "アドレスがありません（リンクが相対アドレスか、見つかりません）")
      << "the relative link is the last failure";
}

TEST_F(CrawlNetworkFaults, HostilePagesNeitherExhaustMemoryNorPutNulBytesInTheFile) {
  site_.Serve("/ds/yado/t/p1", ResultPage(site_.Host(), 2, {"10001", "10002"}));
  // The 7 bytes are 宿 (3), a NUL (1) and 名 (3). Without the length, the string would stop at the
  // NUL.
  site_.Serve("/h/10001/10001_std.html", FacilityPage(std::string("宿\0名", 7)));
  // Just under the page cap, nothing but line ends (sent as it is: a type
  // the server does not compress).
  const std::string newlines(63 * 1024 * 1024, '\n');
  site_.Server().Get("/h/10002/10002_std.html", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(newlines, "application/octet-stream");
  });
  site_.Start();
  TRecordingHost host({"T,t"});
  ASSERT_TRUE(Run(host).ended);
  const std::string csv = ReadFileBytes(dir_.File("out.csv"));
  EXPECT_EQ(csv.find('\0'), std::string::npos);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // The NUL is dropped from the field, joining the two characters.
  EXPECT_EQ(rows[0][FacilityField::Name], "宿名");
  EXPECT_EQ(rows[1][FacilityField::Id], "10002");
  // The huge page of line ends still yields a row, with an empty name.
  EXPECT_EQ(rows[1][FacilityField::Name], "");
}

}  // namespace
}  // namespace stf::test
