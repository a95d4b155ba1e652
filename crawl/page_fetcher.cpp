#include "crawl/page_fetcher.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>


namespace stf {

TPageLines SplitPageLines(std::string_view bytes) {
  TPageLines lines;
  lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

bool LoadPageFile(const std::string& fileName, TPageLines& lines) {
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  lines = SplitPageLines(bytes);
  return true;
}

TPageFetcher::TPageFetcher(std::string pageFileName, std::chrono::milliseconds waitSlice, TDownloadOptions options)
    : pageFileName_(std::move(pageFileName)),
      waitSlice_(waitSlice),
      stop_(options.stop),
      downloader_(std::move(options)) {}

void TPageFetcher::WaitSlices(int count) {
  for (int slice = 0; slice < std::max(count, 1); ++slice) {
    if (!stop_) {
      std::this_thread::sleep_for(waitSlice_);
    } else if (stop_->IsSet() || stop_->WaitFor(waitSlice_)) {
      return;
    }
  }
}

// The page file is removed before each download, so a failed download can
// never leave the previous page behind to be parsed a second time. A stop
// request is not a failure of the site: it neither retries nor counts as a
// failure. An error status is: the body is the server's error page,
// whose headings and links would be read as entries and facilities.
TFetchResult TPageFetcher::FetchPage(const std::string& url, TPageLines& lines, TMissingPage missing) {
  constexpr long NotFoundStatus = 404;
  lines.clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) {
      WaitSlices(3);
      if (stop_ && stop_->IsSet()) return TFetchResult::Stopped;
    }
    std::remove(pageFileName_.c_str());
    const auto requestStart = std::chrono::steady_clock::now();
    const TDownloadResult download = downloader_.DownloadToFile(url, pageFileName_);
    ++tally_.requests;
    tally_.requestTime += std::chrono::steady_clock::now() - requestStart;
    if (download == TDownloadResult::Stopped) return TFetchResult::Stopped;
    if (download == TDownloadResult::ErrorStatus && missing == TMissingPage::Absent &&
        downloader_.LastStatus() == NotFoundStatus) {
      WaitSlices(1);
      return TFetchResult::Missing;
    }
    if (download == TDownloadResult::Saved) {
      WaitSlices(1);
      if (LoadPageFile(pageFileName_, lines)) {
        ++tally_.pagesFetched;
        return TFetchResult::Fetched;
      }
      lastFailure_ = {TMissKind::Other, "ページを読み込めませんでした"};
    } else if (download == TDownloadResult::ErrorStatus) {
      lastFailure_ = {TMissKind::HttpStatus, "HTTP " + std::to_string(downloader_.LastStatus())};
    } else {
      lastFailure_ = {TMissKind::Connection, "通信エラー"};
    }
  }
  return TFetchResult::Failed;
}

}  // namespace stf
