/*
 * Builds the per-user log paths and the local time stamp, and appends finished lines to a log
 * file. appendLine turns every failure, thrown ones included, into false, so that logging cannot
 * raise into its caller. The mutex comes from the caller, and lines stay apart only among calls
 * that pass the same one.
 */
#include "internal/security/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "internal/base/files.h"
#include "internal/security/logs.h"

namespace ordavix::security {

namespace detail {

bool appendLine(std::mutex& lock, const std::string& path, std::string_view line) noexcept {
  try {
    std::lock_guard<std::mutex> hold(lock);
    makeFolders(folderOf(path), 0700);  // throws when it cannot: no line then
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // One write call per line; a short write is not retried so that a
    // line is never split into two appends.
    ssize_t n;
    // EINTR means that nothing was written yet, so repeating the call cannot duplicate text.
    do {
      n = ::write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n == static_cast<ssize_t>(line.size());
  } catch (...) {
    return false;
  }
}

std::string perUserFile(std::string_view name) {
  std::string home;
  try {
    home = homeDir();
  } catch (...) {
    home.clear();
  }
  std::string path = home.empty() ? std::string(".ordavix/") : home + "/.ordavix/";
  path.append(name);
  return path;
}

}  // namespace detail

std::string auditPath() { return detail::perUserFile("audit.log"); }
std::string errorsPath() { return detail::perUserFile("errors.log"); }
std::string ErrorsLogPath() { return errorsPath(); }

std::string rfc3339Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return {};
  char stamp[32];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out(stamp, n);
  long offset = local.tm_gmtoff;
  if (offset == 0) {
    out += 'Z';
    return out;
  }
  char sign = offset < 0 ? '-' : '+';
  // Made positive first, so that only sign carries the minus: -12600 becomes 12600, giving 3 hours
  // and 210 % 60 = 30 minutes, hence "-03:30".
  if (offset < 0) offset = -offset;
  char zone[24];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, offset / 3600, (offset / 60) % 60);
  out += zone;
  return out;
}

}  // namespace ordavix::security
