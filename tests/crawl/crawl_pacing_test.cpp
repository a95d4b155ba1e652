// Runs paced per host against the sample site (its search host and its
// static host on ports of their own), side by side with run pacing: the
// same file, the same progress, and each host spared as the pause promises,
// read from the site's own request log.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "crawl/crawl_fetches.h"
#include "crawl/run_journal.h"
#include "tests/crawl/crawl_test_support.h"
#include "tools/sample_site/sample_site.h"
#include "tools/sample_site/site_pages.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds Pause{300};

class CrawlPacing : public ::testing::Test {
 protected:
  // Starts the site with `faults`, on the ports of the one before if any.
  void StartSite(const sample::TSiteFaults& faults) {
    const int httpsPort = site_ ? site_->HttpsPort() : 0;
    const int httpPort = site_ ? site_->HttpPort() : 0;
    const int staticPort = site_ ? site_->StaticPort() : 0;
    site_.reset();
    site_ = std::make_unique<sample::TSampleSite>("stayfetch.test", faults);
    ASSERT_TRUE(site_->Start(httpsPort, httpPort, staticPort));
    ASSERT_TRUE(site_->Certificate().WriteCertPem(dir_.File("ca.pem")));
  }

  TWorkerSettings Settings(TPacing pacing) const {
    TSiteConfig site{site_->SearchHost(), "127.0.0.1:" + std::to_string(site_->HttpPort()), site_->StaticHost(),
                     site_->Domain(), dir_.File("ca.pem")};
    site.pacing = pacing;
    return FastSettings(site, dir_.File("db/page.dat"));
  }

  // One run into `csvName`; the host keeps what the run showed.
  void Run(TRecordingHost& host, TWorkerSettings settings, const std::string& csvName,
           TRunOutcome outcome = TRunOutcome::Completed) {
    ASSERT_TRUE(RunWorker(host, settings, dir_.File(csvName), {}, 60s).ended);
    EXPECT_EQ(host.endOutcome, outcome);
    for (const std::size_t lane : {0, 1}) {
      EXPECT_FALSE(std::filesystem::exists(LanePageFileName(settings.pageFileName, lane))) << "a page file outlives the run";
    }
  }

  // The paths the site was asked for, each as often as it was asked.
  std::multiset<std::string> PathsAsked() const {
    std::multiset<std::string> paths;
    for (const sample::TLoggedRequest& request : site_->RequestLog()) paths.insert(request.path);
    return paths;
  }

  TTempDir dir_;
  std::unique_ptr<sample::TSampleSite> site_;
};

const char* NameOf(TPacing pacing) { return pacing == TPacing::Run ? "run" : "per-host"; }

// A key whose listing has a total within [low, high], with one facility
// listed twice when `repeat`.
std::string KeyWithTotal(int low, int high, bool repeat = false) {
  for (int n = 0;; ++n) {
    const std::string key = "pace" + std::to_string(n);
    const sample::TListing listing = sample::ListingOf(key + "/p");
    const bool repeats = std::count(listing.ids.begin(), listing.ids.end(), listing.ids.front()) > 1;
    if (listing.total >= low && listing.total <= high && repeats == repeat) return key;
  }
}

// Each host's requests, sorted by their start: none begins before the one
// before it has ended and the pause has passed.
void ExpectEachHostSpared(const std::vector<sample::TLoggedRequest>& log) {
  std::map<std::string, std::vector<sample::TLoggedRequest>> byHost;
  for (const sample::TLoggedRequest& request : log) byHost[request.host].push_back(request);
  for (auto& [host, requests] : byHost) {
    std::ranges::sort(requests, {}, &sample::TLoggedRequest::start);
    for (std::size_t next = 1; next < requests.size(); ++next) {
      const auto gap = requests[next].start - requests[next - 1].end;
      EXPECT_GE(gap, Pause) << host << ": " << requests[next - 1].path << " then " << requests[next].path << " after "
                            << std::chrono::duration_cast<std::chrono::microseconds>(gap).count() << " µs";
    }
  }
}

// Some request of one host was answered while one of the other was.
bool HostsOverlap(const std::vector<sample::TLoggedRequest>& log) {
  for (const auto& one : log) {
    for (const auto& other : log) {
      if (one.host != other.host && one.start < other.end && other.start < one.end) return true;
    }
  }
  return false;
}

// Scripts that take longer than the pause: paced per host, the next facility
// page is asked for while a script is still being answered.
TEST_F(CrawlPacing, PerHostPacingWritesTheBytesOfRunPacingAndSparesEachHost) {
  StartSite({.slowScripts = 400ms});
  const std::string key = KeyWithTotal(3, 3);
  std::map<TPacing, std::vector<sample::TLoggedRequest>> logs;
  for (const TPacing pacing : {TPacing::Run, TPacing::PerHost}) {
    SCOPED_TRACE(NameOf(pacing));
    site_->ClearRequestLog();
    TRecordingHost host({"県," + key});
    TWorkerSettings settings = Settings(pacing);
    settings.waitSlice = Pause;
    Run(host, settings, std::string(NameOf(pacing)) + ".csv");
    logs[pacing] = site_->RequestLog();
    ASSERT_EQ(logs[pacing].size(), 1u + 2 * 3) << "the result page, then a page and a script per facility";
    ExpectEachHostSpared(logs[pacing]);
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("per-host.csv")), ReadFileBytes(dir_.File("run.csv")));
  EXPECT_EQ(ReadCsvRows(dir_.File("run.csv")).size(), 3u);
  EXPECT_FALSE(HostsOverlap(logs[TPacing::Run]));
  EXPECT_TRUE(HostsOverlap(logs[TPacing::PerHost])) << "the hosts' requests overlap";
}

// Two targets, the first over two result pages with a facility listed
// twice: the same bytes, steps, status lines and progress under either
// pacing, and the same pages asked for, none more. Then a run that found
// every third facility page unavailable, continued once the site answers:
// between the facilities it fetches again lie some it has, which are not
// asked for under either pacing, and the continued files are the same.
TEST_F(CrawlPacing, BothPacingsWriteAndShowTheSameWhateverTheWalkMeets) {
  StartSite({});
  const std::vector<std::string> targets = {"二頁," + KeyWithTotal(11, 15, true), "小," + KeyWithTotal(3, 5)};
  std::map<TPacing, TRecordingHost> hosts;
  std::map<TPacing, std::multiset<std::string>> asked;
  for (const TPacing pacing : {TPacing::Run, TPacing::PerHost}) {
    SCOPED_TRACE(NameOf(pacing));
    site_->ClearRequestLog();
    TRecordingHost& host = hosts.try_emplace(pacing, targets).first->second;
    Run(host, Settings(pacing), std::string(NameOf(pacing)) + ".csv");
    asked[pacing] = PathsAsked();
  }
  EXPECT_EQ(asked[TPacing::PerHost], asked[TPacing::Run]);
  EXPECT_EQ(ReadFileBytes(dir_.File("per-host.csv")), ReadFileBytes(dir_.File("run.csv")));
  EXPECT_GT(ReadCsvRows(dir_.File("run.csv")).size(), 13u);
  EXPECT_EQ(hosts.at(TPacing::PerHost).steps, hosts.at(TPacing::Run).steps);
  EXPECT_EQ(hosts.at(TPacing::PerHost).statuses, hosts.at(TPacing::Run).statuses);
  EXPECT_EQ(hosts.at(TPacing::PerHost).progressValues, hosts.at(TPacing::Run).progressValues);
  EXPECT_EQ(hosts.at(TPacing::PerHost).endSummary.pagesFetched, hosts.at(TPacing::Run).endSummary.pagesFetched);

  const std::size_t askedByAWholeRun = asked[TPacing::Run].size();
  StartSite({.unavailableFacilityModulus = 3});
  for (const TPacing pacing : {TPacing::Run, TPacing::PerHost}) {
    TRecordingHost host(targets);
    Run(host, Settings(pacing), std::string("continued-") + NameOf(pacing) + ".csv", TRunOutcome::Incomplete);
  }
  StartSite({});
  for (const TPacing pacing : {TPacing::Run, TPacing::PerHost}) {
    SCOPED_TRACE(NameOf(pacing));
    const std::string csv = dir_.File(std::string("continued-") + NameOf(pacing) + ".csv");
    TWorkerSettings settings = Settings(pacing);
    TJournalState state;
    ASSERT_EQ(CheckJournal(csv, {settings.outputEncoding, SiteIdentity(settings.site), true, targets}, state),
              TJournalCheck::Matches);
    settings.resumeFrom = state;
    site_->ClearRequestLog();
    TRecordingHost host(targets);
    Run(host, settings, std::string("continued-") + NameOf(pacing) + ".csv");
    asked[pacing] = PathsAsked();
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("continued-per-host.csv")), ReadFileBytes(dir_.File("continued-run.csv")));
  EXPECT_EQ(ReadCsvRows(dir_.File("continued-run.csv")).size(), ReadCsvRows(dir_.File("run.csv")).size());
  EXPECT_EQ(asked[TPacing::PerHost], asked[TPacing::Run]);
  EXPECT_LT(asked[TPacing::Run].size(), askedByAWholeRun) << "the continued runs fetch only what was missing";
}

}  // namespace
}  // namespace stf::test
