// The HTTP client behind the network gate, over libcurl and OpenSSL.
//
//   SecureClient client = SecureClientPinned(std::chrono::seconds(10), pins);
//   SecureResponse r = client.Do(std::move(request), 1 << 20, checkRedirect);
//
// Every client: TLS 1.2 or later with ordinary certificate verification,
// then (when pins were given) the pin check over every certificate the peer
// presented; direct connections only (no proxy, whatever the environment
// says); no connection or TLS session reused; redirects followed by our own
// loop, each target passed to the caller's check first; one deadline for the
// whole call (every redirect and the body included); the body counted as it
// arrives and refused once it exceeds the cap.
//
// Thread-safety: a client is an immutable value; Do may run on several
// threads at once (each call builds its own curl handles).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/error.h"
#include "internal/security/network_policy.h"
#include "internal/security/network_settings.h"
#include "internal/security/pins.h"
#include "internal/security/url.h"

namespace ordavix::security {

// The outcome of a request: the body (also for a status of 400 or more),
// the final status (0 when no response arrived) and the error, if any. A
// refusal of the gate, at the start or at a redirect, is also in `policy`.
struct SecureResponse {
  std::string body;
  long status = 0;
  std::optional<Error> error;
  std::optional<NetworkPolicyError> policy;
  bool ok() const { return !error.has_value(); }
};

struct ClientRequest {
  std::string method;  // as given ("GET")
  ParsedURL url;
  std::optional<std::string> body;
  // Canonical header names, one value each.
  std::vector<std::pair<std::string, std::string>> headers;
};

// Run before a redirect is followed, with the absolute target. A refusal
// stops the request with it; otherwise `parsed` must hold the parsed target.
using RedirectCheck = std::function<std::optional<NetworkPolicyError>(const std::string& target,
                                                                      std::optional<ParsedURL>& parsed)>;

class SecureClient {
 public:
  SecureClient(std::chrono::milliseconds timeout, std::optional<PeerCertificateCheck> pinCheck,
               TransportOverrides transport);

  // Sends the request. Errors: "<method lower-cased>: <client error>" (a
  // pin mismatch wraps ErrPinMismatch, a refused redirect the policy error),
  // "response body exceeded <cap> byte cap", "read response body: <error>".
  SecureResponse Do(ClientRequest request, std::size_t bodyCap, const RedirectCheck& checkRedirect) const;

 private:
  struct Hop;
  Hop transfer(const ClientRequest& request, std::chrono::steady_clock::time_point deadline,
               std::size_t bodyCap) const;

  std::chrono::milliseconds timeout_;
  std::optional<PeerCertificateCheck> pinCheck_;
  TransportOverrides transport_;
};

// A client with the given whole-call time-out; the pin check is on when the
// list is not empty (even when every entry is blank, which then refuses
// every TLS peer).
SecureClient SecureClientPinned(std::chrono::milliseconds timeout, const std::vector<std::string>& pins,
                                const TransportOverrides& transport = {});

}  // namespace ordavix::security
