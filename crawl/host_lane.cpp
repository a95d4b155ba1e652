/*
 * Runs one lane's fetches on a thread of its own and passes requests and answers across the
 * board's mutex. Begin moves the state from Idle to Asked. Serve copies the request, sets
 * Fetching, fetches without the lock, then stores the result, lines, failure and tally and sets
 * Answered. Take moves the answer out and sets Idle again. Each change notifies the board's one
 * condition, which Serve and the taking thread both wait on.
 */
#include "crawl/host_lane.h"

namespace stf {

THostLane::THostLane(TLaneBoard& board, std::string pageFileName, std::chrono::milliseconds waitSlice,
                     TDownloadOptions options, TRetryPolicy retry)
    : board_(board),
      pageFileName_(std::move(pageFileName)),
      fetcher_(pageFileName_, waitSlice, std::move(options), retry, TPauseAt::BeforeNextRequest) {
  // Called on the lane's thread, outside the mutex.
  fetcher_.onSiteWait = [this](std::chrono::seconds wait) {
    {
      std::lock_guard lock(board_.mutex);
      board_.siteWaits.push_back(wait);
    }
    board_.changed.notify_all();
  };
  // The thread starts last, so Serve finds the fetcher and its onSiteWait callback already set.
  thread_ = std::thread([this] { Serve(); });
}

THostLane::~THostLane() {
  {
    std::lock_guard lock(board_.mutex);
    // Quit is set under the mutex so Serve's wait predicate cannot miss it; a fetch already
    // running ends first.
    quit_ = true;
  }
  board_.changed.notify_all();
  thread_.join();
}

bool THostLane::Asked(const std::string& url, TMissingPage missing) const {
  return state_ != TState::Idle && url_ == url && missing_ == missing;
}

void THostLane::Begin(const std::string& url, TMissingPage missing) {
  url_ = url;
  missing_ = missing;
  state_ = TState::Asked;
  board_.changed.notify_all();
}

TFetchResult THostLane::Take(TPageLines& lines, TFetchFailure& failure) {
  lines = std::move(lines_);
  lines_ = TPageLines();
  failure = failure_;
  state_ = TState::Idle;
  return result_;
}

// The fetch runs outside the mutex; only the handing over of the request and
// of the answer takes it.
void THostLane::Serve() {
  std::unique_lock lock(board_.mutex);
  for (;;) {
    // The predicate ignores spurious wakeups and the notifications meant for the taking thread.
    board_.changed.wait(lock, [this] { return quit_ || state_ == TState::Asked; });
    if (quit_) return;
    state_ = TState::Fetching;
    // These copies let the fetch use the request after the mutex is released.
    const std::string url = url_;
    const TMissingPage missing = missing_;
    lock.unlock();
    TPageLines lines;
    const TFetchResult result = fetcher_.FetchPage(url, lines, missing);
    lock.lock();
    result_ = result;
    lines_ = std::move(lines);
    failure_ = fetcher_.LastFailure();
    // The tally is copied under the mutex, so Tally() read with the mutex held matches the last
    // answer.
    tally_ = fetcher_.Tally();
    state_ = TState::Answered;
    board_.changed.notify_all();
  }
}

}  // namespace stf
