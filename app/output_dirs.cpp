/*
 * Keeps a most-recent-first list of output folders in a JSON file. Recording reads the stored
 * list, puts the new folder in front, drops its older duplicate and writes everything back under
 * one lock. Failures to read or write the list are swallowed, so they cannot fail the save that
 * triggered them.
 */
#include "app/output_dirs.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/paths.h"
#include "internal/base/files.h"
#include "internal/base/temp_output.h"

namespace ordavix::app {

namespace {

std::mutex outputDirsMu;

std::vector<std::string> readList(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With exceptions off, broken JSON yields a discarded value, which the array test turns into an
  // empty list.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_array()) return {};
  std::vector<std::string> dirs;
  for (const auto& item : j) {
    if (!item.is_string()) return {};  // one bad entry spoils the whole list
    dirs.push_back(item.get<std::string>());
  }
  return dirs;
}

}  // namespace

std::string outputDirsPath() {
  const std::string folder = homeDir() + "/.ordavix";
  makeFolders(folder, 0700);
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
  // loadOutputDirs takes no lock itself, so calling it with the mutex held cannot deadlock. When
  // 64 folders are stored and a new one arrives, the first 63 are kept.
  for (auto& old : loadOutputDirs()) {
    if (list.size() >= kMaxOutputDirs) break;
    if (old != dir) list.push_back(std::move(old));
  }
  try {
    writeFileReplacing(outputDirsPath(),
                       nlohmann::json(list).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                       ".ordavix-output-dirs-");
  } catch (...) {
    // Remembering is best effort: the sweep just misses this folder.
  }
}

void recordOutputFileDir(const std::string& path) {
  if (path.empty()) return;
  recordOutputDir(folderOf(path));
}

}  // namespace ordavix::app
