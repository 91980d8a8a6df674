// Helpers for the rule detector tests: entities placed by their text, a
// compact "label|text" form of a result, and the offset round trip.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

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

}  // namespace ordavix::pii::testing
