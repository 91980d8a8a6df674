// One URL parser for the whole network path: the gate decides on the parts
// that curl's URL API reads, and the transfer is handed that same parsed
// handle, so the host that was checked is the host that is contacted.
//
//   std::optional<ParsedURL> u = ParsedURL::Parse("https://Updates.Example:443/api");
//   u->scheme();   // "https"
//   u->host();     // "updates.example" (no port, no IPv6 brackets, lower-cased)
//
// Thread-safety: a ParsedURL is a move-only value; distinct values may be
// used from different threads, one value by one thread at a time.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ordavix::security {

class ParsedURL {
 public:
  // nullopt when curl's URL API refuses the text (or it holds a NUL byte).
  // Any scheme is accepted here; the gate decides which it allows.
  static std::optional<ParsedURL> Parse(std::string_view url);

  const std::string& scheme() const { return scheme_; }  // lower-cased
  const std::string& host() const { return host_; }      // lower-cased, no port, no brackets; "" when none
  // The parsed handle, owned by this value; valid while it lives.
  CURLU* handle() const { return handle_.get(); }
  // The URL as curl re-assembles it.
  std::string text() const;

 private:
  struct Free {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
  };
  std::unique_ptr<CURLU, Free> handle_;
  std::string scheme_;
  std::string host_;
};

// The scheme at the start of text by the generic URL syntax
// (ALPHA *(ALPHA / DIGIT / "+" / "-" / ".") followed by ":"), lower-cased; ""
// when text does not start with one.
std::string schemePrefix(std::string_view text);

// Whether a lower-cased host is the local machine: "localhost", or an IPv4
// address in 127.0.0.0/8, "::1", or an IPv4-mapped IPv6 form of 127.0.0.0/8.
bool isLoopback(std::string_view host);

// Runs curl_global_init once for the process.
void ensureCurlInitialised();

}  // namespace ordavix::security
