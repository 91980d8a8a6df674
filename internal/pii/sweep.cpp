// The sweep for further whole-word occurrences of texts already found.
#include <algorithm>
#include <set>
#include <utility>

#include "internal/base/unicode.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/text_key.h"

namespace ordavix::pii {

namespace {

struct Seed {
  std::string label;  // as given
  std::string text;   // trimmed, case kept
};

// Counts bytes, not characters: for a person "Ana" (3) is too short, while "Zoë" (4 in UTF-8)
// passes.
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
    // This also drops blank texts, so no needle is empty; the search loop relies on that to move
    // forward.
    if (trimmed.size() < minimumSeedBytes(e.Label)) continue;
    // The label is part of the key, so one text found under two labels gives two seeds, and the
    // earlier one claims the shared places.
    if (!seen.emplace(e.Label, textKey(trimmed)).second) continue;
    seeds.push_back({e.Label, std::string(trimmed)});
  }
  // Longer texts claim their places first: "Hans Muster" is taken before "Muster" can mark a part
  // of it. Equal lengths keep list order.
  std::stable_sort(seeds.begin(), seeds.end(),
                   [](const Seed& a, const Seed& b) { return a.text.size() > b.text.size(); });
  return seeds;
}

struct Span {
  int64_t start, end;
};

// Ranges are half-open, so [0, 4) and [4, 8) touch without overlapping.
bool overlapsAny(const std::vector<Span>& spans, int64_t start, int64_t end) {
  return std::any_of(spans.begin(), spans.end(),
                     [&](const Span& s) { return start < s.end && s.start < end; });
}

}  // namespace

// Hits come out seed by seed, longest text first, not by position in the text. Each takes its
// seed's label, the text's own spelling and a score of 0.
std::vector<Entity> SweepMissedOccurrences(std::string_view text, const std::vector<Entity>& entities) {
  if (entities.empty() || text.empty()) return {};
  std::vector<Seed> seeds = buildSeeds(entities);
  if (seeds.empty()) return {};

  std::vector<Span> occupied;
  for (const Entity& e : entities) {
    // An empty range would otherwise block any hit that spans its position.
    if (e.Start < e.End) occupied.push_back({e.Start, e.End});
  }
  // Same byte length as the text, so hits are offsets into the text itself.
  const std::string lowered = lowerPreservingLength(text);

  std::vector<Entity> found;
  for (const Seed& seed : seeds) {
    const std::string needle = lowerPreservingLength(seed.text);
    for (std::size_t at = lowered.find(needle); at != std::string::npos; at = lowered.find(needle, at)) {
      const std::size_t end = at + needle.size();
      const auto start64 = static_cast<int64_t>(at), end64 = static_cast<int64_t>(end);
      // The boundary tests read the original text, which works because the lowered copy has the
      // same offsets.
      const bool wholeWord = !wordCharBefore(text, at) && wordEndsAt(text, end);
      if (wholeWord && !overlapsAny(occupied, start64, end64)) {
        found.push_back(
            Entity{seed.label, std::string(text.substr(at, needle.size())), start64, end64, 0, "", "sweep"});
        // Accepted hits block later seeds just as the given entities do, so no two hits overlap.
        occupied.push_back({start64, end64});
      }
      at = end;  // hits of one seed never overlap, accepted or not
    }
  }
  return found;
}

// The given entities stay first and unchanged, with the hits appended behind them, so the result
// is not sorted by Start.
std::vector<Entity> augmentWithMissedOccurrences(std::string_view text, const std::vector<Entity>& entities) {
  std::vector<Entity> out = entities;
  std::vector<Entity> swept = SweepMissedOccurrences(text, entities);
  out.insert(out.end(), std::make_move_iterator(swept.begin()), std::make_move_iterator(swept.end()));
  return out;
}

}  // namespace ordavix::pii
