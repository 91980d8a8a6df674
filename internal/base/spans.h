// Half-open byte spans [start, end): the one overlap test.
//
//   spansOverlap(0, 4, 3, 6);  // true: byte 3 is in both
//   spansOverlap(0, 3, 3, 6);  // false: spans that only touch do not overlap
//
// Pure; thread-safe.
#pragma once

#include <cstdint>

namespace ordavix {

// Whether [aStart, aEnd) and [bStart, bEnd) share at least one byte. An empty
// span overlaps a span that holds its position strictly inside.
constexpr bool spansOverlap(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd) {
  return aStart < bEnd && bStart < aEnd;
}

}  // namespace ordavix
