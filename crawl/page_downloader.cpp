#include "crawl/page_downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>

#include "crawl/stop_signal.h"

namespace stf {
namespace {

constexpr const char* UserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:81.0) Gecko/20100101 Firefox/81.0";
constexpr const char* ExtraHeaders[] = {
    "Accept: text/html, application/xhtml+xml, image/jxr, */*",
    "Accept-Language: ja-JP",
    "Content-Encoding: none",
    "Connection: Keep-Alive",
};
// How often a running transfer looks at the stop request.
constexpr int StopPollMilliseconds = 20;

struct TGlobalCurl {
  TGlobalCurl() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The site's pages are a few hundred kilobytes; a body far beyond that is
// not a page, and keeping it would only exhaust the disk and the memory the
// page is read into.
constexpr std::size_t MaxPageBytes = 64 * 1024 * 1024;

struct TPageFile {
  std::FILE* file;
  std::size_t written;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  auto* page = static_cast<TPageFile*>(target);
  const std::size_t bytes = size * count;
  if (page->written + bytes > MaxPageBytes) return 0;  // ends the transfer as failed
  page->written += bytes;
  return std::fwrite(data, 1, bytes, page->file);
}

}  // namespace

// The multi handle keeps the connection cache; the easy handle keeps the
// options that are the same for every request.
struct TDownloader::TCurl {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;

  ~TCurl() {
    if (multi) curl_multi_cleanup(multi);
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

TDownloader::TDownloader(TDownloadOptions options) : options_(std::move(options)), curl_(std::make_unique<TCurl>()) {
  static const TGlobalCurl globalCurl;
  curl_->easy = curl_easy_init();
  curl_->multi = curl_multi_init();
  for (const char* header : ExtraHeaders) curl_->headers = curl_slist_append(curl_->headers, header);
  CURL* easy = curl_->easy;
  if (!easy) return;
  curl_easy_setopt(easy, CURLOPT_USERAGENT, UserAgent);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl_->headers);
  // A direct connection: proxy settings of the environment are not used.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                   static_cast<long>(std::max<long long>(1, (options_.stallTimeout.count() + 999) / 1000)));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteToFile);
}

TDownloader::~TDownloader() = default;

TDownloadResult TDownloader::DownloadToFile(const std::string& url, const std::string& fileName) {
  CURL* easy = curl_->easy;
  if (!easy || !curl_->multi || !curl_->headers) return TDownloadResult::Failed;
  TPageFile page{std::fopen(fileName.c_str(), "wb"), 0};
  if (!page.file) return TDownloadResult::Failed;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &page);

  curl_multi_add_handle(curl_->multi, easy);
  bool stopped = false;
  int running = 1;
  while (running > 0) {
    if (curl_multi_perform(curl_->multi, &running) != CURLM_OK) break;
    if (running == 0) break;
    if (options_.stop && options_.stop->IsSet()) {
      stopped = true;
      break;
    }
    curl_multi_poll(curl_->multi, nullptr, 0, StopPollMilliseconds, nullptr);
  }
  CURLcode code = CURLE_FAILED_INIT;
  int pending = 0;
  while (CURLMsg* message = curl_multi_info_read(curl_->multi, &pending)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) code = message->data.result;
  }
  lastStatus_ = 0;
  if (code == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &lastStatus_);
  curl_multi_remove_handle(curl_->multi, easy);

  const bool written = std::fclose(page.file) == 0;
  const bool errorStatus = lastStatus_ >= 400;
  if (!stopped && code == CURLE_OK && written && !errorStatus) return TDownloadResult::Saved;
  std::remove(fileName.c_str());
  if (stopped) return TDownloadResult::Stopped;
  return code == CURLE_OK && errorStatus ? TDownloadResult::ErrorStatus : TDownloadResult::Failed;
}

TDownloadResult DownloadToFile(const std::string& url, const std::string& fileName, const TDownloadOptions& options) {
  return TDownloader(options).DownloadToFile(url, fileName);
}

}  // namespace stf
