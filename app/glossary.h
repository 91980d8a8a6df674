// The user glossary: terms and their translations per language. The page
// edits it and sends it along as JSON rows when the round trip restores a
// translated answer; the App stores the page's CSV text of it in
// $HOME/.ordavix/glossary.csv, byte for byte.
//
//   std::vector<GlossaryEntryRT> rows =
//   decodeGlossaryRows(R"([{"term":"Dr.","translations":{"DE":"Dr."}}])"); GlossaryLookup lookup =
//   buildGlossaryLookup(rows, "DE"); glossaryTranslate("attorney, Basel", lookup);     // words translated
//   one by one SaveUserGlossary(app, csv);                        // temporary file renamed into place
//
// Thread-safety: the lookup functions are pure. The file has no lock: the
// last save wins, and a save never leaves a half-written file behind.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::app {

class App;

// One glossary row as the page sends it: {"term", "translations": {code: text}}.
struct GlossaryEntryRT {
  std::string Term;
  std::map<std::string, std::string> Translations;  // language code ("EN", "DE", ...) -> text
};

// Lookup key (a term trimmed and lower-cased, and its dotted or undotted
// form) -> translation.
using GlossaryLookup = std::map<std::string, std::string, std::less<>>;

// The rows of the page's glossary JSON, a list of rows. Invalid JSON or
// anything but a list gives none; the list is read element by element and
// ends at the first element that is not a row (the rows before it are kept).
// Unknown members are ignored; null stands for an empty value.
std::vector<GlossaryEntryRT> decodeGlossaryRows(std::string_view json);

// For each row with a non-empty translation for language (codes compared
// exactly), its trimmed lower-cased term and the same key with its trailing
// full stops removed, or with one appended when it has none ("dr" and "dr."
// both find the translation of "Dr."). Later rows win. A term that is blank
// (or only full stops) enters nothing, so it never matches punctuation.
GlossaryLookup buildGlossaryLookup(const std::vector<GlossaryEntryRT>& rows, std::string_view language);

// The translation of original: by its whole key, then by the key without
// trailing ".,;:", then word by word (split at white space, each word looked
// up without its trailing ".,;:"; hits replace the word and its punctuation,
// the words joined by single blanks). original itself when nothing matched.
std::string glossaryTranslate(std::string_view original, const GlossaryLookup& lookup);

// $HOME/.ordavix/glossary.csv; creates $HOME/.ordavix (mode 0700) when missing.
std::string glossaryPath();

// Bound: the stored CSV text; "" when there is none yet.
std::string LoadUserGlossary(App& app);
// Bound: stores the CSV text (mode 0600), replacing the file only once the
// new text is completely written.
void SaveUserGlossary(App& app, const std::string& text);

}  // namespace ordavix::app
