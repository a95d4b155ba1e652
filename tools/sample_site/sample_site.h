#pragma once
// The sample lodging site: an HTTPS server (search-result pages, facility
// pages, infection-measures scripts) and a plain HTTP server (the main host's
// prefecture map pages), both on 127.0.0.1 only.
#include <memory>
#include <string>
#include <thread>

#include "tools/sample_site/self_signed_cert.h"
#include "tools/sample_site/site_pages.h"

namespace httplib {
class Server;
class SSLServer;
}  // namespace httplib

namespace stf::sample {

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
  bool Start(int httpsPort, int httpPort);
  void Stop();

  int HttpsPort() const { return httpsPort_; }
  int HttpPort() const { return httpPort_; }
  const std::string& Domain() const { return domain_; }
  const TSelfSignedCert& Certificate() const { return cert_; }

  // The [Site] section a crawl needs to use this site.
  std::string SiteSection(const std::string& caFile) const;

 private:
  void AddRoutes();

  std::string domain_;
  TSiteFaults faults_;
  TSelfSignedCert cert_;
  std::unique_ptr<httplib::SSLServer> https_;
  std::unique_ptr<httplib::Server> http_;
  std::thread httpsThread_;
  std::thread httpThread_;
  int httpsPort_ = 0;
  int httpPort_ = 0;
};

}  // namespace stf::sample
