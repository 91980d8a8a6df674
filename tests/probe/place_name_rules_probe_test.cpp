// ordavix-probe rule over the expansion, keyword, title, place, category,
// quoted-name and number rules, and rules --round.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"
#include "tests/support/test_models.h"

namespace ordavix {
namespace {

using nlohmann::json;
using testing::RunProbe;

// Keeps only the texts, in answer order. Labels, offsets and scores are dropped, so the tests that
// care about them compare the whole JSON instead.
std::vector<std::string> texts(const std::string& out) {
  std::vector<std::string> t;
  for (const json& e : json::parse(out)) t.push_back(e["text"].get<std::string>());
  return t;
}

// Several rows also pin what a rule must leave out: 99 next to 1500, the quotation marks around
// Alpha Beta, and M. Dupont when the language is English, although the French row does find
// Dupont.
TEST(ProbeRule, EachDetectorByItsName) {
  struct Case {
    // The rule name comes first and its flags follow, so args[0] can also label a failure.
    std::vector<std::string> args;
    const char* text;
    std::vector<std::string> want;
  } cases[] = {
      {{"DetectKeywordEntities"}, "Zürcher Kantonalbank, Zürich", {"Zürcher Kantonalbank"}},
      {{"DetectTitledPersonsWithLang", "--lang", "en"}, "Met M. Dupont and Dear Mr Smith", {"Smith"}},
      {{"DetectTitledPersonsWithLang", "--lang", "fr"}, "Vu M. Dupont", {"Dupont"}},
      {{"DetectSwissPlaces"}, "wohnhaft in Chur", {"Chur"}},
      {{"DetectCountries"}, "Svizzera", {"Svizzera"}},
      {{"DetectGlobalCities"}, "moved to London", {"London"}},
      {{"DetectCompoundPlaces"}, "Kanton Zürich", {"Kanton Zürich"}},
      {{"DetectSwissPlates"}, "ZH 123 456", {"ZH 123 456"}},
      {{"DetectReligions"}, "catholic", {"catholic"}},
      {{"DetectSexualOrientation"}, "gay", {"gay"}},
      {{"DetectQuotedNames"}, "\"Alpha Beta\"", {"Alpha Beta"}},
      {{"DetectNumbers"}, "1500 und 99", {"1500"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"rule"};
    // The subcommand has to precede the rule name, so the row's arguments are appended after
    // "rule".
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunProbe(args, c.text);
    ASSERT_EQ(r.code, 0) << c.args[0] << ": " << r.err;
    EXPECT_EQ(texts(r.out), c.want) << c.args[0];
  }
}

// The answer holds the given entity unchanged plus the later surname. "Anna Meier" fills bytes 0
// to 10, the full stop and space follow, and so "Meier" runs from 12 to 17, with score 0.0.
TEST(ProbeRule, ExpandEntitiesReadsTheEntitiesFile) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() + "/e.json",
                     R"([{"label":"person","text":"Anna Meier","start":0,"end":10,"score":0.9}])");
  auto r = RunProbe({"rule", "ExpandEntities", "--entities", dir.path() + "/e.json"}, "Anna Meier. Meier.");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), json::parse(R"([
      {"label":"person","text":"Anna Meier","start":0,"end":10,"score":0.9},
      {"label":"person","text":"Meier","start":12,"end":17,"score":0.0}])"));
}

// The same text gives an empty list without --round and one amount with it. "Kaufpreis von " is 14
// bytes and the number 9, hence 14 to 23. This amount comes out unchanged, so text and original
// are equal.
TEST(ProbeRules, RoundedAmountsOnlyWithRound) {
  const char* text = "Kaufpreis von 1'250'000 Franken.";
  auto plain = RunProbe({"rules", "--lang", "de"}, text);
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(json::parse(plain.out), json::array());
  auto rounded = RunProbe({"rules", "--lang", "de", "--round"}, text);
  ASSERT_EQ(rounded.code, 0) << rounded.err;
  EXPECT_EQ(json::parse(rounded.out), json::parse(R"([
      {"label":"amount","text":"1'250'000","start":14,"end":23,"score":1.0,"original":"1'250'000"}])"));
}

}  // namespace
}  // namespace ordavix
