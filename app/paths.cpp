/*
 * Works on paths as text, without asking whether they exist; absolutePath alone consults the
 * system, for the working folder.
 */
#include "app/paths.h"

#include <filesystem>
#include <system_error>

namespace ordavix::app {

std::string baseName(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // "//" ends up here too, since the loop above strips it down to "/".
  if (path == "/") return "/";
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool hasSuffixFold(std::string_view path, std::string_view suffix) {
  // Also keeps the subtraction below from wrapping around.
  if (path.size() < suffix.size()) return false;
  const std::string_view tail = path.substr(path.size() - suffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    char s = suffix[i];
    if (s >= 'A' && s <= 'Z') s = static_cast<char>(s - 'A' + 'a');
    if (c != s) return false;
  }
  return true;
}

std::string absolutePath(std::string_view path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::string(path);
  // Normalising keeps a final slash ("/a/./b/" becomes "/a/b/"), so the loop removes it but leaves
  // the root "/" whole.
  std::string clean = abs.lexically_normal().string();
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean;
}

}  // namespace ordavix::app
