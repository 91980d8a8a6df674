// MergeResult: what a rule detector that merges its findings into the
// current entity list returns: the whole updated list and, separately, the
// entities it added.
//
//   MergeResult r = DetectDates(text, entities);
//   entities = sortEntitiesByStart(std::move(r.Merged));
#pragma once

#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

struct MergeResult {
  std::vector<Entity> Merged;  // the updated list (may remove, shorten, relabel or add)
  std::vector<Entity> Added;   // only the additions
};

}  // namespace ordavix::pii
