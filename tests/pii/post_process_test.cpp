// Score floors, the keyword merge and the post-processing order.
#include "internal/pii/post_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/base/error.h"

namespace ordavix::pii {
namespace {

// Text and the last two strings stay empty, which suits steps that look at label, span and score
// alone.
Entity ent(std::string label, int64_t start, int64_t end, double score) {
  return Entity{std::move(label), "", start, end, score, "", ""};
}

// The counts per floor add up to the table size: 11 + 1 + 33 + 2 + 7 + 1 + 2 = 57. A label added,
// removed or moved to another floor therefore has to be entered here too.
TEST(LabelThresholds, FiftySevenLabelsWithTheirFloors) {
  const auto& t = labelThresholds();
  EXPECT_EQ(t.size(), 57u);
  std::map<double, int> perFloor;
  for (const auto& [label, floor] : t) perFloor[floor]++;
  EXPECT_EQ(perFloor, (std::map<double, int>{
                          {0.4, 11}, {0.45, 1}, {0.5, 33}, {0.55, 2}, {0.6, 7}, {0.7, 1}, {0.8, 2}}));
  EXPECT_EQ(makeLabelThresholds(), t);
}

// A floor is inclusive: a person at 0.45 stays and one at 0.44 goes. A label missing from the
// table gets 0.5, which is why "Person" at 0.45 is dropped although "person" with the same score
// is kept.
TEST(ApplyLabelThresholds, FloorsAtTheirEdges) {
  struct Case {
    const char* label;
    double score;
    bool kept;
  } cases[] = {
      {"person", 0.44, false},
      {"person", 0.45, true},
      {"organization", 0.5, false},
      {"organization", 0.55, true},
      {"company name", 0.54, false},
      {"website", 0.49, false},  // not in the table: 0.5
      {"website", 0.5, true},
      {"address", 0.4, true},
      {"address", 0.39, false},
      {"iban", 0.79, false},
      {"iban", 0.8, true},
      {"transaction number", 0.69, false},
      {"cvv", 0.6, true},
      {"Person", 0.45, false},  // keys are case-sensitive
      {"driver's license number", 0.5, true},
  };
  for (const auto& c : cases) {
    auto out = applyLabelThresholds({ent(c.label, 0, 4, c.score)});
    EXPECT_EQ(out.size(), c.kept ? 1u : 0u) << c.label << " " << c.score;
  }
  // Order is kept.
  auto out =
      applyLabelThresholds({ent("person", 9, 12, 0.9), ent("person", 0, 3, 0.1), ent("iban", 1, 2, 0.95)});
  // The person at 0.1 falls out of the middle, and the other two keep their places with starts 9
  // and 1. This step filters and does not sort.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].Start, 9);
  EXPECT_EQ(out[1].Start, 1);
}

TEST(MergeKeywordResults, ProtectedOrLongerEntitiesWin) {
  // The keyword is 20 long. A protected label beats it at any length, as the person of 4 does, and
  // letter case is ignored for that test. An unprotected entity gives way only when shorter: the
  // location of 8 is replaced, while organizations of 20 and 26 stay.
  const Entity keyword = ent("organization", 10, 30, 0.5);
  struct Case {
    const char* what;
    Entity model;
    bool replaced;
  } cases[] = {
      {"overlapping person", ent("person", 12, 16, 0.9), false},
      {"protected label in capitals", ent("Address", 12, 16, 0.9), false},
      {"registration number", ent("registration number", 25, 28, 0.9), false},
      {"shorter location", ent("location", 12, 20, 0.9), true},
      {"equally long organization", ent("organization", 10, 30, 0.6), false},
      {"longer organization", ent("organization", 5, 31, 0.6), false},
  };
  for (const auto& c : cases) {
    auto out = mergeKeywordResults({c.model}, {keyword});
    if (c.replaced) {
      EXPECT_EQ(out, (std::vector<Entity>{keyword})) << c.what;
    } else {
      EXPECT_EQ(out, (std::vector<Entity>{c.model})) << c.what;
    }
  }
}

// Spans are half-open, so `touching`, which starts at 20 where `c` ends, does not overlap it and
// survives. The result lists the model entities first and then the added keywords, so sorting is
// left to a later step.
TEST(MergeKeywordResults, AddedKeywordsMustBeStrictlyLongerToReplaceEachOther) {
  Entity far = ent("person", 100, 104, 0.9);
  Entity a = ent("organization", 0, 10, 0.5);
  Entity b = ent("organization", 5, 15, 0.5);  // as long as a: dropped
  Entity c = ent("organization", 2, 20, 0.5);  // longer than a: replaces it
  Entity touching = ent("location", 20, 25, 0.9);
  auto out = mergeKeywordResults({far, touching}, {a, b, c});
  EXPECT_EQ(out, (std::vector<Entity>{far, touching, c}));
}

TEST(PostProcessEntities, MergesFloorsAndSortsWithoutRuleSteps) {
  // Blank text apart from one name gives the rule steps nothing to find, so the outcome depends on
  // the windows alone. The person at 0.44 misses its floor of 0.45, and the one at 5 in the second
  // window moves by 30 to 35.
  std::string text(200, ' ');
  text.replace(35, 4, "Anna");  // a name the filter keeps
  std::vector<std::vector<Entity>> windows = {
      {ent("person", 10, 14, 0.44), ent("location", 30, 40, 0.6)},
      {Entity{"person", "Anna", 5, 9, 0.9, "", ""},
       ent("location", 0, 10, 0.41)},  // window at 30: 35..39, 30..40
  };
  PostProcessRun run{"en", true, nullptr};
  // The result has to be the same for a partial and a full run.
  for (bool partial : {true, false}) {
    auto out = postProcessEntities(text, windows, {0, 30}, partial, run);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Start, 35);
    EXPECT_EQ(out[0].Label, "person");
  }
  try {
    // Two windows with one offset cannot be placed in the text, so the call throws instead of
    // dropping a window.
    postProcessEntities(text, windows, {0}, false, run);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "merge: merge: chunkResults length (2) != chunkOffsets length (1)");
  }
}

}  // namespace
}  // namespace ordavix::pii
