#include "internal/pii/rules/org_blocking.h"

#include "internal/base/unicode.h"

namespace ordavix::pii {

OrgBlocking::OrgBlocking(const std::vector<Entity>& entities, Inside inside, bool nonEmptyOnly) : inside_(inside) {
  for (const Entity& e : entities) {
    std::string label = unicode::LowerSimple(e.Label);
    if (label != "organization" && label != "company name") continue;
    if (nonEmptyOnly && e.Start >= e.End) continue;
    ranges_.push_back({e.Start, e.End});
  }
}

bool OrgBlocking::blocked(int64_t s, int64_t e) const {
  for (const Range& r : ranges_) {
    bool inside = r.start >= s && r.end <= e;
    if (inside && (inside_ == kAnyInside || r.end - r.start < e - s)) return false;
    if (s < r.end && r.start < e) return true;
  }
  return false;
}

}  // namespace ordavix::pii
