#include "internal/docs/temp_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "internal/base/error.h"

namespace ordavix::docs {
namespace {

Error systemError(int err) { return Error(std::strerror(err), err == ENOENT ? kNotExist : ErrorKind{}); }

}  // namespace

std::string folderOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

TempOutput TempOutput::Create(const std::string& folder, std::string_view prefix) {
  std::string name = folder + "/" + std::string(prefix) + "XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) throw systemError(errno);
  std::string path(buf.data());
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    throw systemError(err);
  }
  return TempOutput(f, std::move(path));
}

TempOutput::TempOutput(TempOutput&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)), kept_(std::exchange(other.kept_, true)) {}

TempOutput::~TempOutput() {
  if (file_ != nullptr) std::fclose(file_);
  if (!kept_ && !path_.empty()) ::unlink(path_.c_str());
}

void TempOutput::Close() {
  if (file_ == nullptr) return;
  std::FILE* f = std::exchange(file_, nullptr);
  bool failed = std::ferror(f) != 0;
  int err = failed ? EIO : 0;
  if (std::fclose(f) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  if (failed) throw systemError(err);
}

void TempOutput::Commit(const std::string& dst) {
  Close();
  if (std::rename(path_.c_str(), dst.c_str()) != 0) throw systemError(errno);
  kept_ = true;
}

}  // namespace ordavix::docs
