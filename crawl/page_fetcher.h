#pragma once
// Fetches one page of the site into a list of lines, through the page file
// of the run, with a retry and the pause that spaces the requests.
#include <chrono>
#include <functional>
#include <string>

#include "crawl/page_downloader.h"
#include "crawl/page_lines.h"
#include "crawl/run_account.h"
#include "crawl/stop_signal.h"

namespace stf {

enum class TFetchResult {
  Fetched,  // `lines` holds the page (possibly no line at all)
  Failed,   // every attempt failed; LastFailure() says why
  Stopped,  // the stop request cut the fetch short
  Missing,  // answered 404 where that means "no such page" (TMissingPage::Absent)
};

// What a 404 answer means for the page asked for.
enum class TMissingPage {
  Failure,  // the page must exist: a 404 is a failed fetch like any error status
  Absent,   // the page may not exist: a 404 says so, without a retry
};

// A failed fetch as the run's account keeps it: the text is FailureText.
TMissReason MissReasonOf(const TFetchFailure& failure);

// Reads a page file whole into `lines`; false when it cannot be read.
bool LoadPageFile(const std::string& fileName, TPageLines& lines);

// What the fetches of a run cost: the time estimate and the run summary
// read it.
struct TFetchTally {
  int pagesFetched = 0;  // fetches that delivered a page
  int requests = 0;      // downloads begun, retries included
  std::chrono::steady_clock::duration requestTime{0};  // spent in those downloads, pauses excluded
  long long bytesReceived = 0;  // body bytes as transferred (compressed where the site compressed)
};

// How long to wait before retrying an answer of 429 or 503.
struct TRetryPolicy {
  // A Retry-After beyond this is cut to it: a site asking for hours is
  // better told to the user as a failure than waited for.
  std::chrono::seconds retryAfterCap{std::chrono::minutes(10)};
  // Without Retry-After the waits double from three slices up to this.
  std::chrono::seconds backOffCap{std::chrono::seconds(60)};
  // Requests in all for a page answered 429 or 503 (others get two).
  int busyAttempts = 4;
};

// Where the pause after an answered fetch is spent.
enum class TPauseAt {
  // Before FetchPage returns: nothing is asked of the site until it ends
  // (run pacing: one fetcher for every host).
  BeforeReturn,
  // Before the next request of this fetcher: FetchPage returns with the
  // answer at once, so the caller reads it while the host rests (per-host
  // pacing: one fetcher per host).
  BeforeNextRequest,
};

class TPageFetcher {
 public:
  TPageFetcher(std::string pageFileName, std::chrono::milliseconds waitSlice, TDownloadOptions options,
               TRetryPolicy retry = {}, TPauseAt pauseAt = TPauseAt::BeforeReturn);

  // Downloads `url` into the page file and loads it into `lines` (cleared
  // first). A failed download is retried once after up to three wait
  // slices; an answer of 429 or 503 ("busy") up to busyAttempts in all,
  // after the wait the site asked for or a doubling back-off. An address
  // off the site and a page file that cannot be written are not retried:
  // another request would fail the same way. When no attempt succeeds
  // LastFailure() says why. Every answered fetch is followed by a pause of
  // one slice, where `pauseAt` puts it.
  TFetchResult FetchPage(const std::string& url, TPageLines& lines,
                         TMissingPage missing = TMissingPage::Failure);

  // Waits `count` slices (at least one), ending early on the stop request.
  void WaitSlices(int count);

  // Called before a wait the site asked for (a busy answer), with its length.
  std::function<void(std::chrono::seconds)> onSiteWait;

  const TFetchTally& Tally() const { return tally_; }
  std::chrono::milliseconds Pause() const { return waitSlice_; }
  // Why the last failed fetch failed.
  const TFetchFailure& LastFailure() const { return lastFailure_; }

 private:
  // The wait before the retry that follows attempt `attempt` (from 0).
  std::chrono::milliseconds RetryWait(int attempt, bool busy) const;
  void Wait(std::chrono::milliseconds duration);
  void PauseAfterAnswer();

  std::string pageFileName_;
  std::chrono::milliseconds waitSlice_;
  const TStopSignal* stop_;
  TDownloader downloader_;
  TRetryPolicy retry_;
  TPauseAt pauseAt_;
  // TPauseAt::BeforeNextRequest: no request before this.
  std::chrono::steady_clock::time_point pauseEnd_{};
  TFetchTally tally_;
  TFetchFailure lastFailure_;
};

}  // namespace stf
