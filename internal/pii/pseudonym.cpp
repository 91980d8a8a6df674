// BuildPseudonymMap: records per text key, variant groups of name-like texts,
// numbering per slug in document order.
#include "internal/pii/pseudonym.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "internal/base/unicode.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/text_key.h"

namespace ordavix::pii {

namespace {

namespace u = ordavix::unicode;

// Only texts with a name-like label form variant groups.
bool isNameishLabel(std::string_view lowerLabel) { return contains(ruleTables().nameishLabels, lowerLabel); }

// One record per distinct text key. The words come from the key, not the surface text, so variants
// are compared in key form. The index equals the record's position in the records vector, which is
// what lets chooseHead return it as a group number.
struct KeyRecord {
  std::string key;
  std::string label;  // lower-cased label of the first entity with the key
  int64_t earliestStart = 0;
  std::vector<std::string> words;
  std::size_t index = 0;  // first-appearance index
};

// Runs of white space yield no empty words, and an undecodable byte counts as part of a word
// rather than as a separator.
std::vector<std::string> splitAtWhiteSpace(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0, wordStart = 0;
  bool inWord = false;
  while (i < s.size()) {
    u::Decoded d = u::DecodeAt(s, i);
    bool space = d.valid && u::IsWhiteSpace(d.cp);
    if (space && inWord) words.emplace_back(s.substr(wordStart, i - wordStart));
    if (!space && !inWord) wordStart = i;
    inWord = !space;
    i += d.len;
  }
  if (inWord) words.emplace_back(s.substr(wordStart));
  return words;
}

// Repeated words count once here, so the caller's word-count check is what makes the superset
// strict.
bool holdsEveryWord(const std::vector<std::string>& candidate, const std::vector<std::string>& words) {
  std::set<std::string_view> have(candidate.begin(), candidate.end());
  return std::all_of(words.begin(), words.end(), [&](const std::string& w) { return have.count(w) > 0; });
}

// The key with the most words among the same-label keys whose words are a
// strict superset of r's; r itself when there is none or r is not name-like.
std::size_t chooseHead(const std::vector<KeyRecord>& records, const KeyRecord& r) {
  if (!isNameishLabel(r.label)) return r.index;
  const KeyRecord* best = nullptr;
  for (const KeyRecord& c : records) {
    // Requiring more words rules out mutual heads. Since containment is transitive and the largest
    // superset wins, a chosen head has no larger superset itself, so it always stays in its own
    // group.
    if (c.index == r.index || c.label != r.label || c.words.size() <= r.words.size()) continue;
    if (!holdsEveryWord(c.words, r.words)) continue;
    // With equal word counts the earlier start wins: "smith" joins "mary smith" at 10 rather than
    // "john smith" at 40. A full tie keeps the record seen first.
    if (!best || c.words.size() > best->words.size() ||
        (c.words.size() == best->words.size() && c.earliestStart < best->earliestStart)) {
      best = &c;
    }
  }
  return best ? best->index : r.index;
}

std::size_t firstPosition(const std::vector<std::string>& words, const std::string& word) {
  auto it = std::find(words.begin(), words.end(), word);
  return static_cast<std::size_t>(it - words.begin());
}

}  // namespace

std::string letterID(int64_t n) {
  std::string out;
  // Subtracting 1 after each division makes the numbering bijective: 27 gives "B", then 27 / 26 -
  // 1 = 0 gives "A", then -1 stops, and the reversal yields "AB".
  while (n >= 0) {
    out.push_back(static_cast<char>('A' + n % 26));
    n = n / 26 - 1;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string formatMarker(std::string_view slug, int64_t number, std::string_view variant) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(number));
  std::string m = "[[PII_";
  m.append(slug).append("_").append(digits);
  if (!variant.empty()) m.append("_").append(variant);
  m.append("]]");
  return m;
}

PseudonymMap BuildPseudonymMap(const std::vector<Entity>& entities) {
  PseudonymMap out;
  std::vector<KeyRecord> records;
  std::unordered_map<std::string, std::size_t> byKey;
  for (const Entity& e : entities) {
    std::string_view trimmed = u::TrimWhiteSpace(e.Text);
    if (trimmed.empty()) continue;
    std::string key = textKey(trimmed);
    if (auto it = byKey.find(key); it != byKey.end()) {
      KeyRecord& r = records[it->second];
      // The list need not be sorted by position, so a repeat can lower the start, while label and
      // surface stay those of the first entity.
      r.earliestStart = std::min(r.earliestStart, e.Start);
      continue;
    }
    KeyRecord r{key, u::LowerSimple(e.Label), e.Start, splitAtWhiteSpace(key), records.size()};
    byKey.emplace(key, r.index);
    out.Surfaces.emplace(key, std::string(trimmed));
    records.push_back(std::move(r));
  }

  // Members per head, each group in first-appearance order.
  std::vector<std::vector<std::size_t>> members(records.size());
  // Runs only once all records exist, because a fuller form may appear after its variants.
  for (const KeyRecord& r : records) members[chooseHead(records, r)].push_back(r.index);

  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!members[i].empty()) heads.push_back(i);
  }
  // A group is placed by its head's own earliest start, not by that of a variant; equal starts
  // keep first-appearance order.
  std::stable_sort(heads.begin(), heads.end(), [&](std::size_t a, std::size_t b) {
    return records[a].earliestStart < records[b].earliestStart;
  });

  std::unordered_map<std::string, int64_t> counters;
  for (std::size_t h : heads) {
    const KeyRecord& head = records[h];
    std::string slug = LabelToSlug(head.label);
    // Counting per slug rather than per label keeps markers distinct when two labels share a slug.
    // Numbers start at 1.
    int64_t number = ++counters[slug];
    if (members[h].size() == 1) {
      out.Markers[head.key] = formatMarker(slug, number);
      continue;
    }
    out.Markers[head.key] = formatMarker(slug, number, "A");
    std::vector<std::size_t> variants;
    for (std::size_t m : members[h]) {
      if (m != h) variants.push_back(m);
    }
    // For the head "john smith", "john" ranks at 0 and "smith" at 1, so they become "_B" and "_C".
    // The index as last field leaves no ties, which makes the unstable sort deterministic.
    auto rank = [&](std::size_t m) {
      const KeyRecord& r = records[m];
      std::size_t pos = r.words.empty() ? 0 : firstPosition(head.words, r.words.front());
      return std::tuple(pos, r.earliestStart, r.index);
    };
    std::sort(variants.begin(), variants.end(),
              [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    // The offset of 1 skips "A", which the head already holds.
    for (std::size_t i = 0; i < variants.size(); ++i) {
      out.Markers[records[variants[i]].key] =
          formatMarker(slug, number, letterID(static_cast<int64_t>(i) + 1));
    }
  }
  return out;
}

}  // namespace ordavix::pii
