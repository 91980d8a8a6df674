/*
 * Hands out the built-in version and looks up the one the update server names, narrowing the reply
 * step by step: status, body, JSON object, string member.
 */
#include "app/version.h"

#include "app/app.h"
#include "internal/security/gate.h"

namespace ordavix::app {

std::string GetVersion(App&) { return std::string(AppVersion); }

std::string CheckLatestVersion(App& app) {
  const security::NetworkGate& gate = app.gate();
  const security::NetworkSettings& s = gate.settings();
  const security::SecureResponse r = gate.SecureGetExt(s.updateBaseURL + "/api/version", s.updateCategory,
                                                       {{"User-Agent", "Ordavix"}}, {}, 0, s.updatePins);
  if (!r.ok() || r.body.empty()) return "";
  // Malformed text gives a discarded value instead of an exception; that is no object either, so
  // the next check covers both cases.
  const nlohmann::json j = nlohmann::json::parse(r.body, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return "";
  const auto it = j.find("version");
  if (it == j.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

}  // namespace ordavix::app
