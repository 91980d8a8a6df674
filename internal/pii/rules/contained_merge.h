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

#include <optional>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/text_scans.h"

namespace ordavix::pii {

MergeResult replaceContainedEntities(const std::vector<Entity>& entities,
                                     const std::vector<Entity>& candidates);

// The same merge for candidates that outermostCandidates has reduced already.
MergeResult replaceByOutermostCandidates(const std::vector<Entity>& entities,
                                         const std::vector<Entity>& outer);

// The same merge for candidates that depend on the text alone: collect(found)
// adds them to a CandidateSpans of the text once per text of the scans in
// use (remembered under `key`), and they are reduced once.
template <class Collect>
MergeResult replaceByTextCandidates(std::string_view text, const void* key,
                                    const std::vector<Entity>& entities, Collect&& collect) {
  std::optional<std::vector<Entity>> local;
  const std::vector<Entity>& outer = TextScans::RememberedRef(
      text, key,
      [&] {
        CandidateSpans found(text);
        collect(found);
        return outermostCandidates(found.entities());
      },
      local);
  return replaceByOutermostCandidates(entities, outer);
}

// Exposed for tests.
namespace detail {

// The labels a candidate never replaces (exact, case-sensitive).
bool isContainedMergeProtected(std::string_view label);

}  // namespace detail
}  // namespace ordavix::pii
