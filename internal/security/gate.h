// The outbound-network gate: every request the program makes passes here.
//
//   // At start-up the process-wide gate reads the allow-list variable once.
//   SecureResponse r = SecureGetExt(NetworkSettings{}.updateBaseURL + "/api/version",
//                                   NetworkSettings{}.updateCategory,
//                                   {{"User-Agent", "Ordavix"}}, {}, 0, NetworkSettings{}.updatePins);
//   if (r.ok()) parse(r.body);
//
// The rules: only "https", and "http" only to loopback hosts; loopback hosts
// are open to every category; other hosts only to the update category and
// only when in the allow-list; every redirect is checked again; each request
// ("net.request") and each refusal ("net.blocked", "net.redirect_blocked") is
// written to the audit log, except a refusal for an unknown category.
//
// Tests build their own NetworkGate with other settings; the free functions
// use the process-wide gate, whose allow-list is read from the environment
// once while the program starts.
//
// Thread-safety: a gate is read-only after construction; every function may
// run on several threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/security/network_policy.h"
#include "internal/security/network_settings.h"
#include "internal/security/secure_client.h"
#include "internal/security/url.h"

namespace ordavix::security {

// Header name -> value; names are set in their canonical form ("User-Agent").
using Headers = std::map<std::string, std::string>;

class NetworkGate {
 public:
  // Builds the allow-list from settings.allowListVariable (envHosts, with
  // settings.updateHost as the default).
  explicit NetworkGate(NetworkSettings settings = {});

  const NetworkSettings& settings() const { return settings_; }
  const std::set<std::string>& hostAllowList() const { return allowList_; }

  // nullopt when the URL may be requested with the category; otherwise the
  // refusal (audited as "net.blocked" unless the category is unknown).
  std::optional<NetworkPolicyError> EnforceURLPolicy(std::string_view url, std::string_view category) const;
  // The same check, also handing back the parsed URL when it allows.
  std::optional<NetworkPolicyError> enforce(std::string_view url, std::string_view category,
                                            std::optional<ParsedURL>& parsed) const;

  // One request through the gate. timeout 0 means settings().defaultTimeout
  // and bodyCap 0 settings().defaultBodyCap; pins apply to https URLs only.
  // A refusal comes back unchanged in error (and in policy); a status of 400
  // or more returns the body with the error "http <status>".
  SecureResponse secureRequest(std::string_view method, std::string_view url, std::string_view category,
                               const std::optional<std::string>& body, const Headers& headers,
                               std::chrono::milliseconds timeout, std::size_t bodyCap,
                               const std::vector<std::string>& pins) const;
  // secureRequest with "GET" and no body.
  SecureResponse SecureGetExt(std::string_view url, std::string_view category, const Headers& headers,
                              std::chrono::milliseconds timeout, std::size_t bodyCap,
                              const std::vector<std::string>& pins) const;

 private:
  NetworkSettings settings_;
  std::set<std::string> allowList_;
};

// The process-wide gate with the default settings, built while the program
// starts.
const NetworkGate& DefaultNetworkGate();
// Its allow-list.
const std::set<std::string>& hostAllowList();

std::optional<NetworkPolicyError> EnforceURLPolicy(std::string_view url, std::string_view category);
SecureResponse secureRequest(std::string_view method, std::string_view url, std::string_view category,
                             const std::optional<std::string>& body, const Headers& headers,
                             std::chrono::milliseconds timeout, std::size_t bodyCap,
                             const std::vector<std::string>& pins);
SecureResponse SecureGetExt(std::string_view url, std::string_view category, const Headers& headers,
                            std::chrono::milliseconds timeout, std::size_t bodyCap,
                            const std::vector<std::string>& pins);

// The canonical form of a header name: the first letter and every letter after
// a "-" upper-case, the rest lower-case ("user-agent" -> "User-Agent"); a
// name with a character that is not allowed in header names is kept as is.
std::string canonicalHeaderKey(std::string_view name);

}  // namespace ordavix::security
