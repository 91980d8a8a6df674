// Settings of the outbound-network gate, with their defaults beside each
// field. The process-wide gate uses the defaults; tests build their own gate
// with other values (see url_policy.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace ordavix::security {

// For tests on loopback only; production code leaves these empty.
struct TransportOverrides {
  std::string caFile;                // PEM bundle trusted instead of the system's ("" = system)
  std::vector<std::string> resolve;  // "host:port:address" entries answered without DNS
  bool loopbackOnly = false;         // refuse to open a socket to anything but 127.0.0.0/8 or ::1
};

struct NetworkSettings {
  // Environment variable holding the outbound host allow-list ("a.example,b.example").
  std::string allowListVariable = "ORDAVIX_ALLOWED_HOSTS";
  // The one category that may reach hosts other than loopback: the version check's.
  std::string updateCategory = "update-check";
  // The update server; its host name is the allow-list when the variable is absent or empty.
  std::string updateBaseURL = "https://updates.ordavix.app";
  std::string updateHost = "updates.ordavix.app";
  // SHA-256 SubjectPublicKeyInfo pins of the update server (lower-case hex);
  // empty: ordinary certificate verification only.
  std::vector<std::string> updatePins = {};
  // Whole-call deadline (redirects and body included) when a caller passes 0.
  std::chrono::milliseconds defaultTimeout{10'000};
  // Response-body cap in bytes when a caller passes 0.
  std::size_t defaultBodyCap = 1'048'576;
  TransportOverrides transport = {};
};

}  // namespace ordavix::security
