#pragma once
// Fetches one page of the site into a list of lines, through the page file
// of the run, with one retry and the pause that spaces the requests.
#include <chrono>
#include <string>
#include <vector>

#include "crawl/page_downloader.h"
#include "crawl/run_account.h"
#include "crawl/stop_signal.h"

namespace stf {

using TPageLines = std::vector<std::string>;

enum class TFetchResult {
  Fetched,  // `lines` holds the page (possibly no line at all)
  Failed,   // both attempts failed; LastFailure() says why
  Stopped,  // the stop request cut the fetch short
  Missing,  // answered 404 where that means "no such page" (TMissingPage::Absent)
};

// What a 404 answer means for the page asked for.
enum class TMissingPage {
  Failure,  // the page must exist: a 404 is a failed fetch like any error status
  Absent,   // the page may not exist: a 404 says so, without a retry
};

// The lines of a file, split at CR LF, LF or CR; a last line without a line
// end counts, a final line end opens no further line. Bytes are unchanged.
TPageLines SplitPageLines(std::string_view bytes);

// Reads a page file whole into `lines`; false when it cannot be read.
bool LoadPageFile(const std::string& fileName, TPageLines& lines);

// What the fetches of a run cost: the time estimate and the run summary
// read it.
struct TFetchTally {
  int pagesFetched = 0;  // fetches that delivered a page
  int requests = 0;      // downloads begun, retries included
  std::chrono::steady_clock::duration requestTime{0};  // spent in those downloads, pauses excluded
};

class TPageFetcher {
 public:
  TPageFetcher(std::string pageFileName, std::chrono::milliseconds waitSlice, TDownloadOptions options);

  // Downloads `url` into the page file and loads it into `lines` (cleared
  // first). A failed download, a 4xx or 5xx answer among them, is retried
  // once after up to three wait slices; after a second failure LastFailure()
  // says why. Every answered fetch pauses one slice before it returns.
  TFetchResult FetchPage(const std::string& url, TPageLines& lines,
                         TMissingPage missing = TMissingPage::Failure);

  // Waits `count` slices (at least one), ending early on the stop request.
  void WaitSlices(int count);

  // The reason of the last fetch that returned Failed.
  const TMissReason& LastFailure() const { return lastFailure_; }
  const TFetchTally& Tally() const { return tally_; }
  std::chrono::milliseconds Pause() const { return waitSlice_; }

 private:
  std::string pageFileName_;
  std::chrono::milliseconds waitSlice_;
  const TStopSignal* stop_;
  TDownloader downloader_;
  TMissReason lastFailure_;
  TFetchTally tally_;
};

}  // namespace stf
