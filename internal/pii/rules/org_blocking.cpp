/*
 * Keeps ranges ordered by start for a quick search, yet decides by the order in which they were
 * added. Each range therefore carries its place in the list, and the longest length seen bounds
 * how far back a search must begin.
 */
#include "internal/pii/rules/org_blocking.h"

#include <algorithm>
#include <cstdint>

#include "internal/base/unicode.h"
#include "internal/pii/rules/text_scan.h"

namespace ordavix::pii {

OrgBlocking::OrgBlocking(const std::vector<Entity>& entities, Inside inside, bool nonEmptyOnly)
    : inside_(inside) {
  for (const Entity& e : entities) {
    std::string label = lowerText(e.Label);
    if (label != "organization" && label != "company name") continue;
    if (nonEmptyOnly && e.Start >= e.End) continue;
    add(e.Start, e.End);
  }
}

void OrgBlocking::add(int64_t s, int64_t e) {
  Range r{e, size_++};
  if (e < s) {
    inverted_.emplace_back(s, r);
    return;
  }
  byStart_.emplace_hint(byStart_.end(), s, r);
  maxLength_ = std::max(maxLength_, e - s);
}

bool OrgBlocking::blocked(int64_t s, int64_t e) const {
  // A range that overlaps [s, e) starts after s - maxLength_; one inside it
  // starts at s or later; neither starts after e.
  std::size_t first = SIZE_MAX;
  bool verdict = false;
  auto consider = [&](int64_t start, const Range& r) {
    // Ranges arrive by start, not by list position, so one added later than the current decider is
    // ignored.
    if (r.order > first) return;
    bool inside = start >= s && r.end <= e;
    // For a range and a candidate both [5,10), kAnyInside unblocks here, while kStrictInside falls
    // through to the overlap test and blocks.
    if (inside && (inside_ == kAnyInside || r.end - start < e - s)) {
      first = r.order;
      verdict = false;
    } else if (s < r.end && start < e) {
      first = r.order;
      verdict = true;
    }
  };
  for (auto it = byStart_.lower_bound(s - maxLength_); it != byStart_.end() && it->first <= e; ++it)
    consider(it->first, it->second);
  for (const auto& [start, r] : inverted_) consider(start, r);
  return verdict;
}

}  // namespace ordavix::pii
