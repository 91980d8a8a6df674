// Blocking ranges of the organisation detectors: the spans of the
// organisations found so far, in order, plus each one a detector adds.
//
//   OrgBlocking blocks(entities, OrgBlocking::kStrictInside);
//   if (!blocks.blocked(s, e)) { ...; blocks.add(s, e); }
//
// Byte offsets. One instance per detector call. The ranges are kept by
// start so that a test looks only at the ranges that can touch the
// candidate, and picks the earliest of them in list order.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

class OrgBlocking {
 public:
  enum Inside {
    kStrictInside,  // a range inside the candidate unblocks it only when strictly shorter
    kAnyInside,     // any range inside the candidate (equal length too) unblocks it
  };

  // The spans of the entities labelled "organization" or "company name"
  // (lower-cased label), in order; with nonEmptyOnly, only those with Start < End.
  OrgBlocking(const std::vector<Entity>& entities, Inside inside, bool nonEmptyOnly = false);

  // The first range that lies inside [s, e) (as Inside allows) unblocks the
  // candidate; the first that overlaps it blocks it; no such range, not blocked.
  bool blocked(int64_t s, int64_t e) const;
  void add(int64_t s, int64_t e);

 private:
  struct Range {
    int64_t end;
    std::size_t order;  // position in the list
  };
  std::multimap<int64_t, Range> byStart_;
  std::vector<std::pair<int64_t, Range>> inverted_;  // End < Start: may count as inside from anywhere
  std::size_t size_ = 0;
  int64_t maxLength_ = 0;
  Inside inside_;
};

}  // namespace ordavix::pii
