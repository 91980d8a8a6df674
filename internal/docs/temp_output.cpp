/*
 * Produces an output file by way of a uniquely named temporary one beside the destination. The
 * constructor creates and opens it, write appends to it, and commit closes it and renames it over
 * the destination. The destructor unlinks the temporary file unless commit has set committed_.
 */
#include "internal/docs/temp_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/base/error.h"

namespace ordavix::docs {

namespace {

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string errnoText(int err) {
  std::string s = std::strerror(err);
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

TempOutput::TempOutput(const std::string& destination, std::string_view prefix) : destination_(destination) {
  // Sharing the destination's folder keeps both names on one file system, which rename needs.
  // mkstemp fills in the X characters in place, so pattern then holds the real name.
  std::string pattern = folderOf(destination) + "/" + std::string(prefix) + "XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    int err = errno;
    throw Error::Wrap("create temp", "open " + pattern + ": " + errnoText(err));
  }
  path_ = pattern;
  file_ = fdopen(fd, "wb");
  if (!file_) {
    // The destructor does not run when a constructor throws, so the descriptor and the file are
    // released here.
    int err = errno;
    ::close(fd);
    unlink(path_.c_str());
    throw Error::Wrap("create temp", "open " + path_ + ": " + errnoText(err));
  }
}

TempOutput::~TempOutput() {
  if (file_) std::fclose(file_);
  if (!committed_) unlink(path_.c_str());
}

void TempOutput::write(std::string_view bytes, std::string_view step) {
  if (!file_) throw Error::Wrap(step, "write " + path_ + ": file already closed");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    int err = errno;
    throw Error::Wrap(step, "write " + path_ + ": " + errnoText(err));
  }
}

void TempOutput::close(std::string_view step) {
  if (!file_) return;
  std::FILE* f = file_;
  // Cleared before anything can throw, so the destructor cannot close the stream a second time.
  file_ = nullptr;
  bool failed = std::fflush(f) != 0;
  int err = errno;
  // Data is forced to disk before commit can rename the file. The first failure's errno is the one
  // reported.
  if (!failed && fsync(fileno(f)) != 0) {
    failed = true;
    err = errno;
  }
  if (std::fclose(f) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  if (failed) throw Error::Wrap(step, "close " + path_ + ": " + errnoText(err));
}

void TempOutput::commit() {
  close("close temp");
  if (std::rename(path_.c_str(), destination_.c_str()) != 0) {
    int err = errno;
    throw Error::Wrap("rename into place", "rename " + path_ + " " + destination_ + ": " + errnoText(err));
  }
  committed_ = true;
}

}  // namespace ordavix::docs
