#include "app/output_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/paths.h"
#include "internal/base/error.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

namespace {

std::mutex outputDirsMu;

// Creates every missing folder of path with mode 0700.
void makeFolders(const std::string& path) {
  std::string prefix;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    prefix = path.substr(0, pos);
    if (prefix.empty()) continue;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      throw Error(std::string("mkdir ") + prefix + ": " + std::strerror(errno));
    }
  }
}

std::vector<std::string> readList(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_array()) return {};
  std::vector<std::string> dirs;
  for (const auto& item : j) {
    if (!item.is_string()) return {};  // one bad entry spoils the whole list
    dirs.push_back(item.get<std::string>());
  }
  return dirs;
}

void writeFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

std::string outputDirsPath() {
  const std::string folder = pii::homeDir() + "/.ordavix";
  makeFolders(folder);
  return folder + "/output-dirs.json";
}

std::vector<std::string> loadOutputDirs() {
  try {
    return readList(outputDirsPath());
  } catch (...) {
    return {};
  }
}

void recordOutputDir(const std::string& folder) {
  if (folder.empty()) return;
  const std::string dir = absolutePath(folder);
  std::lock_guard lock(outputDirsMu);
  std::vector<std::string> list{dir};
  for (auto& old : loadOutputDirs()) {
    if (list.size() >= kMaxOutputDirs) break;
    if (old != dir) list.push_back(std::move(old));
  }
  try {
    writeFile(outputDirsPath(),
              nlohmann::json(list).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } catch (...) {
    // Remembering is best effort: the sweep just misses this folder.
  }
}

void recordOutputFileDir(const std::string& path) {
  if (path.empty()) return;
  recordOutputDir(dirName(path));
}

}  // namespace ordavix::app
