/*
 * Sends every request through one libcurl easy handle run by a multi handle, so connections stay
 * cached between downloads and a running transfer can be checked for the stop request.
 * DownloadToFile sets one deadline and calls Transfer once per hop. Transfer checks the address's
 * origin and the time left and writes the body into the page file through WriteToFile. It then
 * hands back a redirect target, keeps the file, or removes it and fills lastFailure_. FailureText
 * turns a TFetchFailure into the user's message, with the host and port that FailureAt took from
 * the address.
 */
#include "crawl/page_downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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
constexpr const char* AcceptedEncodings = "gzip, deflate";
// Given among the request's own headers, an empty value keeps the client
// from sending its Accept-Encoding line while it still decodes the body.
constexpr const char* NoAcceptEncoding = "Accept-Encoding:";
// How often a running transfer looks at the stop request.
constexpr int StopPollMilliseconds = 20;
// Hops 0 to 10, so a download makes at most eleven requests before TooManyRedirects.
constexpr int MaxRedirects = 10;

// Made as a function-local static in the TDownloader constructor, so curl_global_init runs once,
// before the first handle.
struct TGlobalCurl {
  TGlobalCurl() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The site's pages are a few hundred kilobytes; a body far beyond that is
// not a page, and keeping it would only exhaust the disk and the memory the
// page is read into. Counted after decoding, so a small compressed body
// cannot unpack into gigabytes.
constexpr std::size_t MaxPageBytes = 64 * 1024 * 1024;

// The write callback's target: the open file, the bytes written so far, and why writing stopped.
struct TPageFile {
  std::FILE* file = nullptr;
  std::size_t written = 0;
  bool tooLarge = false;
  int writeError = 0;
};

// The cap is checked before each chunk is written. With 100 bytes left under MaxPageBytes, a
// 200-byte chunk sets tooLarge and returns 0. A short return makes libcurl end the transfer with
// CURLE_WRITE_ERROR, which Transfer turns into TooLarge.
size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  auto* page = static_cast<TPageFile*>(target);
  const std::size_t bytes = size * count;
  if (page->written + bytes > MaxPageBytes) {
    page->tooLarge = true;
    return 0;  // ends the transfer as failed
  }
  const std::size_t done = std::fwrite(data, 1, bytes, page->file);
  // A short fwrite also ends the transfer as a write error; the saved errno later goes into the
  // page file message.
  if (done != bytes) page->writeError = errno;
  page->written += done;
  return done;
}

struct TUrlParts {
  std::string scheme;
  std::string host;
  int port = 0;
};

bool ParseUrl(const std::string& url, TUrlParts& parts) {
  CURLU* handle = curl_url();
  if (!handle) return false;
  bool parsed = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  parsed = parsed && curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
           curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
           curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (parsed) {
    parts.scheme = scheme;
    parts.host = host;
    parts.port = std::atoi(port);
    // Lower-cased so origins compare equal whatever case the address uses.
    for (std::string* text : {&parts.scheme, &parts.host}) {
      std::transform(text->begin(), text->end(), text->begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(handle);
  return parsed;
}

// When the address does not parse, host stays empty and port 0, so FailureText gives the kind
// without a host prefix.
TFetchFailure FailureAt(const std::string& url, TFailureKind kind, std::string detail = {}) {
  TFetchFailure failure;
  failure.kind = kind;
  failure.detail = std::move(detail);
  TUrlParts parts;
  if (ParseUrl(url, parts)) {
    failure.host = parts.host;
    failure.port = parts.port;
  }
  return failure;
}

// The verification result of the TLS library (X.509 codes) in words.
std::string CertificateProblem(long verifyResult, const char* errorText) {
  switch (verifyResult) {
    case 9:
      return "有効期間前";
    case 10:
      return "期限切れ";
    case 2:
    case 18:
    case 19:
    case 20:
    case 21:
      return "発行者不明";
    case 23:
      return "失効";
    case 62:
      return "ホスト名が一致しません";
    default:
      // Codes not listed fall back to the client's error text. An empty result makes FailureText
      // leave out the parenthesised reason.
      return std::strstr(errorText, "subject name") ? "ホスト名が一致しません" : "";
  }
}

std::string FolderOf(const std::string& fileName) {
  const std::string folder = std::filesystem::path(fileName).parent_path().string();
  // "/tmp/x/page.html" gives "/tmp/x"; a bare "page.html" has no folder part and is returned as it
  // stands.
  return folder.empty() ? fileName : folder;
}

std::string PageFileProblem(const std::string& fileName, int errorNumber) {
  std::string text = FolderOf(fileName);
  // The system's text for errno goes in parentheses; errno 0 leaves the folder alone.
  if (errorNumber != 0) text += std::string(" (") + std::strerror(errorNumber) + ")";
  return text;
}

}  // namespace

std::string FailureText(const TFetchFailure& failure) {
  // A local failure is reported before the switch and without a host.
  if (failure.IsLocal()) return "一時フォルダーに書き込めません: " + failure.detail;
  std::string kind;
  switch (failure.kind) {
    case TFailureKind::None:
      return {};
    case TFailureKind::NameResolution:
      kind = "名前解決";
      break;
    case TFailureKind::ConnectionRefused:
      kind = "接続拒否";
      break;
    case TFailureKind::Timeout:
      kind = "タイムアウト";
      break;
    case TFailureKind::Certificate:
      kind = "証明書を検証できません";
      if (!failure.detail.empty()) kind += "（" + failure.detail + "）";
      break;
    case TFailureKind::Tls:
      kind = "TLS 接続に失敗しました";
      break;
    case TFailureKind::ConnectionLost:
      kind = "接続が途中で切れました";
      break;
    case TFailureKind::HttpStatus:
      kind = "HTTP " + std::to_string(failure.status);
      break;
    case TFailureKind::TooLarge:
      kind = "ページが大きすぎます";
      break;
    case TFailureKind::BadEncoding:
      kind = "圧縮を展開できません";
      break;
    case TFailureKind::OffSite:
      kind = "サイトの外へのアドレスです: " + failure.detail;
      break;
    case TFailureKind::TooManyRedirects:
      kind = "リダイレクトが多すぎます";
      break;
    case TFailureKind::BadAddress:
      // A facility entry whose link holds no absolute address leaves it
      // empty (search_page.h).
      kind = failure.detail.empty() ? "アドレスがありません（リンクが相対アドレスか、見つかりません）"
                                    : "アドレスが正しくありません: " + failure.detail;
      break;
    case TFailureKind::PageFileWrite:
      break;
    case TFailureKind::Other:
      kind = "通信エラー (" + failure.detail + ")";
      break;
  }
  // Site-side failures get a "host:port: " prefix unless the address gave no host.
  if (failure.host.empty()) return kind;
  return failure.host + ":" + std::to_string(failure.port) + ": " + kind;
}

std::string OriginOf(const std::string& url) {
  TUrlParts parts;
  if (!ParseUrl(url, parts) || (parts.scheme != "http" && parts.scheme != "https")) return {};
  return parts.scheme + "://" + parts.host + ":" + std::to_string(parts.port);
}

// The multi handle keeps the connection cache; the easy handle keeps the
// options that are the same for every request.
struct TDownloader::TCurl {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};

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
  // The header list is built even when a handle failed; Transfer refuses to run when the list or
  // either handle is missing.
  for (const char* header : ExtraHeaders) curl_->headers = curl_slist_append(curl_->headers, header);
  if (!options_.askForCompression) curl_->headers = curl_slist_append(curl_->headers, NoAcceptEncoding);
  CURL* easy = curl_->easy;
  // Without an easy handle no option is set, and every Transfer fails with kind Other, "curl".
  if (!easy) return;
  curl_easy_setopt(easy, CURLOPT_USERAGENT, UserAgent);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl_->headers);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, AcceptedEncodings);
  // A direct connection: proxy settings of the environment are not used.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by DownloadToFile, which checks each target.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
  // One byte per second over the stall time counts as stalled.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Milliseconds are rounded up to whole seconds, with at least 1: 60000 gives 60, 1500 gives 2, 0
  // gives 1.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                   static_cast<long>(std::max<long long>(1, (options_.stallTimeout.count() + 999) / 1000)));
  // Keeps libcurl from using signals, as lanes run downloads on several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_->errorText);
}

TDownloader::~TDownloader() = default;

TDownloadResult TDownloader::DownloadToFile(const std::string& url, const std::string& fileName) {
  // Reset per download, so the getters describe only this call; lastBytesReceived_ then adds up
  // over every hop.
  lastStatus_ = 0;
  lastFailure_ = {};
  lastRetryAfter_ = std::chrono::seconds(-1);
  lastBytesReceived_ = 0;
  // One deadline for all hops, so redirects share requestTimeout.
  const auto deadline = std::chrono::steady_clock::now() + options_.requestTimeout;
  std::string address = url;
  for (int hop = 0; hop <= MaxRedirects; ++hop) {
    std::string redirect;
    const TDownloadResult result = Transfer(address, fileName, deadline, redirect);
    if (redirect.empty()) return result;
    address = redirect;
  }
  // Reached only when the eleventh request still redirects; the failure names the last address.
  std::remove(fileName.c_str());
  lastFailure_ = FailureAt(address, TFailureKind::TooManyRedirects);
  return TDownloadResult::Failed;
}

// One request of a download. An answer that redirects leaves the address to
// go to next in `redirect` (and no file).
TDownloadResult TDownloader::Transfer(const std::string& url, const std::string& fileName,
                                      std::chrono::steady_clock::time_point deadline, std::string& redirect) {
  CURL* easy = curl_->easy;
  if (!easy || !curl_->multi || !curl_->headers) {
    lastFailure_ = FailureAt(url, TFailureKind::Other, "curl");
    return TDownloadResult::Failed;
  }
  // Checked on every hop, so a redirect to another host or from https to http fails as OffSite.
  const std::string origin = OriginOf(url);
  if (origin.empty()) {
    lastFailure_ = FailureAt(url, TFailureKind::BadAddress, url);
    return TDownloadResult::Failed;
  }
  const auto& allowed = options_.allowedOrigins;
  if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) {
    lastFailure_ = FailureAt(url, TFailureKind::OffSite, url);
    return TDownloadResult::Failed;
  }
  // The time left of the whole download bounds this request through CURLOPT_TIMEOUT_MS.
  const auto timeLeft = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (timeLeft.count() <= 0) {
    lastFailure_ = FailureAt(url, TFailureKind::Timeout);
    return TDownloadResult::Failed;
  }
  TPageFile page;
  // "wb" truncates, so an old page under the same name is replaced, not appended to.
  page.file = std::fopen(fileName.c_str(), "wb");
  if (!page.file) {
    lastFailure_ = {TFailureKind::PageFileWrite, {}, 0, 0, PageFileProblem(fileName, errno)};
    return TDownloadResult::Failed;
  }
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &page);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLeft.count()));
  curl_->errorText[0] = '\0';

  curl_multi_add_handle(curl_->multi, easy);
  bool stopped = false;
  int running = 1;
  // perform, then at most StopPollMilliseconds of polling, then the stop check, until the transfer
  // ends.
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
  // When no done message for this handle is read, for example after a stop or a failed perform,
  // code stays CURLE_FAILED_INIT and ends in the default case.
  while (CURLMsg* message = curl_multi_info_read(curl_->multi, &pending)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) code = message->data.result;
  }
  lastStatus_ = 0;
  curl_off_t received = 0;
  curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
  lastBytesReceived_ += received;
  char* location = nullptr;
  if (code == CURLE_OK) {
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &lastStatus_);
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0) {
      lastRetryAfter_ = std::chrono::seconds(retryAfter);
    }
    // Only a 3xx answer is asked for a redirect target; libcurl gives it as an absolute address
    // even though it does not follow it.
    if (lastStatus_ >= 300 && lastStatus_ < 400) curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
  }
  long verifyResult = 0;
  curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
  // The handle must leave the multi handle before the next Transfer adds it again; the cached
  // connection stays with the multi handle.
  curl_multi_remove_handle(curl_->multi, easy);

  // Buffered bytes are flushed only by fclose, so a failed close fails the download too.
  const bool closed = std::fclose(page.file) == 0;
  if (!closed && page.writeError == 0) page.writeError = errno;
  const bool errorStatus = lastStatus_ >= 400;
  // A redirect leaves no file behind and its result is ignored by DownloadToFile.
  if (!stopped && code == CURLE_OK && closed && location) {
    redirect = location;
    std::remove(fileName.c_str());
    return TDownloadResult::Failed;
  }
  if (!stopped && code == CURLE_OK && closed && !errorStatus) return TDownloadResult::Saved;
  std::remove(fileName.c_str());
  if (stopped) return TDownloadResult::Stopped;
  if (code == CURLE_OK && errorStatus) {
    lastFailure_ = FailureAt(url, TFailureKind::HttpStatus);
    lastFailure_.status = lastStatus_;
    return TDownloadResult::ErrorStatus;
  }
  // CURLE_OK reaches this switch only when fclose failed; CURLE_WRITE_ERROR comes from a short
  // return of WriteToFile.
  switch (code) {
    case CURLE_OK:
    case CURLE_WRITE_ERROR:
      lastFailure_ = page.tooLarge ? FailureAt(url, TFailureKind::TooLarge)
                                   : TFetchFailure{TFailureKind::PageFileWrite, {}, 0, 0,
                                                   PageFileProblem(fileName, page.writeError)};
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
      lastFailure_ = FailureAt(url, TFailureKind::NameResolution);
      break;
    case CURLE_COULDNT_CONNECT:
      lastFailure_ = FailureAt(url, TFailureKind::ConnectionRefused);
      break;
    case CURLE_OPERATION_TIMEDOUT:
      lastFailure_ = FailureAt(url, TFailureKind::Timeout);
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
      lastFailure_ = FailureAt(url, TFailureKind::Certificate, CertificateProblem(verifyResult, curl_->errorText));
      break;
    case CURLE_SSL_CACERT_BADFILE:
      lastFailure_ = FailureAt(url, TFailureKind::Certificate, "CaFile を読み込めません: " + options_.caFile);
      break;
    case CURLE_SSL_CONNECT_ERROR:
      lastFailure_ = FailureAt(url, TFailureKind::Tls);
      break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      lastFailure_ = FailureAt(url, TFailureKind::ConnectionLost);
      break;
    case CURLE_BAD_CONTENT_ENCODING:
      lastFailure_ = FailureAt(url, TFailureKind::BadEncoding);
      break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      lastFailure_ = FailureAt(url, TFailureKind::BadAddress, url);
      break;
    default:
      // The client's error buffer is preferred when it holds text; otherwise the generic text of
      // the code.
      lastFailure_ = FailureAt(url, TFailureKind::Other, curl_->errorText[0] ? curl_->errorText : curl_easy_strerror(code));
      break;
  }
  return TDownloadResult::Failed;
}

// A fresh TDownloader per call, so no connection is kept for the next download.
TDownloadResult DownloadToFile(const std::string& url, const std::string& fileName, const TDownloadOptions& options) {
  return TDownloader(options).DownloadToFile(url, fileName);
}

}  // namespace stf
