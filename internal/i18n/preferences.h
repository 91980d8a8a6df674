// String members of the per-user preferences file
// ("~/.ordavix/preferences.json", one JSON object shared by the settings:
// "language" for the UI language, "redaction_style", ...).
//
//   std::string path = PreferencesPath();          // "" when there is no home folder
//   std::string lang = ReadLanguagePreference(path);   // "" when unset or unreadable
//   SaveLanguagePreference(path, "de");            // keeps every other member
//   SavePreferenceString(path, "redaction_style", "block");
//
// Every failure is silent: reading gives "", writing loses only the
// persistence. Every save of the process (the language, the redaction style)
// goes through SavePreferenceString, which holds one process-wide lock for
// its whole read-modify-write, so two saves never lose each other's member.
// A write goes to a temporary file beside the preferences file and is
// renamed over it, so a reader never sees half a file.
#pragma once

#include <string>
#include <string_view>

namespace ordavix::i18n {

// $HOME/.ordavix/preferences.json, or "" when the home folder is unknown.
std::string PreferencesPath();

// The string member `name`, or "" (no file, invalid JSON, not an object,
// missing member, another type).
std::string ReadPreferenceString(const std::string& path, std::string_view name);

// Sets the string member `name` to value, keeping every other member, and
// writes the file with two-space indentation, members sorted by name, mode
// 0600; the folder is created with mode 0700 first. A file that cannot be
// decoded is replaced by an object holding only that member.
void SavePreferenceString(const std::string& path, std::string_view name, std::string_view value);

// The "language" member, read and written as above.
std::string ReadLanguagePreference(const std::string& path);
void SaveLanguagePreference(const std::string& path, std::string_view code);

}  // namespace ordavix::i18n
