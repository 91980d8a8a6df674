// The UI-language member of the per-user preferences file
// ("~/.ordavix/preferences.json", one JSON object that other settings share).
//
//   std::string path = PreferencesPath();          // "" when there is no home folder
//   std::string lang = ReadLanguagePreference(path);   // "" when unset or unreadable
//   SaveLanguagePreference(path, "de");            // keeps every other member
//
// Every failure is silent: reading gives "", writing loses only the
// persistence. No lock: callers serialise their own writes; a write goes to a
// temporary file beside the preferences file and is renamed over it, so a
// reader never sees half a file.
#pragma once

#include <string>
#include <string_view>

namespace ordavix::i18n {

// $HOME/.ordavix/preferences.json, or "" when the home folder is unknown.
std::string PreferencesPath();

// The string member "language", or "" (no file, invalid JSON, not an object,
// missing member, another type).
std::string ReadLanguagePreference(const std::string& path);

// Sets "language" to code and writes the file with two-space indentation,
// members sorted by name, mode 0600; the folder is created with mode 0700.
// A file that cannot be decoded is replaced by {"language": code}.
void SaveLanguagePreference(const std::string& path, std::string_view code);

}  // namespace ordavix::i18n
