/*
 * Decides whether a URL may be requested for a given category, and offers one process-wide gate
 * behind free functions that forward to it. The check parses the URL, then tests scheme, loopback,
 * category and host in that order; the first rule that fails yields the refusal, which is built
 * and audited in one helper. The allow-list is fixed when a gate is constructed, and the shared
 * gate is constructed during program start.
 */
#include "internal/security/gate.h"

#include "internal/security/logs.h"

namespace ordavix::security {

namespace {

// An empty auditReason skips the audit entry but still returns the refusal. The two reasons are
// separate: one goes to the caller, the other to the log.
std::optional<NetworkPolicyError> refuse(std::string_view reason, std::string_view auditReason,
                                         std::string_view url, std::string_view category) {
  if (!auditReason.empty()) {
    Audit("net.blocked", {{"reason", std::string(auditReason)},
                          {"url", std::string(url)},
                          {"category", std::string(category)}});
  }
  return NetworkPolicyError{std::string(reason), std::string(url)};
}

}  // namespace

// settings_ is declared before allowList_ in the class and so is initialised first. The allow-list
// must read settings_, since the parameter has been moved from by then; swapping the two members
// would break this.
NetworkGate::NetworkGate(NetworkSettings settings)
    : settings_(std::move(settings)),
      allowList_(envHosts(settings_.allowListVariable, {settings_.updateHost})) {}

std::optional<NetworkPolicyError> NetworkGate::enforce(std::string_view url, std::string_view category,
                                                       std::optional<ParsedURL>& parsed) const {
  parsed = ParsedURL::Parse(url);
  if (!parsed) {
    // curl's parser is stricter than the generic URL syntax: what it cannot
    // read but plainly is not an http(s) URL (a relative reference, "mailto:",
    // "data:") is refused for its scheme.
    std::string scheme = schemePrefix(url);
    if (scheme != "http" && scheme != "https") return refuse(reason::kScheme, "scheme", url, category);
    return refuse(reason::kParse, "parse", url, category);
  }
  const std::string& scheme = parsed->scheme();
  const std::string& host = parsed->host();
  std::optional<NetworkPolicyError> refusal;
  if (scheme != "http" && scheme != "https") {
    refusal = refuse(reason::kScheme, "scheme", url, category);
  } else if (scheme == "http" && !isLoopback(host)) {
    // Plain http to another host stops here, before its category is looked at. Http to a loopback
    // host falls through to the next branch, so the branches after that see only https.
    refusal = refuse(reason::kPlaintext, "plaintext", url, category);
  } else if (isLoopback(host)) {
    // the local machine is open to every category
  } else if (category == settings_.updateCategory) {
    // The allow-list matters only for the update category; a listed host is still refused under
    // another one.
    if (!allowList_.contains(host)) refusal = refuse(reason::kHost, "host", url, category);
  } else {
    refusal = refuse(reason::kCategory, "", url, category);
  }
  // On refusal the out parameter is emptied, so parsed holds a URL exactly when nullopt is
  // returned.
  if (refusal) parsed.reset();
  return refusal;
}

std::optional<NetworkPolicyError> NetworkGate::EnforceURLPolicy(std::string_view url,
                                                                std::string_view category) const {
  std::optional<ParsedURL> parsed;
  return enforce(url, category, parsed);
}

const NetworkGate& DefaultNetworkGate() {
  // A function-local static is built once, on first use, even with several threads calling. Code
  // that runs during start-up before kStartupGate is set therefore still gets a complete gate.
  static const NetworkGate gate;
  return gate;
}

namespace {
// Reads the allow-list variable while the program starts: later changes to
// the environment have no effect.
[[maybe_unused]] const NetworkGate& kStartupGate = DefaultNetworkGate();
}  // namespace

const std::set<std::string>& hostAllowList() { return DefaultNetworkGate().hostAllowList(); }

std::optional<NetworkPolicyError> EnforceURLPolicy(std::string_view url, std::string_view category) {
  return DefaultNetworkGate().EnforceURLPolicy(url, category);
}

SecureResponse secureRequest(std::string_view method, std::string_view url, std::string_view category,
                             const std::optional<std::string>& body, const Headers& headers,
                             std::chrono::milliseconds timeout, std::size_t bodyCap,
                             const std::vector<std::string>& pins) {
  return DefaultNetworkGate().secureRequest(method, url, category, body, headers, timeout, bodyCap, pins);
}

SecureResponse SecureGetExt(std::string_view url, std::string_view category, const Headers& headers,
                            std::chrono::milliseconds timeout, std::size_t bodyCap,
                            const std::vector<std::string>& pins) {
  return DefaultNetworkGate().SecureGetExt(url, category, headers, timeout, bodyCap, pins);
}

}  // namespace ordavix::security
