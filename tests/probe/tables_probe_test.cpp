/*
 * Checks the probe's table and pattern commands, which give access to the rule data by name. A
 * table is dumped as JSON, and a pattern is run over the input and reported as match and group
 * spans. An unknown or missing name gives exit code 2, while a known pattern without a match
 * succeeds with an empty array.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

using nlohmann::json;
using testing::RunProbe;

// The sizes of the tables are checked once, in the data test of the rule
// tables; the probe dumps from the same registry.
TEST(ProbeTable, ShapesOfListsMapsAndSets) {
  auto r = RunProbe({"table", "swissCantonCodes"});
  ASSERT_EQ(r.code, 0) << r.err;
  json codes = json::parse(r.out);
  ASSERT_TRUE(codes.is_array());
  EXPECT_EQ(codes.front(), "AG");  // a set comes sorted
  r = RunProbe({"table", "usOrgAcronyms"});
  // A map is dumped as an object, so entries are looked up by key and have no position to rely on.
  EXPECT_EQ(json::parse(r.out)["SEC"], "Securities and Exchange Commission");
  r = RunProbe({"table", "phraseBoundaryWordsByLang"});
  EXPECT_EQ(json::parse(r.out)["it"].size(), 14u);
  r = RunProbe({"table", "sortedCountries"});
  EXPECT_EQ(json::parse(r.out).front(),
            "united kingdom of great britain and northern ireland");  // longest first
}

TEST(ProbeTable, UnknownNameIsAUsageError) {
  EXPECT_EQ(RunProbe({"table", "noSuchTable"}).code, 2);
  EXPECT_EQ(RunProbe({"table"}).code, 2);
}

TEST(ProbePattern, GivesAllMatchesWithGroupSpans) {
  auto r = RunProbe({"pattern", "credentialPatterns[21]"}, "driver’s license: AB12345");
  ASSERT_EQ(r.code, 0) << r.err;
  // Spans are in bytes. The curly apostrophe takes three, so "driver’s license: " is 20 bytes long
  // and the group runs from 20 to 27. Counted in characters it would start at 18.
  EXPECT_EQ(json::parse(r.out), json::parse(R"([{"start":0,"end":27,"groups":[[20,27]]}])"));
  r = RunProbe({"pattern", "swissPlatePattern"}, "ZH 123456 und TI-1234");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out).size(), 2u);
  r = RunProbe({"pattern", "usCourtPattern"}, "no court here");
  EXPECT_EQ(json::parse(r.out), json::array());
}

TEST(ProbePattern, UnknownNameIsAUsageError) {
  // Index 21 is accepted above but 0 isn't, so a valid list name doesn't make every index valid.
  // The bare list name is refused as well.
  EXPECT_EQ(RunProbe({"pattern", "credentialPatterns[0]"}, "x").code, 2);
  EXPECT_EQ(RunProbe({"pattern", "credentialPatterns"}, "x").code, 2);
}

}  // namespace
}  // namespace ordavix
