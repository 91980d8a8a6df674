/*
 * Words a gate refusal as text or as an Error, and reads a host allow-list from an environment
 * variable or, failing that, from defaults.
 */
#include "internal/security/network_policy.h"

#include <cstdlib>

#include "internal/base/unicode.h"

namespace ordavix::security {

std::string NetworkPolicyError::Message() const { return "network policy: " + Reason + " (" + URL + ")"; }

ordavix::Error NetworkPolicyError::ToError() const { return ordavix::Error(Message(), kNetworkPolicy); }

std::set<std::string> envHosts(const std::string& name, const std::vector<std::string>& defaults) {
  std::set<std::string> hosts;
  const char* raw = std::getenv(name.c_str());
  std::string_view value = raw ? std::string_view(raw) : std::string_view();
  if (value.empty()) {
    for (const std::string& d : defaults) hosts.insert(unicode::LowerSimple(d));
    return hosts;
  }
  std::size_t start = 0;
  // With "a.example, B.example" (20 characters) the comma at 9 moves start to 10; the last item
  // then ends at 20 and start becomes 21, which ends the loop.
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) comma = value.size();
    std::string_view item = unicode::TrimWhiteSpace(value.substr(start, comma - start));
    if (!item.empty()) hosts.insert(unicode::LowerSimple(item));
    start = comma + 1;
  }
  return hosts;
}

}  // namespace ordavix::security
