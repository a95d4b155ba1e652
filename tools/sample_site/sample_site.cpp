#include "tools/sample_site/sample_site.h"

#include <httplib.h>

#include <algorithm>

#include "tools/sample_site/map_pages.h"
#include "tools/sample_site/site_pages.h"

namespace stf::sample {
namespace {

constexpr const char* Loopback = "127.0.0.1";
constexpr const char* HtmlType = "text/html; charset=UTF-8";

void NotFound(httplib::Response& response) {
  response.status = 404;
  response.set_content("<!DOCTYPE html>\n<html><body><h1>404 Not Found</h1></body></html>\n", HtmlType);
}

std::uint32_t IdOf(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text)); }

// Binding also starts listening, so clients may connect as soon as this
// returns; the thread then accepts them. It returns only once the server
// runs: a stop() before that would be lost and leave the thread serving.
bool BindAndServe(httplib::Server& server, int requestedPort, int& boundPort, std::thread& thread) {
  boundPort = requestedPort == 0 ? server.bind_to_any_port(Loopback) : requestedPort;
  if (requestedPort != 0 && !server.bind_to_port(Loopback, requestedPort)) boundPort = -1;
  if (boundPort <= 0) return false;
  thread = std::thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

}  // namespace

TSampleSite::TSampleSite(std::string domain, TSiteFaults faults) : domain_(std::move(domain)), faults_(faults) {}

TSampleSite::~TSampleSite() { Stop(); }

bool TSampleSite::Start(int httpsPort, int httpPort, int staticPort) {
  if (!cert_.IsValid()) return false;
  https_ = std::make_unique<httplib::SSLServer>(cert_.Cert(), cert_.Key());
  static_ = std::make_unique<httplib::SSLServer>(cert_.Cert(), cert_.Key());
  http_ = std::make_unique<httplib::Server>();
  if (!https_->is_valid() || !static_->is_valid()) return false;
  AddRoutes();
  LogRequests(*https_, httpsPort_);
  LogRequests(*static_, staticPort_);
  LogRequests(*http_, httpPort_);
  if (!BindAndServe(*https_, httpsPort, httpsPort_, httpsThread_)) return false;
  if (!BindAndServe(*static_, staticPort, staticPort_, staticThread_) ||
      !BindAndServe(*http_, httpPort, httpPort_, httpThread_)) {
    Stop();
    return false;
  }
  return true;
}

void TSampleSite::Stop() {
  for (httplib::Server* server : {static_cast<httplib::Server*>(https_.get()), static_cast<httplib::Server*>(static_.get()),
                                  http_.get()}) {
    if (server) server->stop();
  }
  for (std::thread* thread : {&httpsThread_, &staticThread_, &httpThread_}) {
    if (thread->joinable()) thread->join();
  }
}

std::string TSampleSite::SearchHost() const { return std::string(Loopback) + ":" + std::to_string(httpsPort_); }

std::string TSampleSite::StaticHost() const { return std::string(Loopback) + ":" + std::to_string(staticPort_); }

std::string TSampleSite::SiteSection(const std::string& caFile) const {
  return "[Site]\nSearchHost=" + SearchHost() + "\nMainHost=" + Loopback + ":" + std::to_string(httpPort_) +
         "\nStaticHost=" + StaticHost() + "\nDomain=" + domain_ + "\nCaFile=" + caFile + "\n";
}

std::vector<TLoggedRequest> TSampleSite::RequestLog() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

void TSampleSite::ClearRequestLog() {
  std::lock_guard lock(logMutex_);
  log_.clear();
}

// A server thread reads a request, answers it and only then reads the next,
// so the start noted on the thread belongs to the answer it logs. The end is
// noted when the answer is ready to be sent, the last moment that surely
// comes before the client has it. The latency is spent inside the request's
// time, as a distant site spends it.
void TSampleSite::LogRequests(httplib::Server& server, int& port) {
  static thread_local std::chrono::steady_clock::time_point requestStart;
  server.set_pre_routing_handler([latency = faults_.latency](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    if (latency.count() > 0) std::this_thread::sleep_for(latency);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_post_routing_handler([this, &port](const httplib::Request& request, httplib::Response&) {
    const auto end = std::chrono::steady_clock::now();
    std::lock_guard lock(logMutex_);
    log_.push_back({std::string(Loopback) + ":" + std::to_string(port), request.path, requestStart, end});
  });
}

void TSampleSite::AddRoutes() {
  // The facility links name the HTTPS host as the client reached it.
  auto namesFor = [domain = domain_](const httplib::Request& request) {
    return TSiteNames{request.get_header_value("Host"), domain};
  };
  https_->Get(R"(/ds/yado/(.+))", [namesFor, faults = faults_](const httplib::Request& request,
                                                               httplib::Response& response) {
    const std::string resultPath = request.matches[1];
    if (std::find(faults.unavailableResultPaths.begin(), faults.unavailableResultPaths.end(), resultPath) !=
        faults.unavailableResultPaths.end()) {
      response.status = 503;
      response.set_content(ErrorPage(response.status, namesFor(request)), HtmlType);
      return;
    }
    if (faults.errorPagesPastLastPage && IsPastLastPage(request.matches[1])) {
      response.status = 404;
      response.set_content(ErrorPage(response.status, namesFor(request)), HtmlType);
      return;
    }
    const auto page = SearchResultPage(request.matches[1], namesFor(request), faults);
    if (page) {
      response.set_content(*page, HtmlType);
    } else {
      NotFound(response);
    }
  });
  https_->Get(R"(/hotel/([0-9]{1,9})/([0-9]{1,9})_std\.html)",
              [namesFor, faults = faults_](const httplib::Request& request, httplib::Response& response) {
                if (request.matches[1] != request.matches[2]) return NotFound(response);
                const std::uint32_t id = IdOf(request.matches[1]);
                if (faults.unavailableFacilityModulus != 0 && id % faults.unavailableFacilityModulus == 0) {
                  response.status = 503;
                  response.set_content(ErrorPage(response.status, namesFor(request)), HtmlType);
                  return;
                }
                response.set_content(FacilityPage(id, namesFor(request), faults), HtmlType);
              });
  AddScriptRoute(*https_);
  AddScriptRoute(*static_);
  // The main host's prefecture map pages, plain HTTP.
  http_->Get(R"(/yado/([a-z]{1,20})/(map|map_s)\.html)", [faults = faults_](const httplib::Request& request,
                                                                          httplib::Response& response) {
    if (faults.maintenanceMapPages) return response.set_content(MaintenancePage(), HtmlType);
    const std::string host = request.get_header_value("Host");
    const auto page = request.matches[2] == "map" ? MapPage(request.matches[1], host) : SubMapPage(request.matches[1], host);
    if (!page) return NotFound(response);
    response.set_content(*page, HtmlType);
  });
  const auto errorPage = [](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) {
      response.set_content("<!DOCTYPE html>\n<html><body><h1>" + std::to_string(response.status) +
                               "</h1></body></html>\n",
                           HtmlType);
    }
  };
  https_->set_error_handler(errorPage);
  static_->set_error_handler(errorPage);
  http_->set_error_handler(errorPage);
}

// The static host serves the scripts; the search host serves them too, for
// a [Site] that names one host for both.
void TSampleSite::AddScriptRoute(httplib::Server& server) {
  server.Get(R"(/share/actionvirus/([0-9]{1,3})/([0-9]{1,9})\.js)",
             [faults = faults_](const httplib::Request& request, httplib::Response& response) {
               std::this_thread::sleep_for(faults.slowScripts);
               const auto script = MeasuresScript(std::stoi(request.matches[1]), IdOf(request.matches[2]));
               if (script) {
                 response.set_content(*script, "application/javascript");
               } else {
                 NotFound(response);
               }
             });
}

}  // namespace stf::sample
