#pragma once
// The sample lodging site: an HTTPS server (search-result pages, facility
// pages, infection-measures scripts), a second HTTPS server as the static
// host (the infection-measures scripts) and a plain HTTP server (the main
// host's prefecture map pages), all on 127.0.0.1 only. Each request is
// logged with its host and times.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/sample_site/self_signed_cert.h"
#include "tools/sample_site/site_pages.h"

namespace httplib {
class Server;
class SSLServer;
}  // namespace httplib

namespace stf::sample {

// One request as the site saw it: from the moment it was read to the moment
// its answer was ready to be sent.
struct TLoggedRequest {
  std::string host;  // "127.0.0.1:<port>" of the server that answered
  std::string path;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point end;
};

class TSampleSite {
 public:
  // `domain` is the site's domain name the facility pages carry; `faults`
  // makes the site misbehave in the ways real sites do.
  explicit TSampleSite(std::string domain = "stayfetch.test", TSiteFaults faults = {});
  ~TSampleSite();
  TSampleSite(const TSampleSite&) = delete;
  TSampleSite& operator=(const TSampleSite&) = delete;

  // Listens on the given ports (0 = any free port). False when a port
  // cannot be bound or the certificate could not be made.
  bool Start(int httpsPort, int httpPort, int staticPort = 0);
  void Stop();

  int HttpsPort() const { return httpsPort_; }
  int HttpPort() const { return httpPort_; }
  int StaticPort() const { return staticPort_; }
  // "127.0.0.1:<port>" of the search host and of the static host.
  std::string SearchHost() const;
  std::string StaticHost() const;
  const std::string& Domain() const { return domain_; }
  const TSelfSignedCert& Certificate() const { return cert_; }

  // The [Site] section a crawl needs to use this site.
  std::string SiteSection(const std::string& caFile) const;

  // The requests answered so far, in the order their answers were ready.
  std::vector<TLoggedRequest> RequestLog() const;
  void ClearRequestLog();

 private:
  void AddRoutes();
  void AddScriptRoute(httplib::Server& server);
  void LogRequests(httplib::Server& server, int& port);

  std::string domain_;
  TSiteFaults faults_;
  TSelfSignedCert cert_;
  std::unique_ptr<httplib::SSLServer> https_;
  std::unique_ptr<httplib::SSLServer> static_;
  std::unique_ptr<httplib::Server> http_;
  std::thread httpsThread_;
  std::thread staticThread_;
  std::thread httpThread_;
  int httpsPort_ = 0;
  int staticPort_ = 0;
  int httpPort_ = 0;
  mutable std::mutex logMutex_;
  std::vector<TLoggedRequest> log_;
};

}  // namespace stf::sample
