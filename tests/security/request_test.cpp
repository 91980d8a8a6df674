// Requests through the gate against local servers on 127.0.0.1. Test host
// names are answered by the transport's resolve list (never DNS), and the
// transport refuses to open a socket to anything but loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "internal/security/gate.h"
#include "sandbox.h"
#include "test_pki.h"
#include "test_server.h"

namespace ordavix::security {
namespace {

using namespace std::chrono_literals;
using testing::HomeSandbox;
using testing::Http;
using testing::Pki;
using testing::ReadLines;
using testing::Reply;
using testing::Request;
using testing::ServerOptions;
using testing::TestServer;

constexpr const char* kVar = "ORDAVIX_TEST_REQUEST_HOSTS";
constexpr const char* kUpdate = "update-check";
const Headers kUserAgent = {{"user-agent", "Ordavix"}};

// The chain belongs to the test root that testGate() trusts, and it leaves the root itself out;
// the pin tests rely on that.
ServerOptions tlsServer(int minVersion = 0, int maxVersion = 0) {
  return {.tls = true,
          .minVersion = minVersion,
          .maxVersion = maxVersion,
          .legacy = false,
          .chain = Pki().chain,
          .key = Pki().leafKey};
}

// A gate that allows update.test and mirror.test, trusts the test root and
// answers every test host name, on each of the given ports, with 127.0.0.1.
NetworkGate testGate(std::initializer_list<int> ports) {
  ::setenv(kVar, "update.test,mirror.test", 1);
  // The variable has to be set before the gate is constructed further down, since the gate reads
  // it then. Clearing it afterwards keeps it from reaching later tests and leaves this gate's list
  // as it is.
  NetworkSettings s;
  s.allowListVariable = kVar;
  s.updateCategory = kUpdate;
  s.updateHost = "update.test";
  s.transport.caFile = Pki().rootCert;
  s.transport.loopbackOnly = true;
  for (int port : ports) {
    // evil.test is resolvable but not on the allow-list. A request to it therefore fails because
    // of the policy and not because the name has no address.
    for (const char* host : {"update.test", "mirror.test", "evil.test"}) {
      // Entries have the form host:port:address and hold for one port, so a server whose port was
      // not passed in is not reachable by name.
      s.transport.resolve.push_back(std::string(host) + ":" + std::to_string(port) + ":127.0.0.1");
    }
  }
  NetworkGate gate(std::move(s));
  ::unsetenv(kVar);
  return gate;
}

// The path is appended as it stands: it needs its own leading slash, and an empty one gives just
// scheme, host and port.
std::string url(const char* host, int port, const std::string& path, const char* scheme = "https") {
  return std::string(scheme) + "://" + host + ":" + std::to_string(port) + path;
}

// A timeout or cap of 0 selects the gate's default. The category defaults to the update category,
// which the named test hosts need; loopback URLs pass with any category.
SecureResponse get(const NetworkGate& gate, const std::string& u, std::vector<std::string> pins = {},
                   std::chrono::milliseconds timeout = 0ms, std::size_t cap = 0,
                   const char* category = kUpdate) {
  return gate.SecureGetExt(u, category, kUserAgent, timeout, cap, pins);
}

// Records keep the order of the log, which the redirect tests depend on. A line that is not valid
// JSON throws and fails the test.
std::vector<nlohmann::json> auditRecords(const HomeSandbox& home) {
  std::vector<nlohmann::json> out;
  for (const auto& line : ReadLines(home.auditLog())) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Can be streamed into any expectation, as it also gives a text when there is no error.
std::string errorText(const SecureResponse& r) {
  return r.error ? r.error->message() : std::string("(none)");
}

TestServer::Handler answer(const std::string& body) {
  // The body is captured by value because the handler outlives this call and its argument.
  return [body](const Request&) { return Reply{Http(200, body)}; };
}

// Whether a client that allows TLS 1.1 (and nothing newer) completes a
// handshake with the server: proves the server really offers that version.
bool legacyHandshakeSucceeds(int port) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  // At higher security levels current OpenSSL releases refuse TLS 1.1 on the client side, and the
  // probe would then fail whatever the server offers.
  SSL_CTX_set_security_level(ctx, 0);
  SSL_CTX_set_cipher_list(ctx, "DEFAULT@SECLEVEL=0");
  // With minimum and maximum equal, a completed handshake can only be TLS 1.1.
  SSL_CTX_set_min_proto_version(ctx, TLS1_1_VERSION);
  SSL_CTX_set_max_proto_version(ctx, TLS1_1_VERSION);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    // No CA is loaded and verification stays at the client default, which does not abort on an
    // unknown issuer, so the result depends on the protocol and not on the certificate.
    ok = SSL_connect(ssl) == 1 && SSL_version(ssl) == TLS1_1_VERSION;
    // A failed handshake leaves entries in the thread's error queue, where a later TLS call on
    // this thread could take them for its own.
    ERR_clear_error();
    // SSL_set_fd does not hand over the descriptor, so freeing the SSL object leaves the socket
    // open and it is closed separately.
    SSL_free(ssl);
  }
  ::close(fd);
  SSL_CTX_free(ctx);
  return ok;
}

TEST(SecureRequest, TlsVersions) {
  HomeSandbox home;
  struct Case {
    const char* name;
    int minVersion, maxVersion;
    bool legacy;
    bool ok;
  };
  const Case cases[] = {
      {"TLS 1.2 only", TLS1_2_VERSION, TLS1_2_VERSION, false, true},
      {"TLS 1.3 only", TLS1_3_VERSION, TLS1_3_VERSION, false, true},
      {"TLS 1.1 only", TLS1_1_VERSION, TLS1_1_VERSION, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerOptions options = tlsServer(c.minVersion, c.maxVersion);
    options.legacy = c.legacy;
    TestServer server(options, answer("{\"version\":\"1.2.3\"}"));
    if (c.legacy) {
      // Without this probe the refused row could pass merely because the server cannot speak TLS
      // 1.1 at all. The probe sends no HTTP request, so the server's request list is still empty
      // for the check at the end.
      ASSERT_TRUE(legacyHandshakeSucceeds(server.port()));
    }
    NetworkGate gate = testGate({server.port()});
    SecureResponse r = get(gate, url("update.test", server.port(), "/api/version"));
    if (c.ok) {
      EXPECT_TRUE(r.ok()) << errorText(r);
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(r.body, "{\"version\":\"1.2.3\"}");
      ASSERT_EQ(server.requests().size(), 1u);
      EXPECT_EQ(server.requests()[0].path, "/api/version");
      EXPECT_EQ(server.requests()[0].header("user-agent"), "Ordavix");
    } else {
      ASSERT_FALSE(r.ok());
      // rfind with start 0 can match only at the beginning, which makes it a prefix test. The rest
      // of the text comes from the TLS layer and is left open.
      EXPECT_EQ(r.error->message().rfind("get: ", 0), 0u) << errorText(r);
      EXPECT_TRUE(server.requests().empty());
    }
  }
}

TEST(SecureRequest, PinsAreCheckedAgainstEveryPresentedCertificate) {
  HomeSandbox home;
  const auto& pki = Pki();
  struct Case {
    const char* name;
    std::vector<std::string> pins;
    bool ok;
  };
  // An empty list means that no pin is asked for, whereas a list with only blanks refuses the
  // peer.
  const Case cases[] = {
      {"no pins", {}, true},
      {"leaf pin", {pki.leafPin}, true},
      {"intermediate pin", {pki.intermediatePin}, true},
      {"wrong pin, then the intermediate's", {std::string(64, 'f'), pki.intermediatePin}, true},
      {"wrong pin", {std::string(64, 'f')}, false},
      {"root pin (the root is not presented)", {pki.rootPin}, false},
      {"blank pins only", {"  "}, false},
  };
  TestServer server(tlsServer(), answer("ok"));
  NetworkGate gate = testGate({server.port()});
  // One server serves the whole table, so its request count accumulates. The four accepted rows
  // bring both numbers to 4, and the three refused rows must leave them there.
  std::size_t served = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecureResponse r = get(gate, url("update.test", server.port(), "/"), c.pins);
    if (c.ok) {
      EXPECT_TRUE(r.ok()) << errorText(r);
      EXPECT_EQ(r.body, "ok");
      ++served;
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_TRUE(r.error->Is(kPinMismatch));
      EXPECT_EQ(r.error->message(), "get: " + ErrPinMismatch.message());
    }
    // A refused peer never sees the request.
    EXPECT_EQ(server.requests().size(), served);
  }
}

TEST(SecureRequest, UntrustedCaFailsEvenWithAMatchingPin) {
  HomeSandbox home;
  ServerOptions options = tlsServer();
  options.chain = Pki().rogueChain;
  options.key = Pki().rogueKey;
  TestServer server(options, answer("ok"));
  NetworkGate gate = testGate({server.port()});
  // The pin fits the chain the server presents, so the unknown issuer is the one thing left to
  // refuse it. A pin narrows the ordinary verification and does not replace it.
  SecureResponse r = get(gate, url("update.test", server.port(), "/"), {Pki().roguePin});
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error->Is(kPinMismatch)) << errorText(r);  // refused by the ordinary verification
  EXPECT_EQ(r.error->message().rfind("get: ", 0), 0u) << errorText(r);
  EXPECT_TRUE(server.requests().empty());
}

TEST(SecureRequest, PinsAreIgnoredForPlainLoopbackHttp) {
  HomeSandbox home;
  TestServer server({}, answer("plain"));
  NetworkGate gate = testGate({server.port()});
  // The blank pin would refuse any TLS peer, but plain http has no certificate to compare. The
  // category "other" is accepted because the host is loopback.
  SecureResponse r = get(gate, url("127.0.0.1", server.port(), "/", "http"), {" "}, 0ms, 0, "other");
  EXPECT_TRUE(r.ok()) << errorText(r);
  EXPECT_EQ(r.body, "plain");
  auto audit = auditRecords(home);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["event"], "net.request");
  EXPECT_EQ(audit[0]["url"], url("127.0.0.1", server.port(), "/", "http"));
  EXPECT_EQ(audit[0]["category"], "other");
  EXPECT_EQ(audit[0]["method"], "GET");
}

TEST(SecureRequest, RedirectToAnAllowedHostIsFollowed) {
  HomeSandbox home;
  // The handler needs the port, which is known only once the server exists. It is captured by
  // reference and filled in before the first request is sent, so the redirect carries the right
  // number.
  int port = 0;
  TestServer server(tlsServer(), [&port](const Request& req) {
    if (req.path == "/start")
      return Reply{Http(302, "", "Location: " + url("mirror.test", port, "/next") + "\r\n")};
    if (req.path == "/next") return Reply{Http(301, "moved", "Location: /final\r\n")};  // relative
    return Reply{Http(200, "final from " + req.header("host"))};
  });
  port = server.port();
  NetworkGate gate = testGate({port});
  SecureResponse r =
      gate.SecureGetExt(url("update.test", port, "/start"), kUpdate,
                        {{"User-Agent", "Ordavix"}, {"Authorization", "Bearer t"}}, 0ms, 0, {});
  EXPECT_TRUE(r.ok()) << errorText(r);
  // The relative Location of the second reply is resolved against mirror.test, the host that sent
  // it, and not against the host of the first request. One server answers for both names, so the
  // Host header is what tells them apart.
  EXPECT_EQ(r.body, "final from mirror.test:" + std::to_string(port));
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].path, "/final");
  // Credentials stay with the host they were meant for; other headers follow.
  EXPECT_EQ(requests[0].header("authorization"), "Bearer t");
  // An absent header reads as an empty string. The change of host from update.test to mirror.test
  // is what drops the credentials, although both hosts are on the allow-list.
  EXPECT_EQ(requests[1].header("authorization"), "");
  EXPECT_EQ(requests[1].header("user-agent"), "Ordavix");
  auto audit = auditRecords(home);
  ASSERT_EQ(audit.size(), 1u);  // a followed redirect is not a new request
  EXPECT_EQ(audit[0]["event"], "net.request");
}

TEST(SecureRequest, RedirectToARefusedHostStopsWithAuditLinesInOrder) {
  HomeSandbox home;
  struct Case {
    const char* name;
    std::string location;  // %d: the port
    const char* reason;
    const char* auditReason;
  };
  const Case cases[] = {
      {"host outside the list", "https://evil.test:%d/steal", "host not in allow-list", "host"},
      {"plain http", "http://mirror.test:%d/x", "plaintext http only allowed for loopback", "plaintext"},
      {"another scheme", "ftp://mirror.test:%d/x", "scheme not allowed", "scheme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sandbox for each case gives it an empty audit log, so the three records can be checked
    // by index.
    HomeSandbox caseHome;
    std::string target;
    // Captured by reference because the target contains the server's port; it is completed below,
    // before the request starts.
    TestServer server(tlsServer(), [&target](const Request&) {
      return Reply{Http(302, "", "Location: " + target + "\r\n")};
    });
    target = c.location;
    target.replace(target.find("%d"), 2, std::to_string(server.port()));
    NetworkGate gate = testGate({server.port()});
    std::string start = url("update.test", server.port(), "/start");
    SecureResponse r = get(gate, start);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error->Is(kNetworkPolicy));
    // The refusal happens in the middle of a request, hence the "get: " in front of the policy
    // text. A refusal before the first connection comes without it.
    EXPECT_EQ(r.error->message(), "get: network policy: " + std::string(c.reason) + " (" + target + ")");
    ASSERT_TRUE(r.policy.has_value());
    EXPECT_EQ(r.policy->Reason, c.reason);
    EXPECT_EQ(r.policy->URL, target);
    EXPECT_EQ(server.requests().size(), 1u);  // the refused target was never contacted
    auto audit = auditRecords(caseHome);
    // The order is the start of the request, the policy decision on the target, then the redirect
    // that was dropped because of it. The last record repeats the category of the original call.
    ASSERT_EQ(audit.size(), 3u);
    EXPECT_EQ(audit[0]["event"], "net.request");
    EXPECT_EQ(audit[0]["url"], start);
    EXPECT_EQ(audit[1]["event"], "net.blocked");
    EXPECT_EQ(audit[1]["reason"], c.auditReason);
    EXPECT_EQ(audit[1]["url"], target);
    EXPECT_EQ(audit[2]["event"], "net.redirect_blocked");
    EXPECT_EQ(audit[2]["url"], target);
    EXPECT_EQ(audit[2]["category"], kUpdate);
  }
}

TEST(SecureRequest, RedirectsAreNotCounted) {
  HomeSandbox home;
  TestServer server(tlsServer(), [](const Request& req) {
    // The number in the path is the hop, read after the leading slash. Paths /0 to /14 redirect
    // and /15 answers, which makes 15 redirects and 16 requests in total.
    int hop = std::atoi(req.path.c_str() + 1);
    if (hop < 15) return Reply{Http(307, "", "Location: /" + std::to_string(hop + 1) + "\r\n")};
    return Reply{Http(200, "after 15")};
  });
  NetworkGate gate = testGate({server.port()});
  SecureResponse r = get(gate, url("update.test", server.port(), "/0"));
  EXPECT_TRUE(r.ok()) << errorText(r);
  EXPECT_EQ(r.body, "after 15");
  EXPECT_EQ(server.requests().size(), 16u);
}

TEST(SecureRequest, PostBecomesGetAfter303AndGetsJsonContentType) {
  HomeSandbox home;
  TestServer server({}, [](const Request& req) {
    if (req.path == "/submit") return Reply{Http(303, "", "Location: /result\r\n")};
    return Reply{Http(200, "done")};
  });
  NetworkGate gate = testGate({server.port()});
  // The caller passes no content type, so the JSON type seen by the server is added by the gate.
  SecureResponse r = gate.secureRequest("POST", url("127.0.0.1", server.port(), "/submit", "http"), "other",
                                        std::string("{\"a\":1}"), {{"x-trace", "7"}}, 0ms, 0, {});
  EXPECT_TRUE(r.ok()) << errorText(r);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].head.rfind("POST /submit ", 0), 0u);
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  // The seven bytes of {"a":1}.
  EXPECT_EQ(requests[0].header("content-length"), "7");
  // The raw head is searched because the spelling matters here: the caller's x-trace must go out
  // as X-Trace.
  EXPECT_NE(requests[0].head.find("\r\nX-Trace: 7"), std::string::npos) << requests[0].head;
  // After a 303 the method changes to GET and the body is dropped, so the second request has no
  // content length either.
  EXPECT_EQ(requests[1].head.rfind("GET /result ", 0), 0u);
  EXPECT_EQ(requests[1].header("content-length"), "");
}

TEST(SecureRequest, DeadlineCoversTheWholeCall) {
  HomeSandbox home;
  struct Case {
    const char* name;
    TestServer::Handler handler;
    const char* prefix;  // of the error
  };
  // The error prefix shows how far the call got. The second row promises 10 bytes and sends 5, so
  // headers are complete and the failure belongs to the body. In the third, replies take 120 ms
  // each: three end at 360 ms and the fourth would end at 480 ms, past the 400 ms limit, though no
  // single hop comes near it.
  const Case cases[] = {
      {"no answer at all",
       [](const Request&) {
         return Reply{"", 0ms, true};
       },
       "get: "},
      {"body stalls halfway",
       [](const Request&) {
         return Reply{"HTTP/1.1 200 X\r\nContent-Length: 10\r\n\r\n12345", 0ms, true};
       },
       "read response body: "},
      {"each redirect is quick, together they are not",
       [](const Request& req) {
         int hop = std::atoi(req.path.c_str() + 1);
         return Reply{Http(302, "", "Location: /" + std::to_string(hop + 1) + "\r\n"), 120ms};
       },
       "get: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server(tlsServer(), c.handler);
    NetworkGate gate = testGate({server.port()});
    auto started = std::chrono::steady_clock::now();
    SecureResponse r = get(gate, url("update.test", server.port(), "/0"), {}, 400ms);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->message().rfind(c.prefix, 0), 0u) << errorText(r);
    // The lower bound shows that the deadline ended the call and not some earlier failure; 10 ms
    // are left for timer rounding.
    EXPECT_GE(took, 390ms);
    EXPECT_LT(took, 5s);  // far below the 10 s default: the given deadline held
  }
}

TEST(SecureRequest, BodyCapIsCountedAsBytesArrive) {
  HomeSandbox home;
  constexpr std::size_t kCap = 1'048'576;  // the default, used when 0 is passed
  struct Case {
    const char* name;
    std::size_t size;
    // Without a length header the client cannot know the size in advance and has to notice the
    // excess while reading.
    bool withLength;
    bool tls;
    bool ok;
  };
  const Case cases[] = {
      {"exactly the cap", kCap, true, false, true},
      {"exactly the cap, no length", kCap, false, false, true},
      {"exactly the cap over TLS", kCap, true, true, true},
      {"one byte more", kCap + 1, true, false, false},
      {"one byte more, no length", kCap + 1, false, false, false},
      {"one byte more over TLS, no length", kCap + 1, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body(c.size, 'b');
    // Different first and last bytes reveal a body that was cut or shifted, which a run of equal
    // letters would hide.
    body.front() = '<';
    body.back() = '>';
    // The handler refers to body and c by reference; both are declared before the server and so
    // outlive it.
    TestServer server(c.tls ? tlsServer() : ServerOptions{},
                      [&](const Request&) { return Reply{Http(200, body, "", c.withLength)}; });
    NetworkGate gate = testGate({server.port()});
    std::string u =
        c.tls ? url("update.test", server.port(), "/big") : url("127.0.0.1", server.port(), "/big", "http");
    SecureResponse r = get(gate, u);
    if (c.ok) {
      EXPECT_TRUE(r.ok()) << errorText(r);
      EXPECT_EQ(r.body.size(), c.size);
      // Compared inside EXPECT_TRUE so that a failure does not print two strings of a megabyte
      // each.
      EXPECT_TRUE(r.body == body);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error->message(), "response body exceeded 1048576 byte cap");
      // Going over the cap discards what was already received; callers do not get a partial body.
      EXPECT_TRUE(r.body.empty());
    }
  }
}

TEST(SecureRequest, CallerCapAndStatusErrors) {
  HomeSandbox home;
  TestServer server({}, [](const Request& req) {
    if (req.path == "/missing") return Reply{Http(404, "not here")};
    if (req.path == "/broken") return Reply{Http(500, "")};
    return Reply{Http(200, "0123456789")};
  });
  NetworkGate gate = testGate({server.port()});
  SecureResponse missing =
      get(gate, url("127.0.0.1", server.port(), "/missing", "http"), {}, 0ms, 0, "other");
  ASSERT_FALSE(missing.ok());
  // An error status is reported as an error, yet status and body stay filled in, so a caller can
  // still read the server's explanation.
  EXPECT_EQ(missing.error->message(), "http 404");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "not here");
  SecureResponse broken = get(gate, url("127.0.0.1", server.port(), "/broken", "http"), {}, 0ms, 0, "other");
  EXPECT_EQ(errorText(broken), "http 500");
  // The body has 10 bytes: a cap of 9 refuses it and a cap of 10, used next, lets it through, so
  // the cap itself is still allowed.
  SecureResponse small = get(gate, url("127.0.0.1", server.port(), "/ten", "http"), {}, 0ms, 9, "other");
  EXPECT_EQ(errorText(small), "response body exceeded 9 byte cap");
  SecureResponse fits = get(gate, url("127.0.0.1", server.port(), "/ten", "http"), {}, 0ms, 10, "other");
  EXPECT_TRUE(fits.ok()) << errorText(fits);
}

TEST(SecureRequest, RefusalAtTheGateIsReturnedUnchanged) {
  HomeSandbox home;
  TestServer server(tlsServer(), answer("never"));
  NetworkGate gate = testGate({server.port()});
  std::string target = url("evil.test", server.port(), "/");
  SecureResponse r = get(gate, target);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error->message(), "network policy: host not in allow-list (" + target + ")");
  ASSERT_TRUE(r.policy.has_value());
  EXPECT_EQ(r.policy->Reason, "host not in allow-list");
  // Counting connections is stricter than counting requests: not even a TCP connection or TLS
  // handshake was begun.
  EXPECT_EQ(server.connections(), 0);
  auto audit = auditRecords(home);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["event"], "net.blocked");

  // Here the host is on the list and the category alone causes the refusal.
  SecureResponse other = get(gate, url("update.test", server.port(), "/"), {}, 0ms, 0, "other");
  EXPECT_EQ(other.policy->Reason, "unknown category");
  EXPECT_EQ(auditRecords(home).size(), 1u);  // not audited
  EXPECT_EQ(server.connections(), 0);
}

TEST(SecureRequest, ProxyVariablesOfTheEnvironmentAreIgnored) {
  HomeSandbox home;
  // An ordinary server stands in for the proxy. If the variables were honoured, the TLS request
  // below would turn up here.
  TestServer proxy({}, answer("from the proxy"));
  TestServer server(tlsServer(), answer("direct"));
  std::string proxyUrl = url("127.0.0.1", proxy.port(), "", "http");
  const char* names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"};
  // The variables are in place before the gate is built and until both requests are done, so
  // reading them at either moment would be noticed.
  for (const char* n : names) ::setenv(n, proxyUrl.c_str(), 1);
  NetworkGate gate = testGate({server.port()});
  SecureResponse tls = get(gate, url("update.test", server.port(), "/"));
  SecureResponse plain = get(gate, url("127.0.0.1", proxy.port(), "/", "http"), {}, 0ms, 0, "other");
  // Cleared before the first assertion, because a failing ASSERT leaves the function and would
  // pass the variables on to later tests.
  for (const char* n : names) ::unsetenv(n);
  EXPECT_TRUE(tls.ok()) << errorText(tls);
  EXPECT_EQ(tls.body, "direct");
  // The one connection the "proxy" saw is the direct request made to it.
  ASSERT_EQ(proxy.requests().size(), 1u);
  // A proxied request would show a CONNECT or an absolute URL here, not the bare path.
  EXPECT_EQ(proxy.requests()[0].path, "/");
}

TEST(SecureRequest, HeaderWithALineBreakIsRefusedBeforeSending) {
  HomeSandbox home;
  TestServer server({}, answer("x"));
  NetworkGate gate = testGate({server.port()});
  // Sent as it is, the CR LF would end this header and start a second one. The "new request: "
  // prefix places the failure at building the request, before a connection exists.
  SecureResponse r = gate.SecureGetExt(url("127.0.0.1", server.port(), "/", "http"), "other",
                                       {{"User-Agent", "Ordavix\r\nX-Injected: 1"}}, 0ms, 0, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error->message().rfind("new request: ", 0), 0u) << errorText(r);
  EXPECT_EQ(server.connections(), 0);
}

TEST(SecureRequest, TestTransportNeverOpensASocketBeyondLoopback) {
  HomeSandbox home;
  NetworkSettings s;
  s.updateHost = "update.test";
  s.allowListVariable = kVar;
  s.transport.loopbackOnly = true;
  s.transport.resolve = {"update.test:443:192.0.2.1"};  // a documentation address
  // The variable is not set by this test, so the list falls back to update.test and the policy
  // lets the URL through. What remains to stop the call is the transport, which is why the error
  // starts with "get: ".
  NetworkGate gate(s);
  // The URL names no port, so https uses 443, the port of the resolve entry above.
  SecureResponse r = gate.SecureGetExt("https://update.test/", s.updateCategory, {}, 2s, 0, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error->message().rfind("get: ", 0), 0u) << errorText(r);
}

}  // namespace
}  // namespace ordavix::security
