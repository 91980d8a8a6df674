/*
 * Reads a file in chunks of up to 64 KiB through a descriptor that is closed however the call
 * ends, and turns a failing system call into an Error naming the call and the path; the whole-file
 * read is the prefix read with the largest possible limit.
 */
#include "app/user_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "internal/base/error.h"

namespace ordavix::app {

namespace {

Error systemError(std::string_view call, const std::string& path, int err) {
  return Error(std::string(call) + " " + path + ": " + errnoText(err),
               err == ENOENT ? kNotExist : ErrorKind{});
}

// Closes the descriptor on every path.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string readFilePrefix(const std::string& path, std::size_t limit) {
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw systemError("open", path, errno);
  std::string bytes;
  char buffer[1 << 16];
  while (bytes.size() < limit) {
    // The last request is cut to what the limit leaves: with limit 70000, a full first read of
    // 65536 bytes is followed by one for 4464.
    const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
    const ssize_t n = ::read(file.fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw systemError("read", path, errno);
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string readWholeFile(const std::string& path) { return readFilePrefix(path, std::string::npos); }

}  // namespace ordavix::app
