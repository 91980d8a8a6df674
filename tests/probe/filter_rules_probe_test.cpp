/*
 * Calls single detection rules by name through the probe's rule command and compares the entities
 * they return. Filtering and validation rules read their entities from a JSON file written for the
 * test and removed at its end, while the detectors work on the text alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/probe_runner.h"

namespace ordavix {
namespace {

using nlohmann::json;
using testing::RunProbe;

// An entities file in the build folder for --entities.
std::string entitiesFile(const std::string& name, const json& entities) {
  // The folder is shared, so each test needs a file name of its own. The temporary stream closes
  // at the end of its statement, before the probe opens the file.
  std::string path = testing::BinDir() + "/" + name;
  std::ofstream(path) << entities.dump();
  return path;
}

TEST(ProbeRule, FilterWithLanguage) {
  const std::string text = "Es zahlt Hans Muster durch die Post.";
  // The entity covers bytes 9 to 35 and runs on past the name. With "de" the tail " durch die
  // Post" is cut and the end moves to 20; with "en" the same entity stays whole.
  std::string file =
      entitiesFile("filter_probe_entities.json", json::array({{{"label", "person"},
                                                               {"text", "Hans Muster durch die Post"},
                                                               {"start", 9},
                                                               {"end", 35},
                                                               {"score", 0.9}}}));
  auto de = RunProbe({"rule", "FilterFalsePositivesWithLang", "--lang", "de", "--entities", file}, text);
  ASSERT_EQ(de.code, 0) << de.err;
  json out = json::parse(de.out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["text"], "Hans Muster");
  EXPECT_EQ(out[0]["end"], 20);
  auto en = RunProbe({"rule", "FilterFalsePositivesWithLang", "--lang", "en", "--entities", file}, text);
  ASSERT_EQ(en.code, 0) << en.err;
  EXPECT_EQ(json::parse(en.out)[0]["text"], "Hans Muster durch die Post");
  std::remove(file.c_str());
}

TEST(ProbeRule, OrganisationDetectors) {
  const std::string text = "Das Bundesamt für Gesundheit (BAG), die Hans Muster AG und 2d Cir.";
  // Results are compared in order and without the text around them: "BAG" loses its brackets and
  // the company its article. The two empty lists check that "2d Cir." is left to DetectUSCourts
  // and that finding nothing is still a success.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"DetectSwissOrgs", {"Bundesamt für Gesundheit", "BAG"}},
      {"DetectCompaniesBySuffix", {"Hans Muster AG"}},
      {"DetectUSCourts", {"2d Cir."}},
      {"DetectUSFederalOrgs", {}},
      {"DetectCompoundCourts", {}},
  };
  for (const auto& [rule, want] : cases) {
    auto r = RunProbe({"rule", rule}, text);
    ASSERT_EQ(r.code, 0) << rule << r.err;
    std::vector<std::string> got;
    for (const json& e : json::parse(r.out)) got.push_back(e["text"]);
    EXPECT_EQ(got, want) << rule;
  }
}

TEST(ProbeRule, ValidateKeepsTheValidEntities) {
  // Only the last digit differs. The first IBAN leaves remainder 1 modulo 97, as the standard
  // asks; raising that digit by one adds 1000000, which is 27 modulo 97, so the second leaves 28.
  // Offsets and scores are left out, as this rule works without them.
  std::string file = entitiesFile("validate_probe_entities.json",
                                  json::array({{{"label", "iban"}, {"text", "CH93 0076 2011 6238 5295 7"}},
                                               {{"label", "iban"}, {"text", "CH93 0076 2011 6238 5295 8"}}}));
  auto r = RunProbe({"rule", "validateEntity", "--entities", file}, "");
  ASSERT_EQ(r.code, 0) << r.err;
  json out = json::parse(r.out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["text"], "CH93 0076 2011 6238 5295 7");
  std::remove(file.c_str());
}

}  // namespace
}  // namespace ordavix
