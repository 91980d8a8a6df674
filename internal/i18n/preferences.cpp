#include "internal/i18n/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

namespace ordavix::i18n {

namespace {

constexpr std::string_view kLanguageMember = "language";

// Serialises every read-modify-write of the file in this process, so that
// saving one member never puts back an older value of another.
std::mutex& writerMutex() {
  static std::mutex mu;
  return mu;
}

std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The whole file decoded as a JSON object, or a discarded value.
nlohmann::json readObject(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nlohmann::json(nlohmann::json::value_t::discarded);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto doc = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return nlohmann::json(nlohmann::json::value_t::discarded);
  return doc;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes bytes to a fresh 0600 file beside path and renames it over path.
void replaceFile(const std::string& path, const std::string& bytes) {
  std::random_device rd;
  const std::string tmp = folderOf(path) + "/.preferences-" + std::to_string(rd()) + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) ::unlink(tmp.c_str());
}

}  // namespace

std::string PreferencesPath() {
  std::string home = envValue("HOME");
  if (home.empty()) home = envValue("USERPROFILE");
  if (home.empty()) return {};
  return home + "/.ordavix/preferences.json";
}

std::string ReadPreferenceString(const std::string& path, std::string_view name) {
  if (path.empty()) return {};
  const nlohmann::json doc = readObject(path);
  if (doc.is_discarded()) return {};
  const auto it = doc.find(name);
  if (it == doc.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

void SavePreferenceString(const std::string& path, std::string_view name, std::string_view value) {
  if (path.empty()) return;
  std::lock_guard lock(writerMutex());
  const std::string folder = folderOf(path);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  nlohmann::json doc = readObject(path);
  if (doc.is_discarded()) doc = nlohmann::json::object();
  doc[std::string(name)] = std::string(value);
  // nlohmann::json keeps members sorted by name.
  replaceFile(path, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string ReadLanguagePreference(const std::string& path) {
  return ReadPreferenceString(path, kLanguageMember);
}

void SaveLanguagePreference(const std::string& path, std::string_view code) {
  SavePreferenceString(path, kLanguageMember, code);
}

}  // namespace ordavix::i18n
