// replaceContainedEntities: the merge by which most pattern detectors add
// their candidates to the entities found so far.
//
//   MergeResult r = replaceContainedEntities(entities, candidates);
//   // r.Merged: the kept entities in their order, then r.Added in candidate order
//
// A candidate that lies inside a strictly longer candidate is dropped; a
// remaining candidate replaces every unprotected entity it overlaps that is
// no longer than itself, and is added when it overlaps nothing that stays.
// Entities labelled exactly "date", "email", "credential", "registration
// number", "pin", "address" or "person" always stay and block candidates.
// Offsets are byte offsets. Pure; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"

namespace ordavix::pii {

MergeResult replaceContainedEntities(const std::vector<Entity>& entities,
                                     const std::vector<Entity>& candidates);

// The same merge for candidates that outermostCandidates has reduced already.
MergeResult replaceByOutermostCandidates(const std::vector<Entity>& entities,
                                         const std::vector<Entity>& outer);

// Exposed for tests.
namespace detail {

// The labels a candidate never replaces (exact, case-sensitive).
bool isContainedMergeProtected(std::string_view label);

}  // namespace detail
}  // namespace ordavix::pii
