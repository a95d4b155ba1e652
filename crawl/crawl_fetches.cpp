/*
 * Routes page fetches either through a single run fetcher, with Run pacing, or through one
 * THostLane for each distinct allowed origin, each with its own page file. The lanes share board_:
 * its mutex guards lane state, and its condition variable and siteWaits queue let the fetching
 * thread wait for its lane's answer while passing site waits on to onSiteWait. Begin starts a page
 * ahead of time, and Fetch reuses a begun page for the same request or discards one begun for
 * another.
 */
#include "crawl/crawl_fetches.h"

#include <algorithm>
#include <cstdio>

namespace stf {

std::string LanePageFileName(const std::string& pageFileName, std::size_t lane) {
  // Lane 0 uses the name as given and lane 1 gets ".2" appended, so "pages" becomes "pages.2".
  return lane == 0 ? pageFileName : pageFileName + "." + std::to_string(lane + 1);
}

TCrawlFetches::TCrawlFetches(TPacing pacing, const std::string& pageFileName, std::chrono::milliseconds waitSlice,
                             TDownloadOptions options, TRetryPolicy retry)
    : waitSlice_(waitSlice), stop_(options.stop) {
  if (pacing == TPacing::Run) {
    runFetcher_.emplace(pageFileName, waitSlice, std::move(options), retry);
    // The lambda reads onSiteWait at call time, so a handler set after construction is still used.
    runFetcher_->onSiteWait = [this](std::chrono::seconds wait) {
      if (onSiteWait) onSiteWait(wait);
    };
    return;
  }
  for (const std::string& origin : options.allowedOrigins) {
    // Duplicates are dropped in first-seen order, so a lane's index equals its origin's index in
    // origins_.
    if (std::find(origins_.begin(), origins_.end(), origin) == origins_.end()) origins_.push_back(origin);
  }
  // With no allowed origins there is one lane under an empty origin, and LaneFor's fallback sends
  // every URL to it.
  if (origins_.empty()) origins_.emplace_back();
  for (std::size_t lane = 0; lane < origins_.size(); ++lane) {
    lanes_.push_back(
        std::make_unique<THostLane>(board_, LanePageFileName(pageFileName, lane), waitSlice, options, retry));
  }
}

TCrawlFetches::~TCrawlFetches() {
  std::vector<std::string> besideFiles;
  // The names are collected before the lanes are destroyed. Only the page files of lanes 1 and up
  // are removed, so lane 0's file, the name the caller gave, stays.
  for (std::size_t lane = 1; lane < lanes_.size(); ++lane) besideFiles.push_back(lanes_[lane]->PageFileName());
  lanes_.clear();
  for (const std::string& file : besideFiles) std::remove(file.c_str());
}

THostLane& TCrawlFetches::LaneFor(const std::string& url) {
  const auto found = std::find(origins_.begin(), origins_.end(), OriginOf(url));
  // A URL whose origin is not listed goes to lane 0.
  return *lanes_[found == origins_.end() ? 0 : static_cast<std::size_t>(found - origins_.begin())];
}

void TCrawlFetches::Begin(const std::string& url, TMissingPage missing) {
  // Nothing is begun ahead of time under Run pacing or once a stop is requested.
  if (runFetcher_ || (stop_ && stop_->IsSet())) return;
  std::lock_guard lock(board_.mutex);
  THostLane& lane = LaneFor(url);
  // A lane that is already busy ignores the request.
  if (lane.Idle()) lane.Begin(url, missing);
}

TFetchResult TCrawlFetches::Fetch(const std::string& url, TPageLines& lines, TMissingPage missing) {
  if (runFetcher_) {
    const TFetchResult result = runFetcher_->FetchPage(url, lines, missing);
    lastFailure_ = runFetcher_->LastFailure();
    return result;
  }
  std::unique_lock lock(board_.mutex);
  THostLane& lane = LaneFor(url);
  // The lane is busy with a different page or missing-page handling, so its answer is waited for
  // and thrown away before the lane can take this request.
  if (!lane.Idle() && !lane.Asked(url, missing)) {
    // Begun for a page the crawl no longer asks for: its answer goes.
    AwaitAnswer(lock, lane);
    TFetchFailure dropped;
    lane.Take(lines, dropped);
  }
  // If the lane already began this page, it stays idle-free and that fetch is reused instead of
  // being started again.
  if (lane.Idle()) lane.Begin(url, missing);
  AwaitAnswer(lock, lane);
  return lane.Take(lines, lastFailure_);
}

void TCrawlFetches::AwaitAnswer(std::unique_lock<std::mutex>& lock, THostLane& lane) {
  // Waits for a board change. Queued site waits are handed to onSiteWait with the lock released,
  // so the lanes can keep working while the handler runs.
  while (!lane.Answered()) {
    if (board_.siteWaits.empty()) {
      board_.changed.wait(lock);
      continue;
    }
    const std::chrono::seconds wait = board_.siteWaits.front();
    board_.siteWaits.pop_front();
    lock.unlock();
    if (onSiteWait) onSiteWait(wait);
    lock.lock();
  }
}

TFetchTally TCrawlFetches::Tally() const {
  if (runFetcher_) return runFetcher_->Tally();
  // The sum of every lane's counters is taken under the board mutex.
  std::lock_guard lock(board_.mutex);
  TFetchTally sum;
  for (const auto& lane : lanes_) {
    const TFetchTally& tally = lane->Tally();
    sum.pagesFetched += tally.pagesFetched;
    sum.requests += tally.requests;
    sum.requestTime += tally.requestTime;
    sum.bytesReceived += tally.bytesReceived;
  }
  return sum;
}

}  // namespace stf
