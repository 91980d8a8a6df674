// A small HTTP/1.1 server on 127.0.0.1 for the network tests, plain or over
// TLS (OpenSSL), serving one connection at a time on its own thread. The
// handler sees each request head and returns the raw bytes to answer with.
//
//   TestServer server({.tls = true, .chain = pki.chain, .key = pki.leafKey},
//                     [](const Request&) { return Reply{Http(200, "hello")}; });
//   server.port();
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ordavix::security::testing {

struct Request {
  std::string head;                                        // request line and headers, up to the blank line
  std::string path;                                        // the request target
  std::string header(const std::string& lowerName) const;  // "" when absent
};

struct Reply {
  std::string raw;                     // bytes written back
  std::chrono::milliseconds delay{0};  // wait before writing
  bool stallAfter = false;             // keep the connection open, silent, until the server stops
};

struct ServerOptions {
  bool tls = false;
  int minVersion = 0;  // e.g. TLS1_2_VERSION; 0: library default
  int maxVersion = 0;
  bool legacy = false;  // security level 0, so that TLS 1.1 can be offered at all
  std::string chain;    // PEM: leaf first, then intermediates
  std::string key;
};

// "HTTP/1.1 <status> X", Content-Length (unless withLength is false: then the
// body ends when the connection closes), "Connection: close", extra headers.
std::string Http(int status, const std::string& body, const std::string& extraHeaders = "",
                 bool withLength = true);

class TestServer {
 public:
  using Handler = std::function<Reply(const Request&)>;
  TestServer(ServerOptions options, Handler handler);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  // Request heads received so far, in order.
  std::vector<Request> requests() const;
  // Connections accepted so far (a failed handshake counts too).
  int connections() const { return connections_.load(); }

 private:
  void serve();
  void handle(int fd);
  bool waitOrStop(std::chrono::milliseconds d);

  ServerOptions options_;
  Handler handler_;
  int listenFd_ = -1;
  int port_ = 0;
  void* ctx_ = nullptr;  // SSL_CTX*
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace ordavix::security::testing
