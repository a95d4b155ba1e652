// Runs paced per host against the sample site (its search host and its
// static host on ports of their own), side by side with run pacing: the
// same file, the same progress, and each host spared as the pause promises,
// read from the site's own request log.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/crawl/crawl_test_support.h"
#include "tools/sample_site/sample_site.h"
#include "tools/sample_site/site_pages.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds Pause{300};

class CrawlPacing : public ::testing::Test {
 protected:
  void StartSite(const sample::TSiteFaults& faults) {
    site_ = std::make_unique<sample::TSampleSite>("stayfetch.test", faults);
    ASSERT_TRUE(site_->Start(0, 0));
    ASSERT_TRUE(site_->Certificate().WriteCertPem(dir_.File("ca.pem")));
  }

  TWorkerSettings Settings(TPacing pacing) const {
    TSiteConfig site{site_->SearchHost(), "127.0.0.1:" + std::to_string(site_->HttpPort()), site_->StaticHost(),
                     site_->Domain(), dir_.File("ca.pem")};
    site.pacing = pacing;
    return FastSettings(site, "");
  }

  // One run into `csvName`; the host keeps what the run showed.
  void Run(TRecordingHost& host, TWorkerSettings settings, const std::string& csvName) {
    ASSERT_TRUE(RunWorker(host, settings, dir_.File(csvName), {}, 60s).ended);
    EXPECT_EQ(host.endOutcome, TRunOutcome::Completed);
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

// Two targets, the first over three result pages with a facility listed
// twice: the same bytes, steps, status lines and progress under either
// pacing.
TEST_F(CrawlPacing, BothPacingsWriteAndShowTheSameWhateverTheWalkMeets) {
  StartSite({});
  const std::vector<std::string> targets = {"三頁," + KeyWithTotal(21, 25, true), "小," + KeyWithTotal(3, 5)};
  std::map<TPacing, TRecordingHost> hosts;
  for (const TPacing pacing : {TPacing::Run, TPacing::PerHost}) {
    SCOPED_TRACE(NameOf(pacing));
    TRecordingHost& host = hosts.try_emplace(pacing, targets).first->second;
    Run(host, Settings(pacing), std::string(NameOf(pacing)) + ".csv");
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("per-host.csv")), ReadFileBytes(dir_.File("run.csv")));
  EXPECT_GT(ReadCsvRows(dir_.File("run.csv")).size(), 24u);
  EXPECT_EQ(hosts.at(TPacing::PerHost).steps, hosts.at(TPacing::Run).steps);
  EXPECT_EQ(hosts.at(TPacing::PerHost).statuses, hosts.at(TPacing::Run).statuses);
  EXPECT_EQ(hosts.at(TPacing::PerHost).progressValues, hosts.at(TPacing::Run).progressValues);
  EXPECT_EQ(hosts.at(TPacing::PerHost).endSummary.pagesFetched, hosts.at(TPacing::Run).endSummary.pagesFetched);
}

}  // namespace
}  // namespace stf::test
