/*
 * Accepts loopback connections on a background thread and answers one request on each. The
 * constructor prepares the TLS context and the listening socket before starting serve(), which
 * polls, accepts and passes the descriptor to handle(). That wraps it in a Conn, reads up to the
 * blank line, records the request, calls the handler and writes its raw reply; the Conn's
 * destructor then closes the connection. The mutex guards the recorded requests and pairs with the
 * condition variable, so the destructor can interrupt a delayed or stalled reply.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace ordavix::security::testing {

namespace {

// Changes ASCII letters only and keeps the length, so offsets found in the result also fit the
// original string.
std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// One connection, plain or TLS, with reads and writes that give up after a
// few seconds so a confused client cannot hang the server.
class Conn {
 public:
  Conn(int fd, SSL_CTX* ctx) : fd_(fd) {
    timeval tv{5, 0};
    // Set before SSL_accept so that the handshake is bounded by the five seconds too.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (ctx != nullptr) {
      ssl_ = SSL_new(ctx);
      SSL_set_fd(ssl_, fd);
      if (SSL_accept(ssl_) != 1) {
        // OpenSSL's error queue belongs to the thread, which goes on to serve other connections;
        // clearing it keeps old errors from showing up there.
        ERR_clear_error();
        ok_ = false;
      }
    }
  }
  ~Conn() {
    if (ssl_ != nullptr) {
      // The close notification may only be sent after a completed handshake.
      if (ok_) SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::close(fd_);
  }
  bool ok() const { return ok_; }
  long read(char* buf, int n) {
    if (ssl_ != nullptr) {
      int r = SSL_read(ssl_, buf, n);
      if (r <= 0) ERR_clear_error();
      return r;
    }
    return ::recv(fd_, buf, static_cast<size_t>(n), 0);
  }
  // Loops because one call may take just part of the data; false means an error or timeout,
  // possibly after some bytes went out.
  bool write(const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      long w;
      if (ssl_ != nullptr) {
        w = SSL_write(ssl_, data.data() + done, static_cast<int>(data.size() - done));
        if (w <= 0) ERR_clear_error();
      } else {
        w = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      }
      if (w <= 0) return false;
      done += static_cast<std::size_t>(w);
    }
    return true;
  }

 private:
  int fd_;
  SSL* ssl_ = nullptr;
  bool ok_ = true;
};

}  // namespace

std::string Request::header(const std::string& lowerName) const {
  std::string l = lower(head);
  // The leading line break ties the name to the start of a line, so "range" does not match inside
  // "x-range:". The name must be passed in lower case.
  std::string key = "\r\n" + lowerName + ":";
  auto at = l.find(key);
  if (at == std::string::npos) return {};
  auto start = at + key.size();
  // The last header has no line break after it, since head is cut there; end is then npos and
  // substr takes the rest.
  auto end = head.find("\r\n", start);
  std::string v = head.substr(start, end - start);
  while (!v.empty() && v.front() == ' ') v.erase(v.begin());
  return v;
}

std::string Http(int status, const std::string& body, const std::string& extraHeaders, bool withLength) {
  std::string r = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
  if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  r += "Connection: close\r\n" + extraHeaders + "\r\n" + body;
  return r;
}

TestServer::TestServer(ServerOptions options, Handler handler)
    : options_(std::move(options)), handler_(std::move(handler)) {
  // Process-wide. send() has MSG_NOSIGNAL, but SSL_write offers no such flag, and a client that
  // hung up would otherwise kill the test.
  std::signal(SIGPIPE, SIG_IGN);
  if (options_.tls) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (options_.legacy) {
      SSL_CTX_set_security_level(ctx, 0);
      SSL_CTX_set_cipher_list(ctx, "DEFAULT@SECLEVEL=0");
    }
    if (options_.minVersion) SSL_CTX_set_min_proto_version(ctx, options_.minVersion);
    if (options_.maxVersion) SSL_CTX_set_max_proto_version(ctx, options_.maxVersion);
    EXPECT_EQ(SSL_CTX_use_certificate_chain_file(ctx, options_.chain.c_str()), 1);
    EXPECT_EQ(SSL_CTX_use_PrivateKey_file(ctx, options_.key.c_str(), SSL_FILETYPE_PEM), 1);
    ctx_ = ctx;
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free one; getsockname below reads it back.
  addr.sin_port = 0;
  EXPECT_EQ(::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(::listen(listenFd_, 16), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because serve() uses the socket, context and handler at once.
  thread_ = std::thread([this] { serve(); });
}

TestServer::~TestServer() {
  {
    // Setting the flag under the lock keeps waitOrStop from missing the wake-up between its check
    // and its sleep. The join must precede freeing what the thread uses.
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  ::close(listenFd_);
  if (ctx_ != nullptr) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::vector<Request> TestServer::requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

// True when the server is stopping, false when the full time passed.
bool TestServer::waitOrStop(std::chrono::milliseconds d) {
  std::unique_lock<std::mutex> hold(lock_);
  return wake_.wait_for(hold, d, [this] { return stop_.load(); });
}

void TestServer::serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms limit makes an idle loop look at stop_ again soon.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    handle(fd);
  }
}

void TestServer::handle(int fd) {
  Conn conn(fd, static_cast<SSL_CTX*>(ctx_));
  if (!conn.ok()) return;
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    long n = conn.read(buf, sizeof buf);
    if (n <= 0) return;
    head.append(buf, static_cast<std::size_t>(n));
  }
  Request req;
  req.head = head.substr(0, head.find("\r\n\r\n"));
  auto sp1 = req.head.find(' ');
  auto sp2 = req.head.find(' ', sp1 + 1);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving substr(4, 2), "/a".
  req.path = req.head.substr(sp1 + 1, sp2 - sp1 - 1);
  {
    // Recorded before the reply, so a client holding its answer finds the request listed. The lock
    // is released before the handler runs, which may therefore call requests().
    std::lock_guard<std::mutex> hold(lock_);
    requests_.push_back(req);
  }
  Reply reply = handler_(req);
  if (reply.delay.count() > 0 && waitOrStop(reply.delay)) return;
  conn.write(reply.raw);
  if (reply.stallAfter) waitOrStop(std::chrono::hours(1));
}

}  // namespace ordavix::security::testing
