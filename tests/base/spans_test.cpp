#include "internal/base/spans.h"

#include <gtest/gtest.h>

namespace ordavix {
namespace {

TEST(SpansOverlap, HalfOpenSpansShareAByte) {
  const struct {
    int64_t aStart, aEnd, bStart, bEnd;
    bool overlap;
  } cases[] = {
      {0, 4, 3, 6, true},                       // byte 3 in both
      {0, 3, 3, 6, false},                      // touching only
      {3, 6, 0, 3, false},                      // touching, other order
      {0, 10, 2, 4, true},                      // one inside the other
      {2, 4, 0, 10, true}, {0, 4, 0, 4, true},  // the same span
      {0, 2, 5, 8, false},                      // apart
      {5, 5, 3, 8, true},                       // empty, strictly inside
      {3, 3, 3, 8, false},                      // empty, at the start
      {8, 8, 3, 8, false},                      // empty, at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spansOverlap(c.aStart, c.aEnd, c.bStart, c.bEnd), c.overlap)
        << c.aStart << ".." << c.aEnd << " and " << c.bStart << ".." << c.bEnd;
  }
}

}  // namespace
}  // namespace ordavix
