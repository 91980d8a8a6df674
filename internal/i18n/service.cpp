/*
 * Holds the current language over a catalogue that stays fixed after construction, and resolves
 * message keys against both. Formatted and counted lookups build on the plain one, so they share
 * its fallbacks. Because just the language code can change, lookups copy it under the lock and
 * then search the catalogue without it. Changing the language also writes the preference that the
 * constructor reads at the next start.
 */
#include "internal/i18n/service.h"

#include <mutex>

#include "internal/base/error.h"
#include "internal/i18n/preferences.h"

namespace ordavix::i18n {

namespace {

constexpr std::string_view kEnglish = "en";

// The returned pointer refers into the catalogue, so it is valid only while that map lives
// unchanged. Null means the language or the key is missing; an empty text is still a hit.
const std::string* find(const MessageCatalogue& catalogue, std::string_view code, std::string_view key) {
  const auto lang = catalogue.find(code);
  if (lang == catalogue.end()) return nullptr;
  const auto msg = lang->second.find(key);
  return msg == lang->second.end() ? nullptr : &msg->second;
}

// The code in double quotes with quotes, backslashes and control bytes escaped.
std::string quoted(std::string_view code) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : code) {
    // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and get escaped as
    // control bytes. Byte 0x1b becomes \x1b, while "é" passes through unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (b < 0x20 || b == 0x7f) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xf];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string_view detail::DisplayName(std::string_view code) {
  if (code == "en") return "English";
  if (code == "it") return "Italiano";
  if (code == "fr") return "Français";
  if (code == "de") return "Deutsch";
  return {};
}

Service::Service(MessageCatalogue catalogue, std::string prefs_path)
    : catalogue_(std::move(catalogue)), prefs_path_(std::move(prefs_path)) {
  // Reads the member, not the parameter, which has already been moved from.
  const std::string saved = ReadLanguagePreference(prefs_path_);
  if (!saved.empty() && catalogue_.count(saved) != 0) current_ = saved;
}

Service& Service::Default() {
  static Service service(ParseCatalogueOrExit(EmbeddedCatalogueText()), PreferencesPath());
  return service;
}

std::string Service::T(std::string_view key) const {
  const std::string lang = GetLanguage();
  if (const std::string* text = find(catalogue_, lang, key)) return *text;
  if (lang == kEnglish) return std::string(key);
  if (const std::string* text = find(catalogue_, kEnglish, key)) return *text;
  return std::string(key);
}

std::string Service::Tf(std::string_view key, const Values& values) const {
  return FillPlaceholders(T(key), values);
}

std::string Service::Tc(std::string_view base, std::int64_t count, Values values) const {
  // The number replaces a "count" entry the caller may have passed, so the text agrees with the
  // suffix chosen from the same number.
  values.insert_or_assign("count", std::to_string(count));
  return Tf(CountedKey(base, count), values);
}

Messages Service::Catalogue(std::string_view code) const {
  std::shared_lock lock(mu_);
  // The view may point into current_, so the lock must be held until the merge is done.
  const std::string_view chosen = code.empty() ? std::string_view(current_) : code;
  Messages merged;
  if (const auto en = catalogue_.find(kEnglish); en != catalogue_.end()) merged = en->second;
  if (const auto lang = catalogue_.find(chosen); lang != catalogue_.end() && chosen != kEnglish) {
    for (const auto& [key, text] : lang->second) merged.insert_or_assign(key, text);
  }
  return merged;
}

void Service::SetLanguage(std::string_view code) {
  std::unique_lock lock(mu_);
  // Checked before anything is assigned, so a refused code changes neither the language nor the
  // file.
  if (catalogue_.count(code) == 0) {
    std::string available;
    // Languages takes no lock, which makes it callable here. GetLanguage or T would lock mu_ again
    // on this thread, which a shared_mutex does not allow.
    for (const auto& lang : Languages()) available += (available.empty() ? "" : " ") + lang;
    throw Error("i18n: unsupported language " + quoted(code) + " (available: [" + available + "])");
  }
  current_ = std::string(code);
  // Saved while still holding the lock, so that concurrent changes reach the file in the order
  // they took effect. A failed save is silent and the new language stays in use.
  SaveLanguagePreference(prefs_path_, code);
}

std::string Service::GetLanguage() const {
  std::shared_lock lock(mu_);
  return current_;
}

std::vector<std::string> Service::Languages() const {
  std::vector<std::string> codes;
  for (const auto& [code, messages] : catalogue_) codes.push_back(code);  // map order is ascending
  return codes;
}

std::map<std::string, std::string> Service::AvailableLanguages() const {
  std::map<std::string, std::string> names;
  for (const auto& code : Languages()) names.emplace(code, std::string(detail::DisplayName(code)));
  return names;
}

}  // namespace ordavix::i18n
