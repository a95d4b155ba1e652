#pragma once
// The fetches of a crawl, paced as the site's setting says (TPacing):
// - run: one TPageFetcher on the crawl's thread; each request is followed by
//   the pause before anything else is asked, whatever the host.
// - per-host: one THostLane (a fetcher on a thread of its own) per host of
//   the site. A host sees one request at a time and the pause after each of
//   its requests; requests to two hosts overlap. The crawl asks for the
//   next page of one host (Begin) while it waits for the answer of another.
//
// One worker per host was chosen over one thread driving several transfers
// with libcurl's multi interface: each lane keeps the fetcher the run pacing
// uses (retries, busy answers, the page file, the stop request) as it is,
// and only handing a request over and taking its answer is shared.
//
// Either way Fetch returns what TPageFetcher::FetchPage returns for the
// address, and every callback runs on the thread that calls Fetch.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crawl/host_lane.h"
#include "crawl/page_fetcher.h"
#include "crawl/site_config.h"

namespace stf {

// The page file of lane `lane` (from 0) of a run whose page file is
// `pageFileName`: the first lane uses it as it is, the others a file beside
// it ("<page file>.2").
std::string LanePageFileName(const std::string& pageFileName, std::size_t lane);

class TCrawlFetches {
 public:
  // Per-host pacing gives each origin of options.allowedOrigins a lane;
  // an address of any other origin goes to the first lane, which fails it
  // without a request.
  TCrawlFetches(TPacing pacing, const std::string& pageFileName, std::chrono::milliseconds waitSlice,
                TDownloadOptions options, TRetryPolicy retry);
  // Ends the lanes (after the fetches they are in) and removes the page
  // files made beside the run's own.
  ~TCrawlFetches();
  TCrawlFetches(const TCrawlFetches&) = delete;
  TCrawlFetches& operator=(const TCrawlFetches&) = delete;

  // Per-host pacing: starts fetching `url` on its host's lane, when that
  // lane is idle and no stop is requested, for a later Fetch of the same
  // address and kind. Run pacing: nothing (a request begins only in Fetch).
  void Begin(const std::string& url, TMissingPage missing = TMissingPage::Failure);
  // The answer for `url`: the one begun for it, else a fetch made now.
  TFetchResult Fetch(const std::string& url, TPageLines& lines, TMissingPage missing = TMissingPage::Failure);

  // Why the last failed Fetch failed.
  const TFetchFailure& LastFailure() const { return lastFailure_; }
  // The run's fetches so far, all hosts together.
  TFetchTally Tally() const;
  std::chrono::milliseconds Pause() const { return waitSlice_; }
  // Requests to two hosts overlap: per-host pacing on a site of two hosts.
  bool OverlapsHosts() const { return lanes_.size() > 1; }

  // Called before a wait the site asked for (a busy answer), with its
  // length, on the thread that calls Fetch.
  std::function<void(std::chrono::seconds)> onSiteWait;

 private:
  THostLane& LaneFor(const std::string& url);
  // Waits for the lane's answer, showing the waits the site asks for meanwhile.
  void AwaitAnswer(std::unique_lock<std::mutex>& lock, THostLane& lane);

  const std::chrono::milliseconds waitSlice_;
  const TStopSignal* stop_;
  std::optional<TPageFetcher> runFetcher_;  // run pacing
  TFetchFailure lastFailure_;
  mutable TLaneBoard board_;                // before the lanes, which use it until they end
  std::vector<std::string> origins_;        // of lanes_, in the same order
  std::vector<std::unique_ptr<THostLane>> lanes_;
};

}  // namespace stf
