/*
 * Decodes glossary rows from JSON, turns them into a lookup for one language and translates terms
 * with it; separately loads and saves the user's glossary text. Building and translating both
 * derive keys with pii::textKey, so the two must change together. Translation tries the whole text
 * first and falls back to single words.
 */
#include "app/glossary.h"

#include <nlohmann/json.hpp>

#include "app/user_files.h"
#include "internal/base/error.h"
#include "internal/base/files.h"
#include "internal/base/temp_output.h"
#include "internal/base/unicode.h"
#include "internal/pii/text_key.h"

namespace ordavix::app {

namespace {

constexpr std::string_view kTrailingPunctuation = ".,;:";

std::string_view trimRight(std::string_view s, std::string_view chars) {
  const auto last = s.find_last_not_of(chars);
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

// A string member or null; anything else makes the row unreadable.
bool readString(const nlohmann::json& j, std::string& out) {
  if (j.is_null()) return true;
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}

bool decodeRow(const nlohmann::json& j, GlossaryEntryRT& row) {
  // A null row counts as an empty row and does not end decoding; a missing term or translations
  // member is accepted too.
  if (j.is_null()) return true;
  if (!j.is_object()) return false;
  if (auto it = j.find("term"); it != j.end() && !readString(*it, row.Term)) return false;
  const auto it = j.find("translations");
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_object()) return false;
  for (const auto& [code, text] : it->items()) {
    std::string value;
    if (!readString(text, value)) return false;
    // A null translation is stored as an empty text, which buildGlossaryLookup later skips.
    row.Translations[code] = std::move(value);
  }
  return true;
}

// The words of s between runs of Unicode white space.
std::vector<std::string_view> splitWords(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  for (std::size_t at = 0; at < s.size();) {
    const unicode::Decoded d = unicode::DecodeAt(s, at);
    const bool space = unicode::IsWhiteSpace(d.cp);
    if (space && start != std::string_view::npos) {
      words.push_back(s.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = at;
    }
    // Steps by the decoded length, so slices never begin inside a multi-byte character.
    at += d.len;
  }
  if (start != std::string_view::npos) words.push_back(s.substr(start));
  return words;
}

const std::string* find(const GlossaryLookup& lookup, std::string_view key) {
  const auto it = lookup.find(key);
  return it == lookup.end() ? nullptr : &it->second;
}

}  // namespace

std::vector<GlossaryEntryRT> decodeGlossaryRows(std::string_view json) {
  // Without exceptions a parse failure yields a discarded value, which is not an array, so
  // malformed input gives no rows.
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  std::vector<GlossaryEntryRT> rows;
  if (!j.is_array()) return rows;
  for (const auto& item : j) {
    GlossaryEntryRT row;
    // Rows before the unreadable one are kept and the rest dropped: if the third of four is bad,
    // two are returned.
    if (!decodeRow(item, row)) break;
    rows.push_back(std::move(row));
  }
  return rows;
}

GlossaryLookup buildGlossaryLookup(const std::vector<GlossaryEntryRT>& rows, std::string_view language) {
  GlossaryLookup lookup;
  for (const auto& row : rows) {
    const auto it = row.Translations.find(std::string(language));
    if (it == row.Translations.end() || it->second.empty()) continue;
    const std::string key = pii::textKey(row.Term);
    const std::string_view undotted = trimRight(key, ".");
    // A term that is empty or only dots would otherwise register the empty key.
    if (undotted.empty()) continue;
    // Registers the term with and without its final dots: key "inc." also stores "inc", and key
    // "inc" also stores "inc.". A later row overwrites an earlier one with the same key.
    const std::string other = undotted.size() < key.size() ? std::string(undotted) : key + ".";
    lookup[key] = it->second;
    lookup[other] = it->second;
  }
  return lookup;
}

std::string glossaryTranslate(std::string_view original, const GlossaryLookup& lookup) {
  const std::string key = pii::textKey(original);
  if (const std::string* hit = find(lookup, key)) return *hit;
  if (const std::string* hit = find(lookup, trimRight(key, kTrailingPunctuation))) return *hit;

  const std::vector<std::string_view> words = splitWords(original);
  // A single word has already been tried whole, so the word pass could add little.
  if (words.size() <= 1) return std::string(original);
  std::string joined;
  bool replaced = false;
  for (const std::string_view word : words) {
    if (!joined.empty()) joined += ' ';
    // Replaced words lose their trailing punctuation. With "street" mapped to "Weg" and no other
    // hits, "Main  street, 5" becomes "Main Weg 5", the double space collapsing as well.
    if (const std::string* hit = find(lookup, unicode::LowerSimple(trimRight(word, kTrailingPunctuation)))) {
      joined += *hit;
      replaced = true;
    } else {
      joined += word;
    }
  }
  // Without a hit the original is returned, keeping its own spacing.
  return replaced ? joined : std::string(original);
}

std::string glossaryPath() {
  const std::string folder = homeDir() + "/.ordavix";
  // Runs on every load and save, so the folder exists before the first write; mode 0700 limits it
  // to its owner.
  makeFolders(folder, 0700);
  return folder + "/glossary.csv";
}

std::string LoadUserGlossary(App&) {
  const std::string path = glossaryPath();
  try {
    return readWholeFile(path);
  } catch (const Error& e) {
    if (e.kind() == kNotExist) return {};  // nothing saved yet
    throw;
  }
}

void SaveUserGlossary(App&, const std::string& text) {
  writeFileReplacing(glossaryPath(), text, ".ordavix-glossary-");
}

}  // namespace ordavix::app
