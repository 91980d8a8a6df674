// Helpers for the rule detector tests: a compact "label|text" form of a
// result and a table runner for merging detectors (entities placed by their
// text and the offset round trip come from tests/support/entities.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"
#include "tests/support/entities.h"

namespace ordavix::pii::testing {

using ordavix::testing::entityAt;
using ordavix::testing::expectOffsetsRoundTrip;

// "label|text" of each entity, in order.
inline std::vector<std::string> described(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const Entity& e : entities) out.push_back(e.Label + "|" + e.Text);
  return out;
}

// One text for a merging rule detector and the "label|text" list it must give.
struct DetectCase {
  std::string text;
  std::vector<std::string> want;  // "label|text" of the merged list
};

using MergingDetector = MergeResult (*)(std::string_view, const std::vector<Entity>&);

// Runs detect on each text alone, with no entities yet: the merged list is
// want, every entity in it was added, and each one's offsets cut its text.
inline void runCases(MergingDetector detect, const std::vector<DetectCase>& cases) {
  for (const DetectCase& c : cases) {
    MergeResult r = detect(c.text, {});
    EXPECT_EQ(described(r.Merged), c.want) << c.text;
    EXPECT_EQ(r.Added, r.Merged) << c.text;
    expectOffsetsRoundTrip(c.text, r.Merged);
  }
}

}  // namespace ordavix::pii::testing
