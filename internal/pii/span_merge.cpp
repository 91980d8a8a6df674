#include <algorithm>
#include <map>

#include "internal/base/error.h"
#include "internal/base/spans.h"
#include "internal/pii/span_model.h"

namespace ordavix::pii {
namespace {

// The spans kept so far. Proper spans are disjoint and looked up by start;
// empty or inverted ones (which the decoder never makes) are checked one by one.
class KeptSpans {
 public:
  bool overlaps(int64_t start, int64_t end) const {
    for (auto [s, e] : odd_) {
      if (spansOverlap(start, end, s, e)) return true;
    }
    if (end <= start) {
      for (auto [s, e] : proper_) {
        if (spansOverlap(start, end, s, e)) return true;
      }
      return false;
    }
    auto next = proper_.upper_bound(start);
    if (next != proper_.end() && next->first < end) return true;
    return next != proper_.begin() && std::prev(next)->second > start;
  }
  void add(int64_t start, int64_t end) {
    if (end > start) {
      proper_.emplace(start, end);
    } else {
      odd_.emplace_back(start, end);
    }
  }

 private:
  std::map<int64_t, int64_t> proper_;
  std::vector<std::pair<int64_t, int64_t>> odd_;
};

// The span fields of a window entity, shifted to the text: all a merge keeps.
Entity shiftedSpan(const Entity& e, int64_t offset) {
  Entity c;
  c.Label = e.Label;
  c.Text = e.Text;
  c.Start = e.Start + offset;
  c.End = e.End + offset;
  c.Score = e.Score;
  return c;
}

}  // namespace

std::vector<Entity> MergeEntities(const std::vector<std::vector<Entity>>& chunkResults,
                                  const std::vector<int64_t>& chunkOffsets) {
  if (chunkResults.size() != chunkOffsets.size()) {
    throw Error("merge: chunkResults length (" + std::to_string(chunkResults.size()) +
                ") != chunkOffsets length (" + std::to_string(chunkOffsets.size()) + ")");
  }
  // Positions of every window entity, highest score first (stable); only the
  // kept ones are copied.
  struct Ref {
    const Entity* e;
    int64_t offset;
  };
  std::vector<Ref> all;
  for (std::size_t w = 0; w < chunkResults.size(); ++w) {
    for (const Entity& e : chunkResults[w]) all.push_back({&e, chunkOffsets[w]});
  }
  if (all.empty()) return {};
  std::stable_sort(all.begin(), all.end(),
                   [](const Ref& a, const Ref& b) { return a.e->Score > b.e->Score; });
  KeptSpans kept;
  std::vector<Entity> out;
  for (const Ref& r : all) {
    const int64_t start = r.e->Start + r.offset, end = r.e->End + r.offset;
    if (kept.overlaps(start, end)) continue;
    kept.add(start, end);
    out.push_back(shiftedSpan(*r.e, r.offset));
  }
  return sortEntitiesByStart(std::move(out));
}

std::vector<Entity> WindowMerge::update(const std::vector<std::vector<Entity>>& chunkResults,
                                        const std::vector<int64_t>& chunkOffsets) {
  if (chunkResults.size() != chunkOffsets.size() || !takeNewWindows(chunkResults, chunkOffsets)) {
    wholeMerge_ = true;
    frozen_.clear();
    pending_.clear();
  }
  if (wholeMerge_) return MergeEntities(chunkResults, chunkOffsets);
  std::vector<Entity> merged = MergeEntities({pending_}, {0});
  std::vector<Entity> out;
  out.reserve(frozen_.size() + merged.size());
  out = frozen_;
  out.insert(out.end(), merged.begin(), merged.end());
  const int64_t nextStart = windowsTaken_ < windowStarts_.size() ? windowStarts_[windowsTaken_] : INT64_MAX;
  freezeBefore(nextStart, merged);
  return out;
}

bool WindowMerge::takeNewWindows(const std::vector<std::vector<Entity>>& chunkResults,
                                 const std::vector<int64_t>& chunkOffsets) {
  if (wholeMerge_ || chunkResults.size() < windowsTaken_ || chunkResults.size() > windowStarts_.size())
    return false;
  const int64_t cut = windowsTaken_ < windowStarts_.size() ? windowStarts_[windowsTaken_] : INT64_MAX;
  for (std::size_t w = windowsTaken_; w < chunkResults.size(); ++w) {
    if (chunkOffsets[w] != windowStarts_[w]) return false;
    for (const Entity& e : chunkResults[w]) {
      Entity c = shiftedSpan(e, chunkOffsets[w]);
      // A later window's entities must start where it starts or after, past the cut.
      if (c.End <= c.Start || c.Start < cut) return false;
      pending_.push_back(std::move(c));
    }
  }
  windowsTaken_ = chunkResults.size();
  return true;
}

// Freezes the merged entities before the last point at or before `limit`
// that no pending entity crosses: nothing after it, and nothing a later
// window brings (it starts at `limit` or after), can overlap them.
void WindowMerge::freezeBefore(int64_t limit, std::vector<Entity>& merged) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  spans.reserve(pending_.size());
  for (const Entity& e : pending_) spans.emplace_back(e.Start, e.End);
  std::sort(spans.begin(), spans.end());
  // A point x is crossed when some span has Start < x < End; the last
  // uncrossed point up to `limit` is `limit` itself or a span's start.
  int64_t cut = INT64_MIN, reach = INT64_MIN;
  for (std::size_t k = 0; k < spans.size() && spans[k].first <= limit; ++k) {
    if (reach <= spans[k].first) cut = spans[k].first;
    reach = std::max(reach, spans[k].second);
  }
  if (reach <= limit) cut = limit;
  if (cut == INT64_MIN) return;
  // Merged entities do not overlap and are sorted: those ending by the cut lead.
  std::size_t n = 0;
  while (n < merged.size() && merged[n].End <= cut) ++n;
  frozen_.insert(frozen_.end(), std::make_move_iterator(merged.begin()),
                 std::make_move_iterator(merged.begin() + static_cast<std::ptrdiff_t>(n)));
  std::erase_if(pending_, [&](const Entity& e) { return e.End <= cut; });
}

}  // namespace ordavix::pii
