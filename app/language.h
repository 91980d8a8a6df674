// The translation service as the page sees it.
#pragma once

#include <map>
#include <string>

namespace ordavix::app {

class App;

// Bound: each catalogue code (ascending) to its display name.
std::map<std::string, std::string> AvailableLanguages(App& app);
// Bound: makes code the UI language and saves it; then, with a context,
// emits "language" with the code. Throws the service's error for an
// unknown code.
void SetLanguage(App& app, const std::string& code);
// Bound: the current UI language.
std::string GetLanguage(App& app);
// Bound: every message of code (English for an unknown one, the current
// language for "").
std::map<std::string, std::string> Translations(App& app, const std::string& code);
// Bound: the message of key in the current language.
std::string T(App& app, const std::string& key);
// Bound: the error log's path.
std::string LogPath(App& app);

}  // namespace ordavix::app
