#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "internal/base/unicode.h"
#include "internal/security/log_file.h"
#include "internal/security/logs.h"

namespace ordavix::security {

namespace {

std::mutex& auditLock() {
  static std::mutex lock;
  return lock;
}

// JSON text made safe to embed in HTML: "<", ">", "&" and the two
// JavaScript line terminators U+2028, U+2029 as \u escapes. These bytes can
// only occur inside JSON strings, so a plain scan over the text is exact.
std::string escapeForHtml(const std::string& json) {
  std::string out;
  out.reserve(json.size() + 16);
  for (std::size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
               (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
      out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void Audit(std::string_view event, const AuditFields& fields) noexcept {
  std::string line;
  try {
    // nlohmann::json keeps object keys in a std::map: byte order.
    nlohmann::json record = nlohmann::json::object();
    record["event"] = unicode::ToValidUtf8(event);
    record["ts"] = rfc3339Now();
    for (const auto& [name, value] : fields) {
      if (name == "event" || name == "ts") continue;
      record[unicode::ToValidUtf8(name)] = unicode::ToValidUtf8(value);
    }
    line = escapeForHtml(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    line += '\n';
  } catch (...) {
    return;  // a record that cannot be encoded is dropped
  }
  detail::appendLine(auditLock(), auditPath(), line);
}

}  // namespace ordavix::security
