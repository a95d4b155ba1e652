#include "crawl/page_fetcher.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "crawl/worker.h"

namespace stf {

TPageLines SplitPageLines(std::string_view bytes) {
  TPageLines lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

TPageFetcher::TPageFetcher(std::string pageFileName, std::chrono::milliseconds waitSlice, TDownloadOptions options,
                           std::atomic<int>& resultCode)
    : pageFileName_(std::move(pageFileName)),
      waitSlice_(waitSlice),
      stop_(options.stop),
      downloader_(std::move(options)),
      resultCode_(resultCode) {}

void TPageFetcher::WaitSlices(int count) {
  for (int slice = 0; slice < std::max(count, 1); ++slice) {
    if (!stop_) {
      std::this_thread::sleep_for(waitSlice_);
    } else if (stop_->IsSet() || stop_->WaitFor(waitSlice_)) {
      return;
    }
  }
}

bool TPageFetcher::LoadPage(TPageLines& lines) const {
  std::ifstream in(pageFileName_, std::ios::binary);
  if (!in) return false;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  lines = SplitPageLines(bytes);
  return true;
}

// The page file is removed before each download, so a failed download can
// never leave the previous page behind to be parsed a second time. A stop
// request is not a failure of the site: it neither retries nor sets the
// result code.
TFetchResult TPageFetcher::FetchPage(const std::string& url, TPageLines& lines) {
  lines.clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) {
      WaitSlices(3);
      if (stop_ && stop_->IsSet()) return TFetchResult::Stopped;
    }
    std::remove(pageFileName_.c_str());
    const TDownloadResult download = downloader_.DownloadToFile(url, pageFileName_);
    if (download == TDownloadResult::Stopped) return TFetchResult::Stopped;
    if (download == TDownloadResult::Saved) {
      WaitSlices(1);
      if (LoadPage(lines)) return TFetchResult::Fetched;
    }
  }
  resultCode_.store(FetchFailedCode);
  return TFetchResult::Failed;
}

}  // namespace stf
