// The message catalogue: every text the user reads, in English, Italian,
// French and German, looked up by message key.
//
//   MessageCatalogue c = ParseCatalogue(i18n_file("translations.json"));
//   const Messages& en = c.at("en");
//   std::string text = en.at("status_model_loaded");   // "Detection ready."
//
// The catalogue file is one JSON object of language code to an object of
// key to text. Counted messages are key pairs ending "_one" (a count of 1)
// and "_many" (every other count, 0 included); CountedKey picks the suffix.
// Values are plain data: safe to read from any number of threads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ordavix::i18n {

// Message key to message text of one language.
using Messages = std::map<std::string, std::string, std::less<>>;
// Language code ("en", "it", "fr", "de") to its messages.
using MessageCatalogue = std::map<std::string, Messages, std::less<>>;

// Parses a JSON object of objects of strings. Throws Error
// "i18n: parse translations.json: <parser's error>" on anything else.
MessageCatalogue ParseCatalogue(std::string_view json_text);

// ParseCatalogue, or the program stops with exit code 1 and that error's
// message on stderr (used at start, before any window opens).
MessageCatalogue ParseCatalogueOrExit(std::string_view json_text);

// The catalogue compiled into the program (parsed on every call).
std::string_view EmbeddedCatalogueText();

// base + "_one" for a count of exactly 1, base + "_many" otherwise.
std::string CountedKey(std::string_view base, std::int64_t count);

// Replaces every "{name}" in text by its value; names without a value stay
// in braces; values are inserted verbatim (a value holding "{x}" is not filled).
std::string FillPlaceholders(std::string text, const std::map<std::string, std::string, std::less<>>& values);

}  // namespace ordavix::i18n
