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
    Entity c;
    c.Label = r.e->Label;
    c.Text = r.e->Text;
    c.Start = start;
    c.End = end;
    c.Score = r.e->Score;
    out.push_back(std::move(c));
  }
  return sortEntitiesByStart(std::move(out));
}

}  // namespace ordavix::pii
