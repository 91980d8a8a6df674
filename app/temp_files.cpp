/*
 * Finds the folder for temporary files and clears leftovers out of it. Both sweeps walk a folder
 * through forEachFile and differ only in the test that picks entries: isOrphan looks at prefix and
 * age, and the start-up sweep also takes a second prefix at any age. The per-user folder is
 * checked for type, owner and mode on every call before its path is handed out.
 */
#include "app/temp_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string_view>

#include "app/output_dirs.h"
#include "internal/base/error.h"

namespace ordavix::app {

namespace {

// Removes every entry of folder that is not a directory and that pick
// accepts; pick sees the entry's own information (lstat), not a link target's.
void forEachFile(const std::string& folder,
                 const std::function<bool(std::string_view, const struct stat&)>& pick) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + std::string(name);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    if (pick(name, info)) (void)::unlink(path.c_str());
  }
  ::closedir(dir);
}

// An entry modified 3600 seconds ago is old enough, one at 3599 is not. A modification time in the
// future gives a negative age and keeps the entry.
bool isOrphan(std::string_view name, const struct stat& info) {
  if (!name.starts_with(".ordavix-")) return false;
  return std::time(nullptr) - info.st_mtime >= kOrphanAge.count();
}

}  // namespace

std::string systemTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string userTempDir() {
  const std::string dir = systemTempDir() + "/ordavix-" + std::to_string(::geteuid());
  if (::mkdir(dir.c_str(), 0700) == 0) {
    (void)::chmod(dir.c_str(), 0700);  // whatever the umask left
  } else if (errno != EEXIST) {
    throw Error("temporary folder: mkdir " + dir + ": " + std::strerror(errno));
  }
  // An existing folder (EEXIST) arrives here too and must pass the same checks as a new one. lstat
  // describes a symbolic link itself, so a link to a folder fails S_ISDIR.
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) throw Error("temporary folder: " + dir + ": " + std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) throw Error("temporary folder: " + dir + " is not a folder");
  if (info.st_uid != ::geteuid()) throw Error("temporary folder: " + dir + " belongs to another user");
  // The mask includes the set-id and sticky bits, so 01700 is refused just as 0755 is.
  if ((info.st_mode & 07777) != 0700) throw Error("temporary folder: " + dir + " is not private (mode 0700)");
  return dir;
}

void cleanStaleTempFiles() {
  try {
    forEachFile(userTempDir(), [](std::string_view name, const struct stat& info) {
      return name.starts_with("quva-") || isOrphan(name, info);
    });
  } catch (const Error&) {
    // A folder that is not ours is left alone.
  }
  // Runs even when userTempDir threw, since the catch ends only the first sweep.
  for (const std::string& folder : loadOutputDirs()) sweepOrdavixOrphans(folder);
}

void sweepOrdavixOrphans(const std::string& folder) { forEachFile(folder, isOrphan); }

}  // namespace ordavix::app
