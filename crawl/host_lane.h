#pragma once
// One host's requests under per-host pacing: a TPageFetcher of its own (its
// connection, its page file, its pause) on a thread of its own, so that the
// requests of two hosts overlap while each host still sees one request at a
// time with the pause after each. The crawl's own thread asks a lane for a
// page and takes the answer; it reads pages and writes rows in the order it
// always does, only the waiting for the site overlaps.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "crawl/page_fetcher.h"

namespace stf {

// What the lanes of a run share with the thread that takes their answers:
// one mutex and one condition for all, so that thread can wait for an answer
// and, meanwhile, show the waits the site asked any lane for.
struct TLaneBoard {
  std::mutex mutex;
  std::condition_variable changed;
  // Waits a busy answer (429, 503) made a lane begin, not shown yet.
  std::deque<std::chrono::seconds> siteWaits;
};

class THostLane {
 public:
  // The fetcher is made here and used on the lane's thread only.
  THostLane(TLaneBoard& board, std::string pageFileName, std::chrono::milliseconds waitSlice, TDownloadOptions options,
            TRetryPolicy retry);
  // Ends the thread, after the fetch it is in: raise the stop request first
  // to end that within moments.
  ~THostLane();
  THostLane(const THostLane&) = delete;
  THostLane& operator=(const THostLane&) = delete;

  // The members below are called with the board's mutex held.

  // No fetch asked for whose answer was not taken.
  bool Idle() const { return state_ == TState::Idle; }
  // The fetch asked for (answered or not) is this one.
  bool Asked(const std::string& url, TMissingPage missing) const;
  // Asks for a fetch; the lane must be idle.
  void Begin(const std::string& url, TMissingPage missing);
  bool Answered() const { return state_ == TState::Answered; }
  // The answer as FetchPage gave it, once Answered(); the lane is idle again.
  TFetchResult Take(TPageLines& lines, TFetchFailure& failure);
  // The lane's fetches up to its last answer.
  const TFetchTally& Tally() const { return tally_; }
  const std::string& PageFileName() const { return pageFileName_; }

 private:
  enum class TState { Idle, Asked, Fetching, Answered };

  void Serve();

  TLaneBoard& board_;
  const std::string pageFileName_;
  TPageFetcher fetcher_;  // the lane's thread only
  // Under the board's mutex:
  TState state_ = TState::Idle;
  bool quit_ = false;
  std::string url_;
  TMissingPage missing_ = TMissingPage::Failure;
  TFetchResult result_ = TFetchResult::Failed;
  TPageLines lines_;
  TFetchFailure failure_;
  TFetchTally tally_;
  std::thread thread_;  // last: started once everything it reads is made
};

}  // namespace stf
