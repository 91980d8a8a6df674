/*
 * Carries one outgoing request through the gate in a fixed order: policy check, audit entry,
 * validation of method and headers, then the transfer. The URL parsed by the policy check is moved
 * into the client request, so the transfer works on the value that was checked. Redirect targets
 * come back through the same policy check by way of a callback. Failures at each stage are
 * returned in the response and not thrown here.
 */
#include "internal/base/unicode.h"
#include "internal/security/gate.h"
#include "internal/security/logs.h"

namespace ordavix::security {

namespace {

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// An empty string is no token, so an empty method or header name is refused by the callers.
bool isToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!isTokenChar(c)) return false;
  }
  return true;
}

// A header value may not carry a line break or another control byte (tab
// excepted): that would let a value add headers of its own.
bool isValidHeaderValue(std::string_view v) {
  for (char c : v) {
    auto b = static_cast<unsigned char>(c);
    // The unsigned copy matters: where char is signed, bytes from 0x80 up would be negative, count
    // as below 0x20, and make UTF-8 values fail.
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

bool startsWithHttps(std::string_view url) {
  constexpr std::string_view kPrefix = "https://";
  return url.size() >= kPrefix.size() && unicode::LowerSimple(url.substr(0, kPrefix.size())) == kPrefix;
}

}  // namespace

// Upper-cases the first letter and each letter after a hyphen and lower-cases the rest:
// "x-API-key" becomes "X-Api-Key". A name that is not a token comes back unchanged.
std::string canonicalHeaderKey(std::string_view name) {
  if (!isToken(name)) return std::string(name);
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    upper = c == '-';
  }
  return out;
}

SecureResponse NetworkGate::secureRequest(std::string_view method, std::string_view url,
                                          std::string_view category, const std::optional<std::string>& body,
                                          const Headers& headers, std::chrono::milliseconds timeout,
                                          std::size_t bodyCap, const std::vector<std::string>& pins) const {
  SecureResponse out;
  std::optional<ParsedURL> parsed;
  if (auto refusal = enforce(url, category, parsed)) {
    // The error is built before the refusal is moved from on the next line.
    out.error = refusal->ToError();
    out.policy = std::move(*refusal);
    return out;
  }
  const std::string categoryText(category);
  // Logged once the policy has agreed but before validation, so a request with a bad method or
  // header still leaves an entry.
  Audit("net.request",
        {{"url", std::string(url)}, {"category", categoryText}, {"method", std::string(method)}});

  ClientRequest request{std::string(method), std::move(*parsed), body, {}};
  if (!isToken(method)) {
    out.error = Error::Wrap("new request", "invalid method \"" + std::string(method) + "\"");
    return out;
  }
  std::map<std::string, std::string> canonical;
  for (const auto& [name, value] : headers) {
    if (!isToken(name) || !isValidHeaderValue(value)) {
      out.error = Error::Wrap("new request", "invalid header field \"" + name + "\"");
      return out;
    }
    // Names that differ only in case share one key, and the one met last replaces the others.
    canonical[canonicalHeaderKey(name)] = value;
  }
  // Keys are canonical by now, so a caller's "content-type" is found and kept. An empty body
  // string still counts as a body.
  if (body && !canonical.contains("Content-Type")) canonical["Content-Type"] = "application/json";
  request.headers.assign(canonical.begin(), canonical.end());

  static const std::vector<std::string> kNoPins;
  const std::vector<std::string>& usedPins = startsWithHttps(url) ? pins : kNoPins;
  auto deadline = timeout.count() > 0 ? timeout : settings_.defaultTimeout;
  SecureClient client = SecureClientPinned(deadline, usedPins, settings_.transport);

  // Captures by reference, which holds because Do finishes before this function returns. Each
  // target is checked under the category of the first request.
  RedirectCheck checkRedirect = [&](const std::string& target, std::optional<ParsedURL>& next) {
    auto refusal = enforce(target, category, next);
    if (refusal) Audit("net.redirect_blocked", {{"url", target}, {"category", categoryText}});
    return refusal;
  };
  out = client.Do(std::move(request), bodyCap > 0 ? bodyCap : settings_.defaultBodyCap, checkRedirect);
  // Only a transfer without an error is relabelled, so a transport error keeps its own text.
  // Status 404 gives "http 404", with body and status still filled in.
  if (out.ok() && out.status >= 400) out.error = Error("http " + std::to_string(out.status));
  return out;
}

SecureResponse NetworkGate::SecureGetExt(std::string_view url, std::string_view category,
                                         const Headers& headers, std::chrono::milliseconds timeout,
                                         std::size_t bodyCap, const std::vector<std::string>& pins) const {
  return secureRequest("GET", url, category, std::nullopt, headers, timeout, bodyCap, pins);
}

}  // namespace ordavix::security
