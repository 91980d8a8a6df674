// Checks of the shipped catalogue: the same keys in every language, the same
// placeholders, markup and line feeds per key, the fixed English texts, and
// every key that the code looks up.
#include "internal/i18n/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "internal/i18n/service.h"

namespace ordavix::i18n {
namespace {

namespace fs = std::filesystem;

// The environment variable wins over the path compiled in, so a built test can run against a
// source tree that lies elsewhere.
std::string sourceDir() {
  const char* d = std::getenv("ORDAVIX_SOURCE_DIR");
  return d ? d : ORDAVIX_SOURCE_DIR;
}

// Reads the bytes unchanged, so carriage returns survive. A file that cannot be opened gives an
// empty string, which the JSON parser then refuses.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Parsed once, on first use, and shared by the tests. The object is const, so indexing it requires
// the member to exist: the fixture must hold "keys", "given_english" and "app_keys".
const nlohmann::json& expectations() {
  static const nlohmann::json j = nlohmann::json::parse(
      readFile(fs::path(sourceDir()) / "tests/fixtures/i18n/catalogue_expectations.json"));
  return j;
}

const MessageCatalogue& shipped() {
  static const MessageCatalogue c = ParseCatalogue(EmbeddedCatalogueText());
  return c;
}

// Upper case is left out on purpose of the tests below: "{Name}" is no placeholder and a key with
// a capital fails.
bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Every "{name}" of a text, as a sorted multiset.
std::multiset<std::string> placeholders(const std::string& text) {
  std::multiset<std::string> names;
  for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    // A name needs at least one character and a closing brace, so "{}" and "{count" are passed
    // over. In "{{count}}" the first brace is followed by another brace and yields nothing; the
    // search resumes one byte on and finds "count".
    if (end < text.size() && text[end] == '}' && end > at + 1)
      names.insert(text.substr(at + 1, end - at - 1));
  }
  return names;
}

// Tags such as "<strong>" or "</strong>"; "<name>" counts too, so callers
// decide which keys may hold angle brackets at all.
std::vector<std::string> tags(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    const std::size_t close = text.find('>', at);
    // With no '>' after this '<' there is none after a later '<' either, so the search can end. A
    // lone '<' is therefore not reported here.
    if (close == std::string::npos) break;
    out.push_back(text.substr(at, close - at + 1));
  }
  return out;
}

std::size_t lineFeeds(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// English comes first and the order counts: it is compared with the member order of the catalogue
// document.
const std::vector<std::string> kLanguages = {"en", "it", "fr", "de"};

TEST(I18nCatalogue, MembersAreTheFourLanguagesInOrder) {
  // The ordered parser keeps the members as they stand in the text; the default one would sort
  // them to de, en, fr, it and hide a wrong order.
  const auto doc = nlohmann::ordered_json::parse(EmbeddedCatalogueText());
  std::vector<std::string> order;
  for (const auto& [code, messages] : doc.items()) order.push_back(code);
  EXPECT_EQ(order, kLanguages);
}

TEST(I18nCatalogue, EveryLanguageHoldsExactlyTheKnownKeys) {
  const std::set<std::string> want = expectations()["keys"].get<std::set<std::string>>();
  // Pins the size of the fixture itself, so adding or removing a key means changing the catalogue,
  // the fixture and this number together.
  ASSERT_EQ(want.size(), 824u);
  for (const auto& lang : kLanguages) {
    std::set<std::string> have;
    for (const auto& [key, text] : shipped().at(lang)) have.insert(key);
    std::vector<std::string> missing, extra;
    // set_difference needs both ranges sorted, which std::set provides.
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(missing));
    std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(extra));
    // The streamed part is evaluated only when the check fails, that is when the vector has an
    // element, so front() is not reached on an empty one.
    EXPECT_TRUE(missing.empty()) << lang << " lacks " << missing.size() << ", first " << missing.front();
    EXPECT_TRUE(extra.empty()) << lang << " has unknown " << (extra.empty() ? "" : extra.front());
  }
}

TEST(I18nCatalogue, KeysAreLowerSnakeCaseAndCountedKeysComeInPairs) {
  // Looking at English is enough, since another test holds every language to the same key set.
  for (const auto& [key, text] : shipped().at("en")) {
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), isNameChar)) << key;
    auto ends = [&](std::string_view s) {
      // The key must be longer than the suffix, so a bare "_one" is not taken for a counted key
      // without a base.
      return key.size() > s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0;
    };
    if (ends("_one")) {
      // Cuts the four characters of "_one" and looks for the partner: "found_one" requires
      // "found_many". The check below goes the other way with five characters, so neither form can
      // stand alone.
      EXPECT_EQ(shipped().at("en").count(key.substr(0, key.size() - 4) + "_many"), 1u) << key;
    }
    if (ends("_many")) {
      EXPECT_EQ(shipped().at("en").count(key.substr(0, key.size() - 5) + "_one"), 1u) << key;
    }
  }
}

TEST(I18nCatalogue, FixedEnglishTextsStandAsWritten) {
  const auto& given = expectations()["given_english"];
  // Keeps the loop from passing with nothing to compare if the fixture loses its entries.
  ASSERT_GT(given.size(), 280u);
  for (const auto& [key, text] : given.items()) {
    EXPECT_EQ(shipped().at("en").at(key), text.get<std::string>()) << key;
  }
}

TEST(I18nCatalogue, NoTextIsEmpty) {
  for (const auto& lang : kLanguages) {
    for (const auto& [key, text] : shipped().at(lang)) EXPECT_FALSE(text.empty()) << lang << " " << key;
  }
}

TEST(I18nCatalogue, EveryLanguageKeepsThePlaceholdersOfEnglish) {
  // The closed list of placeholder names. A new name in an English text must be added here too,
  // which catches a misspelt one that all translations copied.
  const std::set<std::string> known = {"added",  "chars", "code",   "count",   "current", "done",
                                       "error",  "fail",  "label",  "lang",    "letter",  "name",
                                       "ok",     "path",  "remote", "rows",    "term",    "theme",
                                       "ticked", "total", "unique", "version", "words"};
  for (const auto& [key, english] : shipped().at("en")) {
    const auto want = placeholders(english);
    for (const auto& name : want) EXPECT_EQ(known.count(name), 1u) << key << " uses {" << name << "}";
    for (const auto& lang : kLanguages) {
      const std::string& text = shipped().at(lang).at(key);
      const auto have = placeholders(text);
      // Compared as sets: a translation may repeat a placeholder more or less often than English,
      // but may neither drop one nor bring in its own.
      EXPECT_EQ(std::set<std::string>(have.begin(), have.end()),
                std::set<std::string>(want.begin(), want.end()))
          << lang << " " << key << ": " << text;
    }
  }
}

TEST(I18nCatalogue, MarkupAndLineFeedsOnlyWhereAllowed) {
  for (const auto& lang : kLanguages) {
    for (const auto& [key, text] : shipped().at(lang)) {
      // Throws if a language holds a key that English lacks, which fails the test.
      const std::string& english = shipped().at("en").at(key);
      if (key == "entity_empty_detect") {
        // Exactly one pair in this order; a second pair, a swapped pair or an attribute in the tag
        // fails.
        EXPECT_EQ(tags(text), (std::vector<std::string>{"<strong>", "</strong>"})) << lang << ": " << text;
      } else if (key == "subtour_bulk_output_body") {
        EXPECT_EQ(tags(text), tags(english)) << lang << ": " << text;  // literal "<name>", not markup
      } else {
        EXPECT_TRUE(tags(text).empty()) << lang << " " << key << ": " << text;
        // Needed beside the tag check, because tags() reports only brackets that are closed: "a <
        // b" has no tag but still fails here.
        EXPECT_EQ(text.find('<'), std::string::npos) << lang << " " << key;
      }
      if (key == "confirm_save_key_body") {
        EXPECT_EQ(lineFeeds(text), lineFeeds(english)) << lang;
        // Equal counts alone would allow the line feeds to be scattered; this asks for a blank
        // line between paragraphs in each language.
        EXPECT_NE(text.find("\n\n"), std::string::npos) << lang;
      } else {
        EXPECT_EQ(lineFeeds(text), 0u) << lang << " " << key;
        EXPECT_EQ(text.find('\r'), std::string::npos) << lang << " " << key;
      }
    }
  }
}

TEST(I18nCatalogue, SomeTextsAreTheSameInEveryLanguage) {
  const std::map<std::string, std::string> same = {{"about_title", "Ordavix"},
                                                   {"marker_display", "{label} {letter}"},
                                                   {"translate_swap", "⇄"},
                                                   {"label_iban", "IBAN"}};
  for (const auto& [key, text] : same) {
    for (const auto& lang : kLanguages) EXPECT_EQ(shipped().at(lang).at(key), text) << lang << " " << key;
  }
}

TEST(I18nCatalogue, TranslationsAreNotEnglishCopies) {
  // A text left in English slips through every other check; allow the few
  // that read the same (names, symbols, short loan words).
  for (const auto& lang : {"it", "fr", "de"}) {
    std::size_t same = 0;
    // The comparison adds 1 for each text equal to the English one, so up to 39 equal texts pass
    // per language.
    for (const auto& [key, english] : shipped().at("en")) same += shipped().at(lang).at(key) == english;
    EXPECT_LT(same, 40u) << lang;
  }
}

// The keys that the App operations send, and every key that the code looks
// up with T("..."), Tf("...", ...) or Tc("base", n).
std::set<std::string> keysUsedByCode() {
  std::set<std::string> keys;
  for (const auto& k : expectations()["app_keys"]) keys.insert(k.get<std::string>());
  const fs::path root(sourceDir());
  for (const char* dir : {"app", "shell", "internal", "tools", "frontend/src"}) {
    // A folder that is not there is skipped without failing; the minimum count in the test below
    // guards against a scan that finds nearly nothing.
    if (!fs::exists(root / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
      const auto ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".ts" && ext != ".js"))
        continue;
      const std::string src = readFile(entry.path());
      // The scan is plain text search, not parsing, so a lookup written inside a source comment
      // also demands its key.
      for (const std::string call : {"T(\"", "Tf(\"", "Tc(\""}) {
        for (std::size_t at = src.find(call); at != std::string::npos; at = src.find(call, at + 1)) {
          // Drops matches that are the tail of a longer name: in GET("x") the T follows an E and
          // is ignored, while s.T("x") follows a dot and counts.
          if (at > 0 && (isNameChar(src[at - 1]) || (src[at - 1] >= 'A' && src[at - 1] <= 'Z'))) continue;
          const std::size_t begin = at + call.size();
          const std::size_t end = src.find('"', begin);
          if (end == std::string::npos) break;
          const std::string key = src.substr(begin, end - begin);
          // The form is chosen from the number at run time, so both must exist for each base.
          if (call == "Tc(\"") {
            keys.insert(key + "_one");
            keys.insert(key + "_many");
          } else {
            keys.insert(key);
          }
        }
      }
    }
  }
  return keys;
}

TEST(I18nCatalogue, EveryKeyTheCodeUsesIsPresent) {
  const auto used = keysUsedByCode();
  EXPECT_GE(used.size(), 34u);
  for (const auto& key : used) {
    for (const auto& lang : kLanguages) EXPECT_EQ(shipped().at(lang).count(key), 1u) << lang << " " << key;
  }
}

TEST(I18nCatalogue, DefaultServiceReadsTheEmbeddedCatalogue) {
  Service& s = Service::Default();
  // The service lists its codes sorted, unlike the document order checked above.
  EXPECT_EQ(s.Languages(), (std::vector<std::string>{"de", "en", "fr", "it"}));
  EXPECT_EQ(s.Catalogue("en").at("status_model_loaded"), "Detection ready.");
  EXPECT_EQ(s.Catalogue("en").size(), expectations()["keys"].size());
}

}  // namespace
}  // namespace ordavix::i18n
