// RangeSet: the blocking ranges of a rule detector — byte spans, each with a
// small tag — answering "which ranges overlap (or contain) this span?" in
// logarithmic time instead of a walk over every entity.
//
//   std::vector<RangeSet::Range> spans;
//   for (const Entity& e : entities) spans.push_back({e.Start, e.End, isLocationishLabel(e.Label)});
//   RangeSet ranges(std::move(spans));                 // one sort for the entities
//   bool blocked = ranges.anyOverlapping(s, e, [&](const RangeSet::Range& r) { return !r.tag; });
//   ranges.add(s, e, 1);   // a finding that blocks the ones after it
//
// Spans are half-open byte offsets; a range overlaps [s, e) when
// r.Start < e and s < r.End (so an empty range inside the span overlaps it).
// Additions become visible at once. Not thread-safe: one index per call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ordavix::pii {

class RangeSet {
 public:
  struct Range {
    int64_t Start = 0;
    int64_t End = 0;
    int Tag = 0;
  };

  RangeSet() = default;
  // Starts from many ranges at once (one sort).
  explicit RangeSet(std::vector<Range> ranges) : pending_(std::move(ranges)) { rebuild(); }

  void add(int64_t start, int64_t end, int tag = 0) {
    pending_.push_back({start, end, tag});
    if (pending_.size() >= kPendingLimit) rebuild();
  }
  std::size_t size() const { return sorted_.size() + pending_.size(); }

  // Calls pred for every range with Start <= maxStart and End >= minEnd
  // until it returns true; returns whether it did.
  template <class Pred>
  bool any(int64_t maxStart, int64_t minEnd, Pred pred) const {
    auto upper = std::upper_bound(sorted_.begin(), sorted_.end(), maxStart,
                                  [](int64_t v, const Range& r) { return v < r.Start; });
    for (std::size_t i = static_cast<std::size_t>(upper - sorted_.begin()); i > 0; --i) {
      if (prefixMaxEnd_[i - 1] < minEnd) break;  // nothing further back reaches minEnd
      const Range& r = sorted_[i - 1];
      if (r.End >= minEnd && pred(r)) return true;
    }
    for (const Range& r : pending_) {
      if (r.Start <= maxStart && r.End >= minEnd && pred(r)) return true;
    }
    return false;
  }

  // Ranges that overlap [s, e): r.Start < e and s < r.End.
  template <class Pred>
  bool anyOverlapping(int64_t s, int64_t e, Pred pred) const {
    return any(e - 1, s + 1, pred);
  }
  bool overlapsAny(int64_t s, int64_t e) const {
    return anyOverlapping(s, e, [](const Range&) { return true; });
  }
  // Ranges that contain [s, e): r.Start <= s and e <= r.End.
  template <class Pred>
  bool anyContaining(int64_t s, int64_t e, Pred pred) const {
    return any(s, e, pred);
  }

 private:
  static constexpr std::size_t kPendingLimit = 32;

  void rebuild() {
    auto byStart = [](const Range& a, const Range& b) { return a.Start < b.Start; };
    // Ranges mostly come in order: sorting and merging are skipped then.
    if (!std::is_sorted(pending_.begin(), pending_.end(), byStart))
      std::stable_sort(pending_.begin(), pending_.end(), byStart);
    const auto middle = static_cast<std::ptrdiff_t>(sorted_.size());
    sorted_.insert(sorted_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // The prefix maxima before the first range that moved stay as they are.
    std::size_t from = static_cast<std::size_t>(middle);
    if (middle > 0 && middle < static_cast<std::ptrdiff_t>(sorted_.size()) &&
        byStart(sorted_[middle], sorted_[middle - 1])) {
      from = static_cast<std::size_t>(
          std::upper_bound(sorted_.begin(), sorted_.begin() + middle, sorted_[middle], byStart) -
          sorted_.begin());
      std::inplace_merge(sorted_.begin(), sorted_.begin() + middle, sorted_.end(), byStart);
    }
    prefixMaxEnd_.resize(sorted_.size());
    int64_t maxEnd = from > 0 ? prefixMaxEnd_[from - 1] : INT64_MIN;
    for (std::size_t i = from; i < sorted_.size(); ++i)
      prefixMaxEnd_[i] = maxEnd = std::max(maxEnd, sorted_[i].End);
  }

  std::vector<Range> sorted_;
  std::vector<int64_t> prefixMaxEnd_;
  std::vector<Range> pending_;
};

}  // namespace ordavix::pii
