/*
 * Turns byte ranges of a text into entities, drops nested ranges and answers overlap questions by
 * binary search. SpanIndex sorts positions, not entities, so callers get indices into their own
 * list. Beside them it keeps a running maximum of ends, which never falls and so stays searchable
 * even where a long early span covers later ones. DisjointSpans keeps no such maximum and relies
 * on its caller to add only spans that do not overlap.
 */
#include "internal/pii/rules/span_index.h"

#include <algorithm>
#include <numeric>

namespace ordavix::pii {

Entity spanEntity(std::string_view text, int64_t start, int64_t end, std::string_view label, double score) {
  Entity e;
  e.Label = std::string(label);
  // Needs 0 <= start <= end. A start beyond the text makes substr throw; an end beyond it only
  // shortens Text, while End keeps the value given.
  e.Text = std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  e.Start = start;
  e.End = end;
  e.Score = score;
  return e;
}

bool CandidateSpans::add(int64_t start, int64_t end, std::string_view label, double score) {
  // The range alone is the key, so the first pattern to hit it decides label and score.
  if (!seen_.emplace(start, end).second) return false;
  found_.push_back(spanEntity(text_, start, end, label, score));
  return true;
}

std::vector<Entity> outermostCandidates(const std::vector<Entity>& candidates) {
  // Sorted by start, longer first: a span is inside a strictly longer one
  // exactly when some earlier span of another extent reaches at least as far.
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Entity& x = candidates[a];
    const Entity& y = candidates[b];
    return x.Start != y.Start ? x.Start < y.Start : x.End > y.End;
  });
  std::vector<bool> inside(candidates.size(), false);
  bool anyBefore = false;
  int64_t reach = 0;  // the largest End among the spans before the current group
  for (std::size_t k = 0; k < order.size();) {
    const Entity& first = candidates[order[k]];
    std::size_t groupEnd = k;
    while (groupEnd < order.size() && candidates[order[groupEnd]].Start == first.Start &&
           candidates[order[groupEnd]].End == first.End) {
      ++groupEnd;
    }
    // reach still excludes this group, so identical spans cannot drop each other. With [0,10),
    // [0,4), [2,10), reach is 10 after the first, and both others count as inside.
    const bool contained = anyBefore && reach >= first.End;
    for (std::size_t g = k; g < groupEnd; ++g) inside[order[g]] = contained;
    reach = anyBefore ? std::max(reach, first.End) : first.End;
    anyBefore = true;
    k = groupEnd;
  }
  std::vector<Entity> out;
  out.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!inside[i]) out.push_back(candidates[i]);
  }
  return out;
}

SpanIndex::SpanIndex(const std::vector<Entity>& entities) : entities_(entities), order_(entities.size()) {
  std::iota(order_.begin(), order_.end(), 0);
  // Most lists arrive sorted by start already: then the positions are.
  const auto byStart = [](const Entity& a, const Entity& b) { return a.Start < b.Start; };
  if (!std::is_sorted(entities.begin(), entities.end(), byStart)) {
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return entities_[a].Start < entities_[b].Start; });
  }
  maxEndUpTo_.reserve(order_.size());
  for (std::size_t k = 0; k < order_.size(); ++k) {
    int64_t end = entities_[order_[k]].End;
    maxEndUpTo_.push_back(k == 0 ? end : std::max(maxEndUpTo_.back(), end));
  }
}

std::size_t SpanIndex::firstEndingAfter(int64_t at) const {
  // Ends 3, 20, 8 give maxima 3, 20, 20; for at = 8 the result is position 1. Position 2 ends at 8
  // and does not overlap, so forEachOverlapping tests each span again.
  return static_cast<std::size_t>(std::upper_bound(maxEndUpTo_.begin(), maxEndUpTo_.end(), at) -
                                  maxEndUpTo_.begin());
}

std::vector<std::size_t> SpanIndex::startingInside(int64_t start, int64_t end) const {
  auto from = std::upper_bound(order_.begin(), order_.end(), start,
                               [&](int64_t v, std::size_t i) { return v < entities_[i].Start; });
  std::vector<std::size_t> out;
  for (auto it = from; it != order_.end() && entities_[*it].Start < end; ++it) out.push_back(*it);
  // Back from start order to list order.
  std::sort(out.begin(), out.end());
  return out;
}

bool DisjointSpans::overlapsAny(int64_t start, int64_t end) const {
  // Among the spans that start before `end`, the last one reaches furthest.
  auto it = spans_.lower_bound({end, INT64_MIN});
  if (it == spans_.begin()) return false;
  --it;
  return it->second > start;
}

}  // namespace ordavix::pii
