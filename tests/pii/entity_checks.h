// Helpers for the rule detector tests: entities placed by their text, a
// compact "label|text" form of a result, and the offset round trip.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"

namespace ordavix::pii::testing {

// The entity over the first occurrence of `needle` in text (at or after from).
inline Entity at(std::string_view text, std::string_view needle, std::string label, double score = 0.9,
                 std::size_t from = 0) {
  std::size_t pos = text.find(needle, from);
  EXPECT_NE(pos, std::string_view::npos) << needle;
  if (pos == std::string_view::npos) return {};
  return Entity{std::move(label), std::string(needle), static_cast<int64_t>(pos),
                static_cast<int64_t>(pos + needle.size()), score, "", ""};
}

// "label|text" of each entity, in order.
inline std::vector<std::string> described(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const Entity& e : entities) out.push_back(e.Label + "|" + e.Text);
  return out;
}

// Every entity's offsets cut exactly its Text out of text.
inline void expectSlicesMatch(std::string_view text, const std::vector<Entity>& entities) {
  for (const Entity& e : entities) {
    ASSERT_TRUE(0 <= e.Start && e.Start <= e.End && e.End <= static_cast<int64_t>(text.size())) << e.Text;
    EXPECT_EQ(text.substr(e.Start, e.End - e.Start), e.Text);
  }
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
    expectSlicesMatch(c.text, r.Merged);
  }
}

}  // namespace ordavix::pii::testing
