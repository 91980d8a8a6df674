#include "internal/pii/rules/entity_expansion.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "internal/base/unicode.h"
#include "internal/pii/rules/gazetteer_search.h"
#include "internal/pii/rules/normalise_word.h"
#include "internal/pii/rules/org_signal.h"
#include "internal/pii/rules/range_set.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/text_words.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {

// The characters normaliseWord trims, except the curly double quotes.
bool isExpandTrimChar(char32_t cp) { return cp != U'\u201C' && cp != U'\u201D' && isNormaliseTrimChar(cp); }

bool isExpandNoise(std::string_view word) {
  const RuleTables& t = ruleTables();
  const std::string w = lowerText(trimCharsIf(word, isExpandTrimChar));
  return w.size() <= 2 || inList(t.stopWords, w) || inList(t.elidedArticles, w) || inList(t.titleWords, w) ||
         inList(t.genericOrgWords, w) || inList(t.genericNouns, w);
}

namespace {

using Words = std::vector<std::string_view>;
using Keyed = std::pair<std::string, std::string>;  // (phrase, label)

struct KeyedHash {
  std::size_t operator()(const Keyed& k) const {
    return std::hash<std::string>{}(k.first) * 31u ^ std::hash<std::string>{}(k.second);
  }
};
using KeyedSet = std::unordered_set<Keyed, KeyedHash>;

std::string joinLower(const Words& words, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < from + count; ++i) {
    if (i > from) out.push_back(' ');
    out.append(words[i]);
  }
  return lowerText(out);
}

// The phrases to look for, collected from the name-like input entities.
struct Queues {
  std::vector<Keyed> seeds;       // whole names of two or more words
  std::vector<Keyed> subPhrases;  // shorter word runs and single words
  KeyedSet seenTexts;
  KeyedSet seenSeeds;
  std::unordered_set<std::string> queuedNames;  // text, label and low score of the names queued

  // A single word worth expanding on its own: its trimmed, lower-cased form,
  // or nothing when it is noise or a generic organisation word.
  static std::optional<std::string> expandableWord(std::string_view word) {
    std::string_view trimmed = trimCharsIf(word, isExpandTrimChar);
    std::string lower = lowerText(trimmed);
    if (isExpandNoise(trimmed) || inList(ruleTables().genericOrgWords, lower)) return std::nullopt;
    return lower;
  }

  void queueSub(std::string key, const std::string& label) {
    if (seenTexts.emplace(key, label).second) subPhrases.emplace_back(std::move(key), label);
  }

  void queueEntity(const Entity& e) {
    const std::string label = lowerText(e.Label);
    if (!contains(ruleTables().nameishLabels, label)) return;
    // The same name found again queues nothing new: split it only once.
    const bool lowScore = e.Score > 0 && e.Score < kExpansionLowScore;
    std::string key = e.Text;
    key.push_back('\0');
    key += label;
    key.push_back(lowScore ? '1' : '0');
    if (!queuedNames.insert(std::move(key)).second) return;
    // A low-scored name without an organisation signal is too unsure to be
    // expanded word by word (a score of 0 comes from an earlier expansion).
    const bool weak = lowScore && !entityHasOrgSignal(e.Text);
    const Words words = fieldWords(e.Text);
    // A text of more words than a name holds is none (the final filter drops
    // it), and its n(n-1)/2 word runs would each be searched through the text.
    if (words.empty() || words.size() > kMaxNameWords) return;
    const std::size_t n = words.size();

    if (n == 1) {
      if (weak) return;
      if (auto key = expandableWord(words[0]); key && seenSeeds.emplace(*key, label).second) {
        subPhrases.emplace_back(std::move(*key), label);
      }
      return;
    }

    std::string seed = joinLower(words, 0, n);
    if (seenSeeds.emplace(seed, label).second) seeds.emplace_back(std::move(seed), label);

    for (std::size_t k = n - 1; k >= 1; --k) {
      for (std::size_t s = 0; s + k <= n; ++s) {
        if (k >= 2) {
          bool allNoise = true;
          for (std::size_t i = s; i < s + k && allNoise; ++i) allNoise = isExpandNoise(words[i]);
          if (allNoise) continue;
          queueSub(joinLower(words, s, k), label);
        } else {
          if (weak || !expandableWord(words[s])) continue;
          queueSub(lowerText(words[s]), label);  // the word as written, punctuation included
        }
      }
    }
    // The trimmed forms of words that carry punctuation.
    if (!weak) {
      for (std::string_view word : words) {
        if (auto key = expandableWord(word)) queueSub(std::move(*key), label);
      }
    }
  }
};

}  // namespace

namespace {

// Labels as small numbers, so that spans and ranges are keyed cheaply.
class LabelIds {
 public:
  int of(const std::string& label) {
    auto [it, added] = ids_.try_emplace(label, static_cast<int>(ids_.size()));
    return it->second;
  }
  std::size_t size() const { return ids_.size(); }

 private:
  std::unordered_map<std::string, int> ids_;
};

struct SpanKey {
  int64_t start, end;
  int label;
  friend bool operator==(const SpanKey&, const SpanKey&) = default;
};

struct SpanKeyHash {
  std::size_t operator()(const SpanKey& k) const {
    std::size_t h = std::hash<int64_t>{}(k.start);
    h = h * 1000003u ^ std::hash<int64_t>{}(k.end);
    return h * 1000003u ^ static_cast<std::size_t>(k.label);
  }
};

}  // namespace

std::vector<Entity> ExpandEntities(const std::vector<Entity>& entities, std::string_view text) {
  if (entities.empty() || text.empty()) return entities;

  std::vector<Entity> result = entities;
  LabelIds labels;
  std::unordered_set<SpanKey, SpanKeyHash> existing;  // every span with its label, found or given
  std::vector<std::vector<RangeSet::Range>> inputRanges;
  Queues queues;
  const WordSet& nameish = ruleTables().nameishLabels;
  existing.reserve(entities.size() * 2);
  for (const Entity& e : entities) {
    const int id = labels.of(e.Label);
    existing.insert({e.Start, e.End, id});
    if (inputRanges.size() <= static_cast<std::size_t>(id)) inputRanges.resize(id + 1);
    inputRanges[id].push_back({e.Start, e.End});
    // Only name-like labels are ever looked up among the seen texts.
    if (contains(nameish, e.Label)) queues.seenTexts.emplace(lowerText(e.Text), e.Label);
  }
  for (const Entity& e : entities) queues.queueEntity(e);

  // Ranges by label id: the given entities, then the seeds' occurrences.
  std::vector<RangeSet> ranges;
  for (auto& spans : inputRanges) ranges.emplace_back(std::move(spans));
  auto rangesOf = [&](int id) -> RangeSet& {
    while (ranges.size() <= static_cast<std::size_t>(id)) ranges.emplace_back();
    return ranges[id];
  };

  // One pass over the text finds every queued phrase: seeds first, then the
  // sub-phrases, each with exactly the occurrences of its own forward search.
  std::vector<std::string> names;
  names.reserve(queues.seeds.size() + queues.subPhrases.size());
  for (const auto* queue : {&queues.seeds, &queues.subPhrases}) {
    for (const Keyed& q : *queue) names.push_back(lowerPreservingLength(q.first));
  }
  const GazetteerSearch search(std::move(names));
  const Occurrences occ = search.Find(lowerPreservingLength(text));

  std::vector<std::pair<int64_t, int64_t>> found;
  auto findPhrase = [&](std::size_t index, const std::string& label) {
    found.clear();
    const std::size_t length = search.name(index).size();
    if (length == 0) return;
    const int id = labels.of(label);
    const RangeSet& sameLabel = rangesOf(id);
    for (std::size_t start : occ.of(index)) {
      const auto b = static_cast<int64_t>(start);
      const auto e = static_cast<int64_t>(start + length);
      if (wordCharBefore(text, start) || wordCharAt(text, start + length)) continue;
      if (existing.contains({b, e, id})) continue;
      // Inside a longer occurrence of a name of the same label: that one covers it.
      if (sameLabel.anyContaining(b, e,
                                  [&](const RangeSet::Range& r) { return r.Start != b || r.End != e; })) {
        continue;
      }
      existing.insert({b, e, id});
      result.push_back(spanEntity(text, b, e, label, 0));
      found.emplace_back(b, e);
    }
  };

  std::size_t index = 0;
  for (const Keyed& seed : queues.seeds) {
    findPhrase(index++, seed.second);
    RangeSet& seedRanges = rangesOf(labels.of(seed.second));
    for (auto [b, e] : found) seedRanges.add(b, e);  // later seeds and sub-phrases see them
  }
  for (const Keyed& sub : queues.subPhrases) findPhrase(index++, sub.second);

  // The post-processing hands over a list sorted by start: then only the
  // additions need sorting, and a stable merge puts each after the entities
  // of equal start, as a stable sort of the whole list would.
  auto byStart = [](const Entity& a, const Entity& b) { return a.Start < b.Start; };
  const auto firstAdded = result.begin() + static_cast<std::ptrdiff_t>(entities.size());
  if (!std::is_sorted(result.begin(), firstAdded, byStart)) return sortEntitiesByStart(std::move(result));
  std::stable_sort(firstAdded, result.end(), byStart);
  std::inplace_merge(result.begin(), firstAdded, result.end(), byStart);
  return result;
}

}  // namespace ordavix::pii
