#include "internal/pii/rules/entity_expansion.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "internal/base/unicode.h"
#include "internal/pii/rules/gazetteer_search.h"
#include "internal/pii/rules/org_signal.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/range_set.h"
#include "internal/pii/rules/text_words.h"
#include "internal/pii/rules/word_tests.h"

namespace ordavix::pii {

bool isExpandTrimChar(char32_t cp) {
  switch (cp) {
    case U'.': case U',': case U';': case U':': case U'!': case U'?': case U'"': case U'\'':
    case U'(': case U')': case U'[': case U']': case U'{': case U'}':
    case U'\u2013': case U'\u2014': case U'-': case U'/': case U'\\':
    case U'\u2018': case U'\u2019':
      return true;
    default:
      return false;
  }
}

bool isExpandNoise(std::string_view word) {
  const RuleTables& t = ruleTables();
  const std::string w = unicode::LowerSimple(trimCharsIf(word, isExpandTrimChar));
  return w.size() <= 2 || inSortedList(t.stopWords, w) || inSortedList(t.elidedArticles, w) ||
         inSortedList(t.titleWords, w) || inSortedList(t.genericOrgWords, w) || inSortedList(t.genericNouns, w);
}

namespace {

using Words = std::vector<std::string_view>;
using Keyed = std::pair<std::string, std::string>;  // (phrase, label)

std::string joinLower(const Words& words, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < from + count; ++i) {
    if (i > from) out.push_back(' ');
    out.append(words[i]);
  }
  return unicode::LowerSimple(out);
}

// The phrases to look for, collected from the name-like input entities.
struct Queues {
  std::vector<Keyed> seeds;       // whole names of two or more words
  std::vector<Keyed> subPhrases;  // shorter word runs and single words
  std::set<Keyed> seenTexts;
  std::set<Keyed> seenSeeds;

  // A single word worth expanding on its own: its trimmed, lower-cased form,
  // or nothing when it is noise or a generic organisation word.
  static std::optional<std::string> expandableWord(std::string_view word) {
    std::string_view trimmed = trimCharsIf(word, isExpandTrimChar);
    std::string lower = unicode::LowerSimple(trimmed);
    if (isExpandNoise(trimmed) || inSortedList(ruleTables().genericOrgWords, lower)) return std::nullopt;
    return lower;
  }

  void queueSub(std::string key, const std::string& label) {
    if (seenTexts.emplace(key, label).second) subPhrases.emplace_back(std::move(key), label);
  }

  void queueEntity(const Entity& e) {
    const std::string label = unicode::LowerSimple(e.Label);
    if (!contains(ruleTables().nameishLabels, label)) return;
    const Words words = fieldWords(e.Text);
    if (words.empty()) return;
    // A low-scored name without an organisation signal is too unsure to be
    // expanded word by word (a score of 0 comes from an earlier expansion).
    const bool weak = e.Score > 0 && e.Score < 0.6 && !entityHasOrgSignal(e.Text);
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
          queueSub(unicode::LowerSimple(words[s]), label);  // the word as written, punctuation included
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

std::vector<Entity> ExpandEntities(const std::vector<Entity>& entities, std::string_view text) {
  if (entities.empty() || text.empty()) return entities;

  std::vector<Entity> result = entities;
  std::set<std::tuple<int64_t, int64_t, std::string>> existing;
  std::map<std::string, RangeSet, std::less<>> ranges;  // by label
  Queues queues;
  for (const Entity& e : entities) {
    existing.emplace(e.Start, e.End, e.Label);
    ranges[e.Label].add(e.Start, e.End);
    queues.seenTexts.emplace(unicode::LowerSimple(e.Text), e.Label);
  }
  for (auto& [label, index] : ranges) index.seal();
  for (const Entity& e : entities) queues.queueEntity(e);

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
    RangeSet& sameLabel = ranges[label];
    for (std::size_t start : occ.of(index)) {
      const auto b = static_cast<int64_t>(start);
      const auto e = static_cast<int64_t>(start + length);
      if (wordCharBefore(text, start) || wordCharAt(text, start + length)) continue;
      if (existing.contains({b, e, label})) continue;
      // Inside a longer occurrence of a name of the same label: that one covers it.
      if (sameLabel.anyContaining(b, e, [&](const RangeSet::Range& r) { return r.Start != b || r.End != e; })) {
        continue;
      }
      existing.emplace(b, e, label);
      result.push_back(spanEntity(text, b, e, label, 0));
      found.emplace_back(b, e);
    }
  };

  std::size_t index = 0;
  for (const Keyed& seed : queues.seeds) {
    findPhrase(index++, seed.second);
    for (auto [b, e] : found) ranges[seed.second].add(b, e);  // later seeds and sub-phrases see them
  }
  for (const Keyed& sub : queues.subPhrases) findPhrase(index++, sub.second);

  return sortEntitiesByStart(std::move(result));
}

}  // namespace ordavix::pii
