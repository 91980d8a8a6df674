#include "internal/pii/rules/org_blocking.h"

#include <algorithm>
#include <cstdint>

#include "internal/base/unicode.h"
#include "internal/pii/rules/text_scan.h"

namespace ordavix::pii {

OrgBlocking::OrgBlocking(const std::vector<Entity>& entities, Inside inside, bool nonEmptyOnly) : inside_(inside) {
  for (const Entity& e : entities) {
    std::string label = lowerText(e.Label);
    if (label != "organization" && label != "company name") continue;
    if (nonEmptyOnly && e.Start >= e.End) continue;
    add(e.Start, e.End);
  }
}

void OrgBlocking::add(int64_t s, int64_t e) {
  byStart_.emplace_hint(byStart_.end(), s, Range{e, byStart_.size()});
  maxLength_ = std::max(maxLength_, e - s);
}

bool OrgBlocking::blocked(int64_t s, int64_t e) const {
  // A range that overlaps [s, e) starts after s - maxLength_; one inside it
  // starts at s or later; neither starts after e.
  std::size_t first = SIZE_MAX;
  bool verdict = false;
  for (auto it = byStart_.lower_bound(s - maxLength_); it != byStart_.end() && it->first <= e; ++it) {
    const int64_t start = it->first, end = it->second.end;
    if (it->second.order > first) continue;
    bool inside = start >= s && end <= e;
    if (inside && (inside_ == kAnyInside || end - start < e - s)) {
      first = it->second.order;
      verdict = false;
    } else if (s < end && start < e) {
      first = it->second.order;
      verdict = true;
    }
  }
  return verdict;
}

}  // namespace ordavix::pii
