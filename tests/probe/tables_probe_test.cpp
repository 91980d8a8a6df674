#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

using nlohmann::json;
using testing::RunProbe;

TEST(ProbeTable, DumpsEveryTableWithItsBuiltSize) {
  const std::pair<const char*, std::size_t> tables[] = {
      {"sortedCountries", 946}, {"nameishLabels", 3}, {"phraseBoundaryWords", 81},
      {"phraseBoundaryWordsByLang", 4}, {"dateLikeLabels", 3}, {"roleNouns", 141},
      {"citationWords", 28}, {"sortedGlobalCities", 441}, {"streetWords", 79},
      {"countryWords", 44}, {"religionTerms", 303}, {"sexualOrientationTerms", 109},
      {"titleWords", 449}, {"elidedArticles", 20}, {"stopWords", 1607},
      {"genericPlaceWords", 115}, {"genericOrgWords", 165}, {"pronounWords", 277},
      {"articleWords", 31}, {"genericNouns", 1399}, {"formFieldLabelWords", 244},
      {"orgKeywords", 226}, {"swissOrgAcronyms", 134}, {"sortedSwissOrgs", 237},
      {"locativePrepositions", 91}, {"swissCantonCodes", 26}, {"usOrgAcronyms", 62},
      {"sortedUSOrgs", 73}, {"orgKeywordSuffixes", 219}, {"swissPlaces", 191},
      {"legalCitationMarkers", 83}, {"elidedArticlePrefixes", 10}, {"courtRolePhrases", 4},
      {"quoteStopWords", 20},
  };
  for (const auto& [name, n] : tables) {
    auto r = RunProbe({"table", name});
    ASSERT_EQ(r.code, 0) << name << r.err;
    EXPECT_EQ(json::parse(r.out).size(), n) << name;
  }
}

TEST(ProbeTable, ShapesOfListsMapsAndSets) {
  auto r = RunProbe({"table", "swissCantonCodes"});
  ASSERT_EQ(r.code, 0) << r.err;
  json codes = json::parse(r.out);
  ASSERT_TRUE(codes.is_array());
  EXPECT_EQ(codes.front(), "AG");  // a set comes sorted
  r = RunProbe({"table", "usOrgAcronyms"});
  EXPECT_EQ(json::parse(r.out)["SEC"], "Securities and Exchange Commission");
  r = RunProbe({"table", "phraseBoundaryWordsByLang"});
  EXPECT_EQ(json::parse(r.out)["it"].size(), 14u);
  r = RunProbe({"table", "sortedCountries"});
  EXPECT_EQ(json::parse(r.out).front(), "united kingdom of great britain and northern ireland");  // longest first
}

TEST(ProbeTable, UnknownNameIsAUsageError) {
  EXPECT_EQ(RunProbe({"table", "noSuchTable"}).code, 2);
  EXPECT_EQ(RunProbe({"table"}).code, 2);
}

TEST(ProbePattern, GivesAllMatchesWithGroupSpans) {
  auto r = RunProbe({"pattern", "credentialPatterns[21]"}, "driver’s license: AB12345");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), json::parse(R"([{"start":0,"end":27,"groups":[[20,27]]}])"));
  r = RunProbe({"pattern", "swissPlatePattern"}, "ZH 123456 und TI-1234");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out).size(), 2u);
  r = RunProbe({"pattern", "usCourtPattern"}, "no court here");
  EXPECT_EQ(json::parse(r.out), json::array());
}

TEST(ProbePattern, UnknownNameIsAUsageError) {
  EXPECT_EQ(RunProbe({"pattern", "credentialPatterns[0]"}, "x").code, 2);
  EXPECT_EQ(RunProbe({"pattern", "credentialPatterns"}, "x").code, 2);
}

}  // namespace
}  // namespace ordavix
