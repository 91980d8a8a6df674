#include "internal/i18n/preferences.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>

#include "internal/base/error.h"
#include "internal/base/files.h"
#include "internal/base/temp_output.h"

namespace ordavix::i18n {

namespace {

constexpr std::string_view kLanguageMember = "language";

// Serialises every read-modify-write of the file in this process, so that
// saving one member never puts back an older value of another.
std::mutex& writerMutex() {
  static std::mutex mu;
  return mu;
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

}  // namespace

std::string PreferencesPath() {
  try {
    return homeDir() + "/.ordavix/preferences.json";
  } catch (const Error&) {
    return {};
  }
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
  // nlohmann::json keeps members sorted by name. Saving is best effort: a
  // failure keeps the old file.
  try {
    writeFileReplacing(path, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
                       ".ordavix-preferences-");
  } catch (const Error&) {
  }
}

std::string ReadLanguagePreference(const std::string& path) {
  return ReadPreferenceString(path, kLanguageMember);
}

void SaveLanguagePreference(const std::string& path, std::string_view code) {
  SavePreferenceString(path, kLanguageMember, code);
}

}  // namespace ordavix::i18n
