#include "internal/base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/base/error.h"

namespace ordavix {
namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

[[noreturn]] void failOpen(const std::string& path, int err) {
  throw Error("open " + path + ": " + std::strerror(err), err == ENOENT ? kNotExist : ErrorKind{});
}

[[noreturn]] void notRegular(const std::string& path, mode_t mode) {
  throw Error("open " + path + ": not a regular file (" + kindOf(mode) + ")");
}

}  // namespace

std::FILE* OpenRegularFile(const std::string& path) {
  // Looked at before opening, so that a device is never opened at all; and
  // again on the open descriptor, so that a swap in between changes nothing.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) failOpen(path, errno);
  if (!S_ISREG(st.st_mode)) notRegular(path, st.st_mode);
  // Non-blocking, so that a FIFO put in place meanwhile cannot hold us up.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) failOpen(path, errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    notRegular(path, st.st_mode);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    int err = errno;
    ::close(fd);
    failOpen(path, err);
  }
  return f;
}

void CheckDestination(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;  // nothing there yet (or unreachable: the write says why)
  if (!S_ISREG(st.st_mode)) {
    throw Error("destination " + path + " is " + kindOf(st.st_mode) + ", not a regular file");
  }
}

}  // namespace ordavix
