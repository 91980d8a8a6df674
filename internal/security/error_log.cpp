#include <re2/re2.h>

#include <mutex>
#include <string>

#include "internal/base/error.h"
#include "internal/security/log_file.h"
#include "internal/security/logs.h"

namespace ordavix::security {

namespace {

std::mutex& errorLogLock() {
  static std::mutex lock;
  return lock;
}

// An absolute path: a drive ("C:\" or "C:/") or a leading "/", then a run of
// characters that cannot end a path in a message, holding at least one
// further separator with something after it.
const RE2& pathRedactPattern() {
  static const RE2 pattern(R"re((?:[A-Za-z]:[\\/]|/)[^:"'<>\n]*[\\/][^:"'<>\n]+)re");
  return pattern;
}

// Compiled while the program starts, not at the first error.
[[maybe_unused]] const bool kPatternReady = pathRedactPattern().ok();

std::string_view lastComponent(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  auto backslash = path.rfind('\\');
  if (backslash != std::string_view::npos) path.remove_prefix(backslash + 1);
  return path;
}

}  // namespace

std::string RedactPaths(std::string_view text) {
  const RE2& pattern = pathRedactPattern();
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  re2::StringPiece match;
  while (pos < text.size() && pattern.Match(text, pos, text.size(), RE2::UNANCHORED, &match, 1)) {
    std::size_t start = static_cast<std::size_t>(match.data() - text.data());
    std::string_view whole(match.data(), match.size());
    out.append(text.substr(pos, start - pos));
    std::string_view last = lastComponent(whole);
    out.append(last.empty() ? whole : last);
    pos = start + whole.size();  // a match is never empty
  }
  out.append(text.substr(pos));
  return out;
}

void LogError(std::string_view component, std::string_view message, const std::exception* err) noexcept {
  if (err == nullptr) return;
  std::string line;
  try {
    std::string ts = rfc3339Now();
    std::string body(message);
    body += ": ";
    body += err->what();
    line = ts + " [" + std::string(component) + "] " + RedactPaths(body) + "\n";
  } catch (...) {
    return;
  }
  detail::appendLine(errorLogLock(), errorsPath(), line);
}

}  // namespace ordavix::security
