#include "internal/pii/rules/contained_merge.h"

#include <optional>

#include "internal/pii/rules/span_index.h"

namespace ordavix::pii {

bool detail::isContainedMergeProtected(std::string_view label) {
  for (std::string_view p :
       {"date", "email", "credential", "registration number", "pin", "address", "person"}) {
    if (label == p) return true;
  }
  return false;
}

MergeResult replaceContainedEntities(const std::vector<Entity>& entities,
                                     const std::vector<Entity>& candidates) {
  if (candidates.empty()) return {entities, {}};
  return replaceByOutermostCandidates(entities, outermostCandidates(candidates));
}

MergeResult replaceByOutermostCandidates(const std::vector<Entity>& entities,
                                         const std::vector<Entity>& outer) {
  if (outer.empty()) return {entities, {}};

  // An unprotected entity gives way to an overlapping candidate at least as long.
  std::vector<bool> givesWay(entities.size(), false);
  const SpanIndex index(entities);
  for (const Entity& c : outer) {
    const int64_t length = c.End - c.Start;
    index.forEachOverlapping(c.Start, c.End, [&](std::size_t i) {
      const Entity& e = entities[i];
      if (!detail::isContainedMergeProtected(e.Label) && length >= e.End - e.Start) givesWay[i] = true;
    });
  }

  MergeResult result;
  result.Merged.reserve(entities.size() + outer.size());
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (!givesWay[i]) result.Merged.push_back(entities[i]);
  }
  // When nothing gave way the kept entities are the entities: their index is built.
  std::optional<SpanIndex> ownIndex;
  if (result.Merged.size() != entities.size()) ownIndex.emplace(result.Merged);
  const SpanIndex& kept = ownIndex ? *ownIndex : index;
  DisjointSpans added;
  for (const Entity& c : outer) {
    if (kept.anyOverlapping(c.Start, c.End) || added.overlapsAny(c.Start, c.End)) continue;
    added.add(c.Start, c.End);
    result.Added.push_back(c);
  }
  // The index refers to Merged; extend it only once the index is done with.
  result.Merged.insert(result.Merged.end(), result.Added.begin(), result.Added.end());
  return result;
}

}  // namespace ordavix::pii
