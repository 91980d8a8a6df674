/*
 * Exercises the translation service from parsing a catalogue to storing the chosen language.
 * Lookups go from the current language to English and finally to the key itself, and placeholders
 * are filled in the text that was found. Services built with an empty path work in memory alone,
 * while the fixture gives each test a preferences file in a folder of its own. A new service on
 * that file reads the language that an earlier one saved. The last tests run saves and lookups on
 * several threads to check that no member is lost and no half-changed language is seen.
 */
#include "internal/i18n/service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "internal/base/error.h"
#include "internal/i18n/preferences.h"

namespace ordavix::i18n {
namespace {

namespace fs = std::filesystem;

// The gaps matter to the tests: "only_en" exists in English alone, "blank" is present but empty in
// Italian, and French and German hold just "hello". Parsing accepts such uneven languages.
MessageCatalogue smallCatalogue() {
  return ParseCatalogue(R"({
    "en": {"hello": "Hello", "greet": "Hi {name}, {name}!", "only_en": "English only",
           "found_one": "Found {count} item.", "found_many": "Found {count} items.", "blank": "x"},
    "it": {"hello": "Ciao", "greet": "Ciao {name}, {name}!", "found_one": "Trovato {count} elemento.",
           "found_many": "Trovati {count} elementi.", "blank": ""},
    "fr": {"hello": "Bonjour"},
    "de": {"hello": "Hallo"}
  })");
}

class I18nPreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's folder.
    // Leftovers of an earlier run with the same id are removed next.
    dir_ = fs::temp_directory_path() / ("ordavix-i18n-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The ".ordavix" folder is not created here, so tests can watch the service create it or put
    // something else in its place.
    prefs_ = (dir_ / ".ordavix" / "preferences.json").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void writePrefs(const std::string& bytes) {
    fs::create_directories(fs::path(prefs_).parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // a service reads them.
    std::ofstream(prefs_, std::ios::binary) << bytes;
  }
  nlohmann::json readPrefs() {
    std::ifstream in(prefs_);
    return nlohmann::json::parse(in);
  }

  fs::path dir_;
  std::string prefs_;
};

TEST(I18nService, LookupFallsBackToEnglishThenToTheKey) {
  Service s(smallCatalogue(), "");
  EXPECT_EQ(s.T("hello"), "Hello");
  EXPECT_EQ(s.T("only_en"), "English only");
  EXPECT_EQ(s.T("no_such_key"), "no_such_key");

  s.SetLanguage("it");
  EXPECT_EQ(s.T("hello"), "Ciao");
  EXPECT_EQ(s.T("only_en"), "English only");  // missing in Italian
  // Fallback depends on the key being absent, not on the text being empty.
  EXPECT_EQ(s.T("blank"), "");                // an empty text counts as present
  EXPECT_EQ(s.T("no_such_key"), "no_such_key");
}

TEST(I18nService, FillsEveryOccurrenceAndLeavesUnknownPlaceholders) {
  Service s(smallCatalogue(), "");
  EXPECT_EQ(s.Tf("greet", {{"name", "Anna"}}), "Hi Anna, Anna!");
  EXPECT_EQ(s.Tf("greet", {}), "Hi {name}, {name}!");
  EXPECT_EQ(s.Tf("greet", {{"other", "x"}}), "Hi {name}, {name}!");
  EXPECT_EQ(s.Tf("hello", {{"name", "Anna"}}), "Hello");  // text without the placeholder
  // A value is inserted as it stands, never filled again.
  EXPECT_EQ(s.Tf("greet", {{"name", "{name}"}}), "Hi {name}, {name}!");
  // One pass from left to right: {a} becomes "{b}", which is not looked at again, the following
  // {b} becomes 2, and "{c" has no closing brace and stays.
  EXPECT_EQ(FillPlaceholders("{a}{b} {c", {{"a", "{b}"}, {"b", "2"}}), "{b}2 {c");
  // The outer braces are ordinary text, since the first one is not followed by a name.
  EXPECT_EQ(FillPlaceholders("{{count}}", {{"count", "3"}}), "{3}");
}

TEST(I18nService, CountedKeysPickOneForExactlyOne) {
  EXPECT_EQ(CountedKey("status_found_entities", 1), "status_found_entities_one");
  EXPECT_EQ(CountedKey("status_found_entities", 0), "status_found_entities_many");
  EXPECT_EQ(CountedKey("status_found_entities", 2), "status_found_entities_many");
  // Only 1 itself takes the "_one" form; a test on the absolute value would break this case.
  EXPECT_EQ(CountedKey("status_found_entities", -1), "status_found_entities_many");
  Service s(smallCatalogue(), "");
  EXPECT_EQ(s.Tc("found", 1), "Found 1 item.");
  EXPECT_EQ(s.Tc("found", 0), "Found 0 items.");
  s.SetLanguage("it");
  EXPECT_EQ(s.Tc("found", 12), "Trovati 12 elementi.");
}

TEST(I18nService, CatalogueMergesEnglishUnderTheChosenLanguage) {
  Service s(smallCatalogue(), "");
  s.SetLanguage("fr");
  // An empty code asks for the current language, here French.
  Messages current = s.Catalogue("");
  EXPECT_EQ(current.at("hello"), "Bonjour");
  EXPECT_EQ(current.at("only_en"), "English only");
  // English has six keys and French only replaces one of them, so the merged size stays six.
  EXPECT_EQ(current.size(), 6u);
  // An unknown code is answered with English here, whereas SetLanguage refuses it.
  EXPECT_EQ(s.Catalogue("xx"), s.Catalogue("en"));
  EXPECT_EQ(s.Catalogue("xx").at("hello"), "Hello");
  EXPECT_EQ(s.Catalogue("it").at("blank"), "");
}

TEST(I18nService, UnknownLanguageIsRefusedAndKeepsTheCurrentOne) {
  Service s(smallCatalogue(), "");
  s.SetLanguage("de");
  // Codes are matched exactly: another case, an empty code and a code with a region are all
  // refused.
  for (const char* code : {"es", "EN", "", "de-CH"}) {
    try {
      s.SetLanguage(code);
      ADD_FAILURE() << "accepted " << code;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(),
                std::string("i18n: unsupported language \"") + code + "\" (available: [de en fr it])");
    }
    EXPECT_EQ(s.GetLanguage(), "de");
  }
}

TEST(I18nService, DisplayNamesAreFixed) {
  Service s(smallCatalogue(), "");
  const std::map<std::string, std::string> want = {
      {"de", "Deutsch"}, {"en", "English"}, {"fr", "Français"}, {"it", "Italiano"}};
  EXPECT_EQ(s.AvailableLanguages(), want);
  EXPECT_EQ(s.Languages(), (std::vector<std::string>{"de", "en", "fr", "it"}));
  EXPECT_EQ(detail::DisplayName("es"), "");
}

TEST(I18nService, ParseFailuresNameTheCatalogue) {
  // In turn: no text, a cut object, a top level that is no object, a language that is no object,
  // and texts that are a number or null.
  for (const char* bad : {"", "{", "[]", R"({"en": []})", R"({"en": {"a": 1}})", R"({"en": {"a": null}})"}) {
    try {
      ParseCatalogue(bad);
      ADD_FAILURE() << "parsed " << bad;
    } catch (const Error& e) {
      // rfind from position 0 tests for a prefix; what follows comes from the parser and is left
      // open.
      EXPECT_EQ(e.message().rfind("i18n: parse translations.json: ", 0), 0u) << e.message();
    }
  }
}

TEST(I18nServiceDeathTest, CorruptCatalogueStopsTheProgram) {
  // A re-executed child: a forked one can hang under ThreadSanitizer.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit happens in the child process, so the test itself goes on. The pattern is matched
  // against what the child wrote to standard error.
  EXPECT_EXIT(ParseCatalogueOrExit(R"({"en": {"a": )"), ::testing::ExitedWithCode(1),
              ::testing::HasSubstr("i18n: parse translations.json: "));
  EXPECT_EQ(ParseCatalogueOrExit(R"({"en": {"a": "b"}})").at("en").at("a"), "b");
}

TEST(I18nService, RefusedCodesAreQuotedSafely) {
  Service s(smallCatalogue(), "");
  try {
    s.SetLanguage("a\"b\\\n");
    ADD_FAILURE();
  } catch (const Error& e) {
    // The code holds a quote, a backslash and a line feed. The raw string shows each of them
    // escaped, so the message stays on one line.
    EXPECT_EQ(e.message(), R"(i18n: unsupported language "a\"b\\\n" (available: [de en fr it]))");
  }
}

TEST_F(I18nPreferences, SavedLanguageIsRestoredOnlyWhenExact) {
  struct Case {
    const char* file;
    const char* want;
  };
  // Anything but an exact known code falls back to English: wrong case, unknown code, wrong type,
  // an array at the top, and text that is no JSON or empty.
  const Case cases[] = {
      {R"({"language": "de"})", "de"},
      {R"({"language": "it", "redaction_style": "block"})", "it"},
      {R"({"language": "es"})", "en"},
      {R"({"language": "EN"})", "en"},
      {R"({"language": "DE"})", "en"},
      {R"({"language": 3})", "en"},
      {R"(["de"])", "en"},
      {"not json", "en"},
      {"", "en"},
  };
  for (const auto& c : cases) {
    writePrefs(c.file);
    Service s(smallCatalogue(), prefs_);
    EXPECT_EQ(s.GetLanguage(), c.want) << c.file;
  }
  fs::remove(prefs_);
  // A missing file is treated like an unreadable one.
  EXPECT_EQ(Service(smallCatalogue(), prefs_).GetLanguage(), "en");
}

TEST_F(I18nPreferences, SetLanguageSavesAndKeepsOtherMembers) {
  writePrefs(R"({"redaction_style": "block", "zeta": [1, 2]})");
  Service s(smallCatalogue(), prefs_);
  s.SetLanguage("fr");
  const nlohmann::json saved = readPrefs();
  // Compares whole documents, so a member that was lost, changed or added by the save fails,
  // including the nested array.
  EXPECT_EQ(saved,
            nlohmann::json::parse(R"({"language": "fr", "redaction_style": "block", "zeta": [1, 2]})"));
  // Two-space indentation, members sorted by name.
  std::ifstream in(prefs_);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.rfind("{\n  \"language\": \"fr\",\n  \"redaction_style\"", 0), 0u) << bytes;

  struct stat st {};
  ASSERT_EQ(::stat(prefs_.c_str(), &st), 0);
  // Only the owner may read and write the file; the mask leaves the file type bits out of the
  // comparison.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A fresh service starts in the saved language.
  EXPECT_EQ(Service(smallCatalogue(), prefs_).GetLanguage(), "fr");
  // No temporary file is left beside it.
  std::size_t entries = 0;
  // Each regular file adds 1, so a temporary file left behind would raise the count to 2.
  for (const auto& e : fs::directory_iterator(fs::path(prefs_).parent_path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);
}

TEST_F(I18nPreferences, SaveCreatesThePrivateFolderAndReplacesUndecodableFiles) {
  Service s(smallCatalogue(), prefs_);
  s.SetLanguage("de");
  struct stat st {};
  ASSERT_EQ(::stat(fs::path(prefs_).parent_path().c_str(), &st), 0);
  // The folder is closed to group and others as well.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(readPrefs(), nlohmann::json::parse(R"({"language": "de"})"));

  writePrefs("{broken");
  s.SetLanguage("it");
  // Nothing can be kept from a file that does not parse, so the save starts from an empty object
  // instead of failing.
  EXPECT_EQ(readPrefs(), nlohmann::json::parse(R"({"language": "it"})"));
}

TEST_F(I18nPreferences, OtherSettingsShareTheFile) {
  SaveLanguagePreference(prefs_, "it");
  SavePreferenceString(prefs_, "redaction_style", "block");
  EXPECT_EQ(readPrefs(), nlohmann::json::parse(R"({"language": "it", "redaction_style": "block"})"));
  EXPECT_EQ(ReadPreferenceString(prefs_, "redaction_style"), "block");
  // A missing member and an empty path both read as an empty string, not as an error.
  EXPECT_EQ(ReadPreferenceString(prefs_, "missing"), "");
  EXPECT_EQ(ReadLanguagePreference(prefs_), "it");
  EXPECT_EQ(ReadLanguagePreference(""), "");
}

TEST_F(I18nPreferences, UnwritablePreferencesLoseOnlyThePersistence) {
  // The preferences folder's place is taken by a file: nothing can be saved.
  std::ofstream(dir_ / ".ordavix") << "x";
  // With a regular file called ".ordavix" the folder cannot be created, so each save fails while
  // the change in memory must still hold.
  Service s(smallCatalogue(), prefs_);
  EXPECT_NO_THROW(s.SetLanguage("it"));
  EXPECT_EQ(s.GetLanguage(), "it");
  EXPECT_EQ(s.T("hello"), "Ciao");
  // No home folder at all.
  Service homeless(smallCatalogue(), "");
  EXPECT_NO_THROW(homeless.SetLanguage("fr"));
  EXPECT_EQ(homeless.GetLanguage(), "fr");
}

TEST_F(I18nPreferences, PreferencesPathFollowsHome) {
  const char* old = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the old pointer
  // is only tested for null, to tell an unset variable from an empty one.
  const std::string saved = old ? old : "";
  ::setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(PreferencesPath(), (dir_ / ".ordavix" / "preferences.json").string());
  ::setenv("HOME", saved.c_str(), 1);
  if (!old) ::unsetenv("HOME");
}

TEST_F(I18nPreferences, ConcurrentSavesOfDifferentMembersKeepEachOther) {
  // Each writer owns one member; without one lock around the whole
  // read-modify-write, a writer puts back a file read before another's save.
  Service s(smallCatalogue(), prefs_);
  std::vector<std::thread> writers;
  writers.emplace_back([&] {
    const char* codes[] = {"it", "fr", "de"};
    // The last round has i = 59, and 59 % 3 = 2 picks "de". Each other writer ends with "59", so
    // the final file is fixed however the threads interleave.
    for (int i = 0; i < 60; ++i) s.SetLanguage(codes[i % 3]);
  });
  for (int w = 0; w < 3; ++w) {
    writers.emplace_back([&, w] {
      const std::string member = "member" + std::to_string(w);
      for (int i = 0; i < 60; ++i) SavePreferenceString(prefs_, member, std::to_string(i));
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(readPrefs(), nlohmann::json::parse(
                             R"({"language": "de", "member0": "59", "member1": "59", "member2": "59"})"));
}

TEST(ConcurrencyI18n, LookupsRunWhileTheLanguageChanges) {
  Service s(smallCatalogue(), "");
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const std::string t = s.T("hello");
        // A reader may see any of the four languages, but a fallback to the key or a mixed text
        // would show a lookup during a half-done change.
        EXPECT_TRUE(t == "Hello" || t == "Ciao" || t == "Bonjour" || t == "Hallo") << t;
        EXPECT_FALSE(s.Catalogue("").empty());
      }
    });
  }
  const char* codes[] = {"en", "it", "fr", "de"};
  for (int i = 0; i < 400; ++i) s.SetLanguage(codes[i % 4]);
  // Set only after the last change, so the readers overlap with all the switching; they must be
  // joined before the service goes out of scope.
  stop = true;
  for (auto& t : readers) t.join();
}

}  // namespace
}  // namespace ordavix::i18n
