/*
 * Splits paths as plain text, reads the home folder from the environment, and creates folders from
 * the outermost parent inward.
 */
#include "internal/base/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "internal/base/error.h"

namespace ordavix {

namespace {

std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

Error mkdirError(const std::string& folder, int err) {
  return Error("mkdir " + folder + ": " + errnoText(err));
}

}  // namespace

std::string folderOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  while (slash > 0 && path[slash - 1] == '/') --slash;
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string homeDir() {
  // On Linux the platform's own answer is HOME; USERPROFILE is the last resort.
  if (auto h = envValue("HOME"); !h.empty()) return h;
  if (auto h = envValue("USERPROFILE"); !h.empty()) return h;
  throw Error("home directory: does not exist", kNotExist);
}

void makeFolders(const std::string& path, mode_t mode) {
  // The search starts at 1 so that a leading "/" is not a prefix of its own. "/a/b" makes "/a"
  // first, then "/a/b" when find returns npos.
  for (std::size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
    const std::string prefix = path.substr(0, pos);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
      throw mkdirError(prefix, errno);
    if (pos == std::string::npos) break;
  }
  struct stat info {};
  // mkdir also reports EEXIST for a plain file, so the last component is checked here. stat
  // follows links: a link to a folder passes.
  if (::stat(path.c_str(), &info) != 0) throw mkdirError(path, errno);
  if (!S_ISDIR(info.st_mode)) throw mkdirError(path, ENOTDIR);
}

}  // namespace ordavix
