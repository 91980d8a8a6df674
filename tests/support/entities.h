// Entities for tests, placed by the text they cover, and the offset round
// trip every detector and rewriter test can check in one line.
//
//   Entity e = entityAt(text, "person", "Hans Muster");   // its first occurrence
//   expectOffsetsRoundTrip(text, result);                 // Text == bytes Start..End
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::testing {

// The entity over the first occurrence of piece at or after byte `from`, with
// empty Original and Source. A piece not in the text fails the test and
// gives an entity at offset 0.
inline pii::Entity entityAt(std::string_view text, std::string label, std::string_view piece,
                            double score = 0.9, std::size_t from = 0) {
  std::size_t at = text.find(piece, from);
  EXPECT_NE(at, std::string_view::npos) << "\"" << piece << "\" not in \"" << text << "\"";
  if (at == std::string_view::npos) at = 0;
  pii::Entity e;
  e.Label = std::move(label);
  e.Text = std::string(piece);
  e.Start = static_cast<int64_t>(at);
  e.End = static_cast<int64_t>(at + piece.size());
  e.Score = score;
  return e;
}

// Every entity's byte offsets lie in the text and cut exactly its Text out of it.
inline void expectOffsetsRoundTrip(std::string_view text, const std::vector<pii::Entity>& entities) {
  for (const pii::Entity& e : entities) {
    ASSERT_TRUE(0 <= e.Start && e.Start <= e.End && e.End <= static_cast<int64_t>(text.size()))
        << e.Text << " at " << e.Start << ".." << e.End;
    EXPECT_EQ(text.substr(e.Start, e.End - e.Start), e.Text);
  }
}

}  // namespace ordavix::testing
