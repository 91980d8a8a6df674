#include "internal/docs/same_path.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "internal/base/unicode.h"

namespace ordavix::docs {
namespace {

namespace fs = std::filesystem;

// Lexical cleaning: absolute, "." and ".." removed, no doubled or trailing separator.
fs::path cleanPath(std::string_view path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(std::string(path)), ec);
  if (ec) p = fs::path(std::string(path));
  p = p.lexically_normal();
  if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();  // "dir/" -> "dir"
  return p;
}

// The path made absolute, cleaned, and with its symbolic links resolved as
// far as possible (the folder alone when the last element does not exist).
std::string resolvePath(std::string_view path) {
  fs::path cleaned = cleanPath(path);
  std::error_code ec;
  fs::path resolved = fs::canonical(cleaned, ec);
  if (!ec) return resolved.string();
  fs::path folder = cleaned.parent_path();
  if (folder.empty()) return cleaned.string();
  fs::path resolvedFolder = fs::canonical(folder, ec);
  if (ec) return cleaned.string();
  return (resolvedFolder / cleaned.filename()).string();
}

}  // namespace

bool SamePath(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  std::string ra = resolvePath(a);
  std::string rb = resolvePath(b);
  struct stat sa {
  }, sb{};
  if (::stat(ra.c_str(), &sa) != 0 || ::stat(rb.c_str(), &sb) != 0) {
    return unicode::LowerSimple(ra) == unicode::LowerSimple(rb);
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace ordavix::docs
