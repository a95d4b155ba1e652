// Runs paced per host against the sample site (its search host and its
// static host on ports of their own), side by side with run pacing: the
// same file, the same progress, and each host spared as the pause promises,
// read from the site's own request log.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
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

  // Runs again on the file a run left incomplete, from that run's journal,
  // with the site's request log cleared first.
  void Continue(TPacing pacing, const std::vector<std::string>& targets, const std::string& csvName) {
    TWorkerSettings settings = Settings(pacing);
    TJournalState state;
    ASSERT_EQ(CheckJournal(dir_.File(csvName), {settings.outputEncoding, SiteIdentity(settings.site), true, targets},
                           state),
              TJournalCheck::Matches);
    settings.resumeFrom = state;
    site_->ClearRequestLog();
    TRecordingHost host(targets);
    Run(host, settings, csvName);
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
    ASSERT_NO_FATAL_FAILURE(Continue(pacing, targets, std::string("continued-") + NameOf(pacing) + ".csv"));
    asked[pacing] = PathsAsked();
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("continued-per-host.csv")), ReadFileBytes(dir_.File("continued-run.csv")));
  EXPECT_EQ(ReadCsvRows(dir_.File("continued-run.csv")).size(), ReadCsvRows(dir_.File("run.csv")).size());
  EXPECT_EQ(asked[TPacing::PerHost], asked[TPacing::Run]);
  EXPECT_LT(asked[TPacing::Run].size(), askedByAWholeRun) << "the continued runs fetch only what was missing";
}

// A run stopped as it begins the second listing of a facility, then
// continued: the first listing is complete and the second is not (the
// journal keeps a facility's listings apart). The continued walk reaches the
// second listing passing over every entry from the page's start, or, when a
// facility page between the two listings was unavailable, from the entry
// after that page, which it fetches again: either way the facility's
// listings are counted from the page's start. Under either pacing the
// continued run fetches only what it lacks and the file ends with the bytes
// of an uninterrupted run.
TEST_F(CrawlPacing, AContinuedRunFetchesTheSecondListingOfAFacilityItHasOnce) {
  StartSite({});
  // A listing of one page whose last entry is its first facility again.
  const std::string key = KeyWithTotal(4, sample::EntriesPerPage, true);
  const std::vector<std::uint32_t> ids = sample::ListingOf(key + "/p").ids;
  const int total = static_cast<int>(ids.size());
  const std::vector<std::string> targets = {"県," + key};
  TRecordingHost whole(targets);
  Run(whole, Settings(TPacing::Run), "whole.csv");

  for (const bool unavailableBetween : {false, true}) {
    SCOPED_TRACE(unavailableBetween ? "a page between the listings unavailable" : "every page between them fetched");
    // A modulus that takes some facility between the two listings and not
    // the repeated one.
    std::uint32_t modulus = 0;
    if (unavailableBetween) {
      const auto between = std::ranges::subrange(ids.begin() + 1, ids.end() - 1);
      modulus = 2;
      while (ids.front() % modulus == 0 ||
             std::ranges::none_of(between, [&](std::uint32_t id) { return id % modulus == 0; })) {
        ++modulus;
      }
    }
    std::set<std::string> fetchedAgain;
    for (const std::uint32_t id : ids) {
      if ((modulus > 0 && id % modulus == 0) || id == ids.front()) {
        fetchedAgain.insert("/hotel/" + std::to_string(id) + "/" + std::to_string(id) + "_std.html");
      }
    }
    const auto csvName = [&](TPacing pacing) {
      return std::string(unavailableBetween ? "after-a-miss-" : "continued-") + NameOf(pacing) + ".csv";
    };

    StartSite({.unavailableFacilityModulus = modulus});
    for (const TPacing pacing : {TPacing::Run, TPacing::PerHost}) {
      SCOPED_TRACE(NameOf(pacing));
      // The stop comes while the last listing is shown as begun, before its
      // fetch.
      std::promise<void> lastBegun;
      std::promise<void> stopped;
      TRecordingHost host(targets);
      host.onStatus = [&, fired = false](const TRunState& run) mutable {
        if (fired || run.TargetDone != total) return;
        fired = true;
        lastBegun.set_value();
        stopped.get_future().wait_for(10s);
      };
      ASSERT_TRUE(RunWorker(host, Settings(pacing), dir_.File(csvName(pacing)), [&](TMyThread& thread) {
                    ASSERT_EQ(lastBegun.get_future().wait_for(20s), std::future_status::ready);
                    thread.Terminate();
                    stopped.set_value();
                  }).ended);
      EXPECT_EQ(host.endOutcome, TRunOutcome::Stopped);
    }

    StartSite({});
    for (const TPacing pacing : {TPacing::Run, TPacing::PerHost}) {
      SCOPED_TRACE(NameOf(pacing));
      ASSERT_NO_FATAL_FAILURE(Continue(pacing, targets, csvName(pacing)));
      EXPECT_EQ(ReadFileBytes(dir_.File(csvName(pacing))), ReadFileBytes(dir_.File("whole.csv")));
      // The stopped run's last request may reach the site's log late: the
      // pages asked are compared as a set.
      std::set<std::string> facilityPagesAsked;
      for (const std::string& path : PathsAsked()) {
        if (path.starts_with("/hotel/")) facilityPagesAsked.insert(path);
      }
      EXPECT_EQ(facilityPagesAsked, fetchedAgain);
    }
  }
}

// A site whose total line counts fewer facilities than its pages list: the
// walk begins the stated total and not one facility more, whether the total
// falls on the first result page or a later one, and per-host pacing begins
// no request the walk does not make.
TEST_F(CrawlPacing, NeitherPacingAsksForAFacilityPastTheStatedTotal) {
  constexpr int Understated = 3;
  StartSite({.understatedTotal = Understated});
  const std::vector<std::string> keys = {KeyWithTotal(6, 9), KeyWithTotal(14, 19)};
  const std::vector<std::string> targets = {"一頁," + keys[0], "二頁," + keys[1]};
  std::map<TPacing, std::multiset<std::string>> asked;
  for (const TPacing pacing : {TPacing::Run, TPacing::PerHost}) {
    SCOPED_TRACE(NameOf(pacing));
    site_->ClearRequestLog();
    TRecordingHost host(targets);
    Run(host, Settings(pacing), std::string(NameOf(pacing)) + ".csv");
    asked[pacing] = PathsAsked();
    int statedTotals = 0;
    for (std::size_t target = 0; target < keys.size(); ++target) {
      const sample::TListing listing = sample::ListingOf(keys[target] + "/p");
      const int stated = listing.total - Understated;
      statedTotals += stated;
      EXPECT_EQ(host.endAccount.targets.at(target).begun, stated);
      const std::string firstUnbegun = "/hotel/" + std::to_string(listing.ids.at(stated)) + "/";
      EXPECT_FALSE(std::ranges::any_of(asked[pacing], [&](const std::string& path) { return path.starts_with(firstUnbegun); }))
          << keys[target] << ": the facility after the stated total was asked for";
    }
    EXPECT_EQ(std::ranges::count_if(asked[pacing], [](const std::string& path) { return path.starts_with("/hotel/"); }),
              statedTotals);
    EXPECT_EQ(ReadCsvRows(dir_.File(std::string(NameOf(pacing)) + ".csv")).size(), static_cast<std::size_t>(statedTotals));
  }
  EXPECT_EQ(asked[TPacing::PerHost], asked[TPacing::Run]);
  EXPECT_EQ(ReadFileBytes(dir_.File("per-host.csv")), ReadFileBytes(dir_.File("run.csv")));
}

}  // namespace
}  // namespace stf::test
