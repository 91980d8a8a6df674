/*
 * Turns JSON text into nested maps and shapes single messages for display. The parser accepts
 * exactly two levels, language and then key, and throws at the first entry of another type, so a
 * caller gets a whole catalogue or none. The plural and placeholder helpers touch no catalogue: a
 * caller picks the key first, looks up its text, then fills that text.
 */
#include "internal/i18n/catalogue.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "i18n_embedded.h"
#include "internal/base/error.h"

namespace ordavix::i18n {

namespace {

constexpr std::string_view kParseStep = "i18n: parse translations.json";

}  // namespace

MessageCatalogue ParseCatalogue(std::string_view json_text) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(json_text.begin(), json_text.end());
  } catch (const nlohmann::json::exception& e) {
    throw Error::Wrap(kParseStep, e.what());
  }
  if (!doc.is_object()) throw Error::Wrap(kParseStep, "catalogue is not a JSON object");
  MessageCatalogue catalogue;
  for (const auto& [code, messages] : doc.items()) {
    if (!messages.is_object())
      throw Error::Wrap(kParseStep, "language \"" + code + "\" is not a JSON object");
    // Indexing creates the entry before its messages are read, so a language with an empty object
    // still counts as present.
    Messages& out = catalogue[code];
    for (const auto& [key, text] : messages.items()) {
      if (!text.is_string()) {
        throw Error::Wrap(kParseStep, "message \"" + code + "." + key + "\" is not a string");
      }
      out.emplace(key, text.get<std::string>());
    }
  }
  return catalogue;
}

MessageCatalogue ParseCatalogueOrExit(std::string_view json_text) {
  try {
    return ParseCatalogue(json_text);
  } catch (const Error& e) {
    // Nothing can be shown in any language without the catalogue.
    std::fprintf(stderr, "%s\n", e.what());
    std::exit(1);
  }
}

std::string_view EmbeddedCatalogueText() { return i18n_file("translations.json"); }

std::string CountedKey(std::string_view base, std::int64_t count) {
  std::string key(base);
  // Only 1 is singular: 0 and -1 both give "_many".
  key += count == 1 ? "_one" : "_many";
  return key;
}

std::string FillPlaceholders(std::string text,
                             const std::map<std::string, std::string, std::less<>>& values) {
  if (values.empty()) return text;
  // One pass over the text, so a value that itself holds "{name}" is never filled.
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string::npos) break;
    out.append(text, at, open - at);
    const std::string_view name(text.data() + open + 1, close - open - 1);
    if (auto it = values.find(name); it != values.end()) {
      out += it->second;
      at = close + 1;
    } else {
      // Only the brace is copied for an unknown name, and the scan resumes right behind it, so a
      // placeholder nested further in is still found. With n = 5, "{a{n}" first tries the name
      // "a{n", then fills "{n}" and gives "{a5".
      out += '{';
      at = open + 1;
    }
  }
  // Copies what follows the last brace handled, including an opening brace that is never closed.
  out.append(text, at, std::string::npos);
  return out;
}

}  // namespace ordavix::i18n
