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

}  // namespace

std::vector<Entity> MergeEntities(const std::vector<std::vector<Entity>>& chunkResults,
                                  const std::vector<int64_t>& chunkOffsets) {
  if (chunkResults.size() != chunkOffsets.size()) {
    throw Error("merge: chunkResults length (" + std::to_string(chunkResults.size()) + ") != chunkOffsets length (" +
                std::to_string(chunkOffsets.size()) + ")");
  }
  std::vector<Entity> all;
  for (std::size_t w = 0; w < chunkResults.size(); ++w) {
    for (const Entity& e : chunkResults[w]) {
      Entity c;
      c.Label = e.Label;
      c.Text = e.Text;
      c.Start = e.Start + chunkOffsets[w];
      c.End = e.End + chunkOffsets[w];
      c.Score = e.Score;
      all.push_back(std::move(c));
    }
  }
  if (all.empty()) return {};
  std::stable_sort(all.begin(), all.end(), [](const Entity& a, const Entity& b) { return a.Score > b.Score; });
  KeptSpans kept;
  std::vector<Entity> out;
  for (Entity& e : all) {
    if (kept.overlaps(e.Start, e.End)) continue;
    kept.add(e.Start, e.End);
    out.push_back(std::move(e));
  }
  return sortEntitiesByStart(std::move(out));
}

}  // namespace ordavix::pii
