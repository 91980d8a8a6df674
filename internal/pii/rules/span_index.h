// Span helpers shared by the pattern detectors: the per-call list of
// candidates that takes each span once, the reduction to outermost
// candidates, and an index that finds the entities overlapping a span.
//
//   CandidateSpans found(text);
//   for (const Match& m : pattern.FindAll(text)) found.add(m.Start, m.End, "date", 0.95);
//   std::vector<Entity> outer = outermostCandidates(found.entities());
//   SpanIndex index(entities);
//   index.forEachOverlapping(s, e, [&](std::size_t i) { ... });   // i: position in `entities`
//
// All spans are half-open byte offsets; "overlap" means a.Start < b.End and
// b.Start < a.End. Not thread-safe per object; each detector call builds its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/spans.h"
#include "internal/pii/entity.h"

namespace ordavix::pii {

inline bool overlaps(const Entity& a, const Entity& b) {
  return spansOverlap(a.Start, a.End, b.Start, b.End);
}
// Whether outer covers inner: outer.Start <= inner.Start and inner.End <= outer.End.
inline bool covers(const Entity& outer, const Entity& inner) {
  return outer.Start <= inner.Start && inner.End <= outer.End;
}

// An entity for text[start, end) with empty Original and Source.
Entity spanEntity(std::string_view text, int64_t start, int64_t end, std::string_view label, double score);

// The candidates of one detector call in the order found; a span already
// taken (by any pattern of the call) is not taken again.
class CandidateSpans {
 public:
  explicit CandidateSpans(std::string_view text) : text_(text) {}
  // Adds text[start, end) unless that span was taken before; true when added.
  bool add(int64_t start, int64_t end, std::string_view label, double score);
  const std::vector<Entity>& entities() const { return found_; }
  std::vector<Entity> take() { return std::move(found_); }

 private:
  std::string_view text_;
  std::set<std::pair<int64_t, int64_t>> seen_;
  std::vector<Entity> found_;
};

// Drops every candidate that lies inside another, strictly longer one;
// candidates of identical span all stay. The rest keep their order.
std::vector<Entity> outermostCandidates(const std::vector<Entity>& candidates);

// The entities of a list sorted by start, for overlap and start-range queries.
// Refers to the list by position; the list must outlive the index.
class SpanIndex {
 public:
  explicit SpanIndex(const std::vector<Entity>& entities);

  // Calls fn(i) for every entity i that overlaps [start, end), in order of start.
  template <typename Fn>
  void forEachOverlapping(int64_t start, int64_t end, Fn&& fn) const {
    for (std::size_t k = firstEndingAfter(start); k < order_.size() && entities_[order_[k]].Start < end;
         ++k) {
      const Entity& e = entities_[order_[k]];
      if (spansOverlap(e.Start, e.End, start, end)) fn(order_[k]);
    }
  }
  // Whether any entity overlaps [start, end).
  bool anyOverlapping(int64_t start, int64_t end) const {
    // The entity at firstEndingAfter itself ends after start; later ones start no earlier.
    std::size_t k = firstEndingAfter(start);
    return k < order_.size() && entities_[order_[k]].Start < end;
  }
  // The positions of the entities whose start lies strictly inside (start, end), ascending.
  std::vector<std::size_t> startingInside(int64_t start, int64_t end) const;

 private:
  // The first sorted position from which some entity may end after `at`.
  std::size_t firstEndingAfter(int64_t at) const;

  const std::vector<Entity>& entities_;
  std::vector<std::size_t> order_;   // positions sorted by Start (stable)
  std::vector<int64_t> maxEndUpTo_;  // the largest End among order_[0..k]
};

// Pairwise non-overlapping spans (each added span overlaps none before it).
class DisjointSpans {
 public:
  bool overlapsAny(int64_t start, int64_t end) const;
  void add(int64_t start, int64_t end) { spans_.emplace(start, end); }

 private:
  // Sorted by (start, end); for non-overlapping spans the ends then ascend too.
  std::set<std::pair<int64_t, int64_t>> spans_;
};

}  // namespace ordavix::pii
