#pragma once
// An HTTPS server on loopback whose pages each test sets up, counting the
// requests per path.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/sample_site/self_signed_cert.h"

namespace stf::test {

class TFaultSite {
 public:
  explicit TFaultSite(bool expiredCertificate = false)
      : cert_(expiredCertificate), server_(cert_.Cert(), cert_.Key()) {
    // Counted before the response, so a count is complete once the client
    // has its answer.
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(mutex_);
      ++requests_[request.path];
      return httplib::Server::HandlerResponse::Unhandled;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
  }
  ~TFaultSite() {
    closing = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // Handlers are all set up before the server starts serving. Returns once
  // it serves, so that a stop right after it cannot be missed.
  void Start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  httplib::SSLServer& Server() { return server_; }
  void Serve(const std::string& path, const std::string& body, int status = 200) {
    server_.Get(path, [body, status](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, "text/html; charset=UTF-8");
    });
  }
  const sample::TSelfSignedCert& Cert() const { return cert_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  int Requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return requests_[path];
  }
  int AllRequests() {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& [path, n] : requests_) count += n;
    return count;
  }
  std::atomic<bool> closing{false};

 private:
  sample::TSelfSignedCert cert_;
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, int> requests_;
};

// `text` compressed as gzip (windowBits 31) or as zlib, which HTTP calls
// "deflate" (15).
inline std::string Compressed(const std::string& text, int windowBits) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A result page of `total` facilities listing the given facility ids.
inline std::string ResultPage(const std::string& host, int total, const std::vector<std::string>& ids) {
  std::string page = "<html>\n<body>\n<span class=\"pagination__info-text--total\">" + std::to_string(total) +
                     "件中 1～" + std::to_string(ids.size()) + "件表示</span>\n";
  for (const std::string& id : ids) {
    page += "<h2 class=\"name\">\n<a href=\"https://" + host + "/h/" + id + "/" + id + ".html\">x</a>\n</h2>\n<p>\n";
    page += "<span class=\"htlLowprice\">5,000円</span>\n</div>\n";
  }
  return page + "</body>\n</html>\n";
}

inline std::string FacilityPage(const std::string& name) {
  return "<html>\n<h2 class=\"n\"><a href=\"https://www.fault.test/\">" + name +
         "</a></h2>\n<p class=\"hotel-description\">説明</p>\n<dl>\n<dt>TEL</dt>\n<dd>03-0000-0000</dd>\n</dl>\n"
         "</html>\n";
}

// A loopback port nothing listens on.
inline int ClosedPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

}  // namespace stf::test
