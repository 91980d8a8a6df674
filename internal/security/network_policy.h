// The outbound host allow-list and the gate's refusal value.
//
//   std::set<std::string> hosts = envHosts("ORDAVIX_ALLOWED_HOSTS", {"updates.example"});
//   NetworkPolicyError refusal{"host not in allow-list", url};
//   refusal.Message();   // "network policy: host not in allow-list (<url>)"
//
// Thread-safety: pure functions and plain values.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace ordavix::security {

// Kind of every error that stands for a refusal of the gate.
inline constexpr ErrorKind kNetworkPolicy{"network policy"};

struct NetworkPolicyError {
  std::string Reason;  // one of the fixed reasons below
  std::string URL;     // the URL as given
  // "network policy: <reason> (<url>)"
  std::string Message() const;
  // The refusal as an Error of kind kNetworkPolicy.
  ordavix::Error ToError() const;
};

namespace reason {
inline constexpr std::string_view kParse = "url parse failed";
inline constexpr std::string_view kScheme = "scheme not allowed";
inline constexpr std::string_view kPlaintext = "plaintext http only allowed for loopback";
inline constexpr std::string_view kHost = "host not in allow-list";
inline constexpr std::string_view kCategory = "unknown category";
}  // namespace reason

// The allow-list from the variable `name`: its value split at ",", each item
// trimmed and lower-cased, empty items dropped. When the variable is absent
// or empty, the lower-cased defaults. A value of only commas and blanks
// yields an empty set.
std::set<std::string> envHosts(const std::string& name, const std::vector<std::string>& defaults);

}  // namespace ordavix::security
