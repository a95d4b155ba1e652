#pragma once
// Downloads one address into one file with the site's fixed request values:
// the Firefox user agent, the four extra header lines (Accept,
// Accept-Language, Content-Encoding: none, Connection: Keep-Alive), a direct
// connection that ignores every proxy setting, HTTP/1.1, redirects followed,
// and TLS peer and host verification always on. The body is saved byte for
// byte when the server answers with a success status; a 4xx or 5xx answer
// is an error page, not the page asked for, and keeps no file.
//
// One TDownloader keeps its connection open between downloads to the same
// host, so a run pays for one TLS handshake per host; every request still
// carries the same values. Used by the crawl and by the area refresh, each
// with a page file of its own (private_page_file.h).
#include <chrono>
#include <memory>
#include <string>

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
};

enum class TDownloadResult {
  Saved,     // the whole body is in the file
  Failed,    // no connection, TLS failure, or the transfer broke off: no file
  Stopped,   // the stop request cut the transfer short: no file
  ErrorStatus,  // the server answered with a 4xx or 5xx status: no file
};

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

 private:
  struct TCurl;
  TDownloadOptions options_;
  std::unique_ptr<TCurl> curl_;
  long lastStatus_ = 0;
};

// One download on a connection of its own.
TDownloadResult DownloadToFile(const std::string& url, const std::string& fileName,
                               const TDownloadOptions& options = {});

}  // namespace stf
