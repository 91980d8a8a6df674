// The translation service: the current UI language and message lookup with
// fallbacks (current language, then English, then the key itself).
//
//   Service& s = Service::Default();        // embedded catalogue, saved language
//   s.T("status_model_loaded");             // "Detection ready." in English
//   s.Tf("status_saved_name", {{"name", "a.docx"}});
//   s.Tc("status_found_entities", 3);       // "..._many" with {count} = 3
//   s.SetLanguage("de");                    // throws Error for an unknown code
//
// Thread-safety: every member may be called from any thread. The catalogue
// is read-only after construction; a reader/writer lock guards only the
// current language (T holds it just to read the code, Catalogue for the
// whole merge, SetLanguage exclusively for the change and the save).
#pragma once

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "internal/i18n/catalogue.h"

namespace ordavix::i18n {

using Values = std::map<std::string, std::string, std::less<>>;

class Service {
 public:
  // Starts in the language saved in the preferences file at prefs_path when
  // the catalogue holds it (codes are exact), else in "en". An empty
  // prefs_path means there is no home folder: nothing is read or saved.
  Service(MessageCatalogue catalogue, std::string prefs_path);

  // The process-wide service over the embedded catalogue and the user's
  // preferences file, made on first use. A catalogue that does not parse
  // stops the program with "i18n: parse translations.json: <error>".
  static Service& Default();

  // The text of key in the current language, else in English, else the key.
  // An empty text counts as present. Never fails.
  std::string T(std::string_view key) const;
  // T(key) with every "{name}" replaced by its value.
  std::string Tf(std::string_view key, const Values& values) const;
  // The counted message base + "_one"/"_many" with "{count}" (and values) filled.
  std::string Tc(std::string_view base, std::int64_t count, Values values = {}) const;

  // A new map of every English message overwritten by the messages of code
  // (empty: the current language; unknown: English only).
  Messages Catalogue(std::string_view code) const;

  // Makes code current and saves it as the preference. Throws Error
  // "i18n: unsupported language \"xx\" (available: [de en fr it])" for a
  // code the catalogue lacks, leaving the current language unchanged.
  void SetLanguage(std::string_view code);
  std::string GetLanguage() const;

  // The catalogue's codes in ascending order.
  std::vector<std::string> Languages() const;
  // Code to display name ("de" "Deutsch", ...) for every catalogue code; an
  // empty name for a code without one.
  std::map<std::string, std::string> AvailableLanguages() const;

 private:
  const MessageCatalogue catalogue_;
  const std::string prefs_path_;
  mutable std::shared_mutex mu_;  // guards current_
  std::string current_ = "en";
};

// Exposed for tests.
namespace detail {

// The fixed display name of a language code ("" when there is none).
std::string_view DisplayName(std::string_view code);

}  // namespace detail
}  // namespace ordavix::i18n
