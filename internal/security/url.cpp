/*
 * Parses URLs with curl's URL API and answers the questions asked about their parts. Parse keeps
 * the curl handle next to lower-cased copies of scheme and host, so later comparisons can be
 * exact. The remaining helpers read a scheme without a full parse and recognise loopback hosts by
 * text alone, with no name lookup.
 */
#include "internal/security/url.h"

#include <arpa/inet.h>

#include <cstring>
#include <mutex>

#include "internal/base/unicode.h"

namespace ordavix::security {

namespace {

// curl allocates the part, so it is copied and released with curl_free. A part that is absent and
// a failed read both give "".
std::string takePart(CURLU* h, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(h, part, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string out(value);
  curl_free(value);
  return out;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ensureCurlInitialised() {
  static std::once_flag once;
  // Threads that arrive during the first call wait until it has finished.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<ParsedURL> ParsedURL::Parse(std::string_view url) {
  // curl reads a C string: a NUL byte would silently cut the URL short.
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  ensureCurlInitialised();
  ParsedURL parsed;
  parsed.handle_.reset(curl_url());
  if (!parsed.handle_) return std::nullopt;
  std::string text(url);
  // The flag lets through schemes curl cannot transfer, which would otherwise be refused here.
  if (curl_url_set(parsed.handle_.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  parsed.scheme_ = unicode::LowerSimple(takePart(parsed.handle_.get(), CURLUPART_SCHEME));
  std::string host = takePart(parsed.handle_.get(), CURLUPART_HOST);
  // Turns "[::1]" into "::1", the form isLoopback and inet_pton understand.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  parsed.host_ = unicode::LowerSimple(host);
  return parsed;
}

std::string ParsedURL::text() const { return takePart(handle_.get(), CURLUPART_URL); }

std::string schemePrefix(std::string_view text) {
  if (text.empty() || !isAsciiLetter(text[0])) return {};
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') return unicode::LowerSimple(text.substr(0, i));
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

bool isLoopback(std::string_view host) {
  if (host == "::1" || host == "127.0.0.1" || host == "localhost") return true;
  std::string text(host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace ordavix::security
