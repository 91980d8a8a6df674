// Building entities for rule tests from the text they point into.
//
//   Entity e = entityAt(text, "person", "Hans Muster");   // offsets of its first occurrence
//   expectOffsetsRoundTrip(text, result);                 // Text == bytes Start..End
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii::testing {

// The entity over the first occurrence of piece at or after byte `from`.
inline Entity entityAt(std::string_view text, std::string label, std::string_view piece, double score = 0.9,
                       std::size_t from = 0) {
  std::size_t at = text.find(piece, from);
  EXPECT_NE(at, std::string_view::npos) << "\"" << piece << "\" not in \"" << text << "\"";
  if (at == std::string_view::npos) at = 0;
  Entity e;
  e.Label = std::move(label);
  e.Text = std::string(piece);
  e.Start = static_cast<int64_t>(at);
  e.End = static_cast<int64_t>(at + piece.size());
  e.Score = score;
  return e;
}

inline void expectOffsetsRoundTrip(std::string_view text, const std::vector<Entity>& entities) {
  for (const Entity& e : entities) {
    ASSERT_GE(e.Start, 0) << e.Text;
    ASSERT_LE(e.Start, e.End) << e.Text;
    ASSERT_LE(e.End, static_cast<int64_t>(text.size())) << e.Text;
    EXPECT_EQ(text.substr(e.Start, e.End - e.Start), e.Text);
  }
}

inline std::vector<std::string> texts(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const Entity& e : entities) out.push_back(e.Text);
  return out;
}

}  // namespace ordavix::pii::testing
