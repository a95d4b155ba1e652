#pragma once
// Downloads one address into one file with the site's fixed request values:
// the Firefox user agent, the four extra header lines (Accept,
// Accept-Language, Content-Encoding: none, Connection: Keep-Alive), a direct
// connection that ignores every proxy setting, HTTP/1.1, and TLS peer and
// host verification always on. Besides them every request says
// "Accept-Encoding: gzip, deflate": facility pages are hundreds of
// kilobytes of HTML that compress several-fold. Whatever coding the server
// applies (asked for or not) is decoded, so the file holds the page itself.
// The body is saved when the server answers with a success status; a 4xx
// or 5xx answer is an error page, not the page asked for, and keeps no file.
//
// Redirects are followed one by one, and only to the allowed origins: a
// site's page that sends the crawler to another host, or from https to plain
// http, is not the site's page.
//
// One TDownloader keeps its connection open between downloads to the same
// host, so a run pays for one TLS handshake per host; every request still
// carries the same values. Used by the crawl and by the area refresh, each
// with a page file of its own (private_page_file.h).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace stf {

class TStopSignal;

struct TDownloadOptions {
  // Extra CA certificate file (PEM); empty = the system's certificates.
  std::string caFile;
  // Giving up on a host that does not answer, or on a transfer that
  // delivers nothing for `stallTimeout`, keeps a run from hanging.
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
  std::chrono::milliseconds stallTimeout{std::chrono::seconds(60)};
  // When given, raising it aborts a transfer within a few milliseconds.
  const TStopSignal* stop = nullptr;
  // The most one download may take, redirects included: a server that
  // trickles a byte now and then never trips the stall limit.
  std::chrono::milliseconds requestTimeout{std::chrono::seconds(120)};
  // "https://host:port" origins (OriginOf) the downloads may go to, the
  // first address and every redirect; empty allows any.
  std::vector<std::string> allowedOrigins;
  // Send Accept-Encoding (the normal case); off only to measure what
  // compression saves.
  bool askForCompression = true;
};

enum class TDownloadResult {
  Saved,     // the whole body is in the file
  Failed,    // no connection, TLS failure, the transfer broke off, or the address is not allowed: no file
  Stopped,   // the stop request cut the transfer short: no file
  ErrorStatus,  // the server answered with a 4xx or 5xx status: no file
};

// Why a download failed, as the user is told.
enum class TFailureKind {
  None,
  NameResolution,     // 名前解決
  ConnectionRefused,  // 接続拒否
  Timeout,            // タイムアウト
  Certificate,        // 証明書を検証できません（detail: 期限切れ, 発行者不明, …）
  Tls,                // the TLS handshake failed for another reason
  ConnectionLost,     // the connection broke off or the server sent nothing
  HttpStatus,         // HTTP <status>
  TooLarge,           // the body is over the page cap
  BadEncoding,        // a content coding that cannot be decoded
  OffSite,            // the address or a redirect leads off the site
  TooManyRedirects,
  BadAddress,         // not an address that can be fetched (empty, relative)
  PageFileWrite,      // the page file cannot be written: a local cause
  Other,              // detail holds the client's own words
};

struct TFetchFailure {
  TFailureKind kind = TFailureKind::None;
  std::string host;    // as in the address ("" when there is none)
  int port = 0;
  long status = 0;     // HttpStatus
  std::string detail;  // certificate reason, page file path, off-site address, …
  // The cause lies on this computer, not on the site's side.
  bool IsLocal() const { return kind == TFailureKind::PageFileWrite; }
};

// The failure in Japanese: "<host>:<port>: <kind>" for the site's side,
// e.g. "search.example.jp:443: HTTP 503", "127.0.0.1:8443: 証明書を検証できません（期限切れ）";
// "一時フォルダーに書き込めません: <path>" for the page file.
std::string FailureText(const TFetchFailure& failure);

// "scheme://host:port" of an address, lower case, with the scheme's port
// when it names none; empty when it is not an absolute http(s) address.
std::string OriginOf(const std::string& url);

class TDownloader {
 public:
  explicit TDownloader(TDownloadOptions options);
  ~TDownloader();
  TDownloader(const TDownloader&) = delete;
  TDownloader& operator=(const TDownloader&) = delete;

  // Replaces `fileName` with the body of `url`. A transfer that breaks off
  // part-way removes the file again, so a half page is never parsed as if it
  // were whole.
  TDownloadResult DownloadToFile(const std::string& url, const std::string& fileName);

  // The HTTP status of the last answered download (0 before any).
  long LastStatus() const { return lastStatus_; }
  // Why the last download failed (kind None after a saved one).
  const TFetchFailure& LastFailure() const { return lastFailure_; }
  // The wait the server asked for with Retry-After (seconds, or an HTTP
  // date) in its last answer; negative when it asked for none.
  std::chrono::seconds LastRetryAfter() const { return lastRetryAfter_; }
  // Body bytes received in the last download as they came over the wire,
  // before decoding.
  long long LastBytesReceived() const { return lastBytesReceived_; }

 private:
  struct TCurl;
  TDownloadResult Transfer(const std::string& url, const std::string& fileName,
                           std::chrono::steady_clock::time_point deadline, std::string& redirect);
  TDownloadOptions options_;
  std::unique_ptr<TCurl> curl_;
  long lastStatus_ = 0;
  TFetchFailure lastFailure_;
  std::chrono::seconds lastRetryAfter_{-1};
  long long lastBytesReceived_ = 0;
};

// One download on a connection of its own.
TDownloadResult DownloadToFile(const std::string& url, const std::string& fileName,
                               const TDownloadOptions& options = {});

}  // namespace stf
