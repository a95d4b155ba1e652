/*
 * Fetches one page by downloading it into the run's page file and loading that file into a
 * TPageLines, retrying when a download fails. FetchPage runs each attempt. It first waits out any
 * pause left from the previous answer, then removes the page file, calls the downloader and adds
 * the request to tally_. It then sorts the result into fetched, missing, stopped or failed.
 * IsFinal and IsBusyAnswer decide whether another attempt follows and which wait RetryWait
 * chooses. Every wait goes through WaitSlices or Wait, so a set stop signal cuts it short.
 */
#include "crawl/page_fetcher.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>


namespace stf {
namespace {

constexpr long NotFoundStatus = 404;
constexpr long TooManyRequestsStatus = 429;
constexpr long UnavailableStatus = 503;
constexpr int OrdinaryAttempts = 2;
constexpr int FirstRetrySlices = 3;

// Only an HttpStatus failure with 429 or 503 counts as busy; other kinds carrying those numbers do
// not.
bool IsBusyAnswer(const TFetchFailure& failure) {
  return failure.kind == TFailureKind::HttpStatus &&
         (failure.status == TooManyRequestsStatus || failure.status == UnavailableStatus);
}

// Failures that another request cannot mend: nothing was asked of the site.
bool IsFinal(const TFetchFailure& failure) {
  return failure.IsLocal() || failure.kind == TFailureKind::OffSite || failure.kind == TFailureKind::BadAddress;
}

}  // namespace

// Folds the many failure kinds into the few a caller decides on; kinds not listed here, OffSite
// among them, become Other, and the text always comes from FailureText.
TMissReason MissReasonOf(const TFetchFailure& failure) {
  TMissKind kind = TMissKind::Other;
  switch (failure.kind) {
    case TFailureKind::HttpStatus:
      kind = TMissKind::HttpStatus;
      break;
    case TFailureKind::Timeout:
      kind = TMissKind::Timeout;
      break;
    case TFailureKind::Certificate:
    case TFailureKind::Tls:
      kind = TMissKind::Tls;
      break;
    case TFailureKind::NameResolution:
    case TFailureKind::ConnectionRefused:
    case TFailureKind::ConnectionLost:
      kind = TMissKind::Connection;
      break;
    default:
      break;
  }
  return {kind, FailureText(failure)};
}

// Read straight into the string the lines keep, so the page is in memory
// once.
bool LoadPageFile(const std::string& fileName, TPageLines& lines) {
  // Opening at the end makes tellg the file size, so the string is sized once and filled by a
  // single read.
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  lines = TPageLines(std::move(bytes));
  return true;
}

TPageFetcher::TPageFetcher(std::string pageFileName, std::chrono::milliseconds waitSlice, TDownloadOptions options,
                           TRetryPolicy retry, TPauseAt pauseAt)
    : pageFileName_(std::move(pageFileName)),
      waitSlice_(waitSlice),
      stop_(options.stop),
      downloader_(std::move(options)),
      retry_(retry),
      pauseAt_(pauseAt) {}

void TPageFetcher::WaitSlices(int count) {
  // A count of zero or less still waits one slice; with a stop signal the loop returns as soon as
  // the signal is found set or becomes set during a slice.
  for (int slice = 0; slice < std::max(count, 1); ++slice) {
    if (!stop_) {
      std::this_thread::sleep_for(waitSlice_);
    } else if (stop_->IsSet() || stop_->WaitFor(waitSlice_)) {
      return;
    }
  }
}

void TPageFetcher::Wait(std::chrono::milliseconds duration) {
  if (!stop_) {
    std::this_thread::sleep_for(duration);
  } else if (!stop_->IsSet()) {
    stop_->WaitFor(duration);
  }
}

void TPageFetcher::PauseAfterAnswer() {
  if (pauseAt_ == TPauseAt::BeforeReturn) {
    WaitSlices(1);
  } else {
    pauseEnd_ = std::chrono::steady_clock::now() + waitSlice_;
  }
}

// Example with a 1000 ms slice: first is 3000 ms; a busy answer without Retry-After waits 3000,
// 6000, then 12000 ms after attempts 0, 1 and 2, never more than the larger of first and
// backOffCap.
std::chrono::milliseconds TPageFetcher::RetryWait(int attempt, bool busy) const {
  const std::chrono::milliseconds first = waitSlice_ * FirstRetrySlices;
  if (!busy) return first;
  const std::chrono::seconds asked = downloader_.LastRetryAfter();
  if (asked.count() >= 0) return std::min<std::chrono::milliseconds>(asked, retry_.retryAfterCap);
  const std::chrono::milliseconds cap = std::max<std::chrono::milliseconds>(first, retry_.backOffCap);
  // The shift is bounded at 20, so large attempt numbers cannot overflow the shift or the product.
  return std::min<std::chrono::milliseconds>(first * (1LL << std::min(attempt, 20)), cap);
}

// The page file is removed before each download, so a failed download can
// never leave the previous page behind to be parsed a second time. A stop
// request is not a failure of the site: it neither retries nor counts as a
// failure. An error status is: the body is the server's error page,
// whose headings and links would be read as entries and facilities.
TFetchResult TPageFetcher::FetchPage(const std::string& url, TPageLines& lines, TMissingPage missing) {
  // Cleared first, so every result other than Fetched leaves `lines` empty, and no earlier page
  // can pass for this one.
  lines.clear();
  lastFailure_ = {};
  if (pauseAt_ == TPauseAt::BeforeNextRequest) {
    const auto rest = pauseEnd_ - std::chrono::steady_clock::now();
    if (rest > rest.zero()) Wait(std::chrono::ceil<std::chrono::milliseconds>(rest));
    if (stop_ && stop_->IsSet()) return TFetchResult::Stopped;
  }
  bool busy = false;
  for (int attempt = 0;; ++attempt) {
    std::remove(pageFileName_.c_str());
    const auto requestStart = std::chrono::steady_clock::now();
    const TDownloadResult download = downloader_.DownloadToFile(url, pageFileName_);
    // Counted before the result is checked, so stopped and failed downloads also appear in
    // requests and requestTime.
    ++tally_.requests;
    tally_.requestTime += std::chrono::steady_clock::now() - requestStart;
    tally_.bytesReceived += downloader_.LastBytesReceived();
    if (download == TDownloadResult::Stopped) return TFetchResult::Stopped;
    // A 404 is Missing only when the caller allows the page to be absent; with
    // TMissingPage::Failure it falls through as an ordinary failure and gets one retry.
    if (download == TDownloadResult::ErrorStatus && missing == TMissingPage::Absent &&
        downloader_.LastStatus() == NotFoundStatus) {
      PauseAfterAnswer();
      return TFetchResult::Missing;
    }
    if (download == TDownloadResult::Saved) {
      PauseAfterAnswer();
      if (LoadPageFile(pageFileName_, lines)) {
        ++tally_.pagesFetched;
        return TFetchResult::Fetched;
      }
      lastFailure_ = {TFailureKind::PageFileWrite, {}, 0, 0, pageFileName_};
    } else {
      lastFailure_ = downloader_.LastFailure();
    }
    // Once any attempt was busy the larger busyAttempts budget holds, even if later attempts fail
    // otherwise; the wait itself looks only at the latest answer.
    busy = busy || IsBusyAnswer(lastFailure_);
    // With the defaults an ordinary failure breaks after attempt 1 (two requests), and a busy one
    // after attempt 3 (four requests).
    if (IsFinal(lastFailure_) || attempt + 1 >= (busy ? retry_.busyAttempts : OrdinaryAttempts)) break;
    const std::chrono::milliseconds wait = RetryWait(attempt, IsBusyAnswer(lastFailure_));
    if (IsBusyAnswer(lastFailure_) && onSiteWait) {
      onSiteWait(std::chrono::ceil<std::chrono::seconds>(wait));
    }
    Wait(wait);
    // A stop during the wait ends the fetch as Stopped, while lastFailure_ still holds this
    // attempt's failure.
    if (stop_ && stop_->IsSet()) return TFetchResult::Stopped;
  }
  return TFetchResult::Failed;
}

}  // namespace stf
