// The sweep for further whole-word occurrences of texts already found.
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "internal/base/unicode.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/rules/gazetteer_search.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/text_key.h"

namespace ordavix::pii {

namespace {

struct Seed {
  std::string label;  // as given
  std::string text;   // trimmed, case kept
};

std::size_t minimumSeedBytes(std::string_view label) {
  std::string lower = unicode::LowerSimple(label);
  return (lower == "person" || lower == "organization" || lower == "company name") ? 4 : 3;
}

// One seed per (label as given, text key), in list order, then longest first.
std::vector<Seed> buildSeeds(const std::vector<Entity>& entities) {
  std::vector<Seed> seeds;
  std::set<std::pair<std::string, std::string>> seen;
  for (const Entity& e : entities) {
    std::string_view trimmed = unicode::TrimWhiteSpace(e.Text);
    if (trimmed.size() < minimumSeedBytes(e.Label)) continue;
    if (!seen.emplace(e.Label, textKey(trimmed)).second) continue;
    seeds.push_back({e.Label, std::string(trimmed)});
  }
  std::stable_sort(seeds.begin(), seeds.end(),
                   [](const Seed& a, const Seed& b) { return a.text.size() > b.text.size(); });
  return seeds;
}

// The given entities' spans (Start < End, overlapping one another or not)
// and the occurrences taken so far (which overlap nothing), answering
// whether a span overlaps any of them in logarithmic time.
class OccupiedSpans {
 public:
  explicit OccupiedSpans(const std::vector<Entity>& entities) {
    for (const Entity& e : entities) {
      if (e.Start < e.End) given_.emplace_back(e.Start, e.End);
    }
    std::sort(given_.begin(), given_.end());
    furthestEnd_.reserve(given_.size());
    for (const auto& [start, end] : given_) {
      furthestEnd_.push_back(furthestEnd_.empty() ? end : std::max(furthestEnd_.back(), end));
    }
  }

  // A span overlaps [start, end) when it starts before `end` and ends after `start`.
  bool overlaps(int64_t start, int64_t end) const {
    // Among the given spans that start before `end`, the furthest end decides.
    auto before = std::lower_bound(given_.begin(), given_.end(), std::pair{end, INT64_MIN});
    if (before != given_.begin() &&
        furthestEnd_[static_cast<std::size_t>(before - given_.begin()) - 1] > start) {
      return true;
    }
    return taken_.overlapsAny(start, end);
  }
  void take(int64_t start, int64_t end) { taken_.add(start, end); }

 private:
  std::vector<std::pair<int64_t, int64_t>> given_;  // sorted by start
  std::vector<int64_t> furthestEnd_;                // the largest end among given_[0..k]
  DisjointSpans taken_;
};

}  // namespace

std::vector<Entity> SweepMissedOccurrences(std::string_view text, const std::vector<Entity>& entities) {
  if (entities.empty() || text.empty()) return {};
  std::vector<Seed> seeds = buildSeeds(entities);
  if (seeds.empty()) return {};

  // One pass over the text finds every seed, each with exactly the hits of
  // its own forward search (each resuming at the end of the previous hit).
  std::vector<std::string> needles;
  needles.reserve(seeds.size());
  for (const Seed& seed : seeds) needles.push_back(lowerPreservingLength(seed.text));
  const GazetteerSearch search(std::move(needles));
  // Same byte length as the text, so hits are offsets into the text itself.
  const Occurrences hits = search.Find(lowerPreservingLength(text));

  OccupiedSpans occupied(entities);
  std::vector<Entity> found;
  for (std::size_t n = 0; n < seeds.size(); ++n) {
    const std::size_t length = search.name(n).size();
    for (std::size_t at : hits.of(n)) {
      const std::size_t end = at + length;
      const auto start64 = static_cast<int64_t>(at), end64 = static_cast<int64_t>(end);
      if (wordCharBefore(text, at) || !wordEndsAt(text, end) || occupied.overlaps(start64, end64)) continue;
      found.push_back(
          Entity{seeds[n].label, std::string(text.substr(at, length)), start64, end64, 0, "", "sweep"});
      occupied.take(start64, end64);
    }
  }
  return found;
}

std::vector<Entity> augmentWithMissedOccurrences(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> out = entities;
  std::vector<Entity> swept = SweepMissedOccurrences(text, entities);
  out.insert(out.end(), std::make_move_iterator(swept.begin()), std::make_move_iterator(swept.end()));
  return out;
}

}  // namespace ordavix::pii
