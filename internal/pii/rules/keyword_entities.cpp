/*
 * Gathers organisation candidates in two passes over the text, multi-word phrases first and then
 * single words, and merges them in one step with the entities passed in. Each pass starts from the
 * matches of a table pattern and filters them through the word lists. Overlaps are left to the
 * merge, so neither pass needs to know what the other found. Besides the rule tables, the calls
 * share one lookup of keyword endings, built on first use.
 */
#include "internal/pii/rules/keyword_entities.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "internal/base/unicode.h"
#include "internal/pii/rules/entity_expansion.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/span_index.h"
#include "internal/pii/rules/text_scan.h"
#include "internal/pii/rules/word_lookup.h"
#include "internal/pii/rules/word_tests.h"
#include "internal/pii/tunables.h"

namespace ordavix::pii {
namespace {

// The keyword endings as a set, with their distinct lengths longest first,
// so that an ending test costs one lookup per length instead of one
// comparison per keyword.
struct KeywordEndings {
  // Views into the strings of the rule tables, not copies, so those strings must stay in place for
  // as long as this set is used.
  std::unordered_set<std::string_view> endings;
  std::vector<std::size_t> lengths;

  KeywordEndings() {
    for (const std::string& k : ruleTables().orgKeywordSuffixes) {
      endings.insert(k);
      if (std::find(lengths.begin(), lengths.end(), k.size()) == lengths.end()) lengths.push_back(k.size());
    }
    std::sort(lengths.rbegin(), lengths.rend());
  }
};

const KeywordEndings& keywordEndings() {
  // Built by the first call and reused afterwards; the language guarantees a single initialisation
  // even when threads race to it.
  static const KeywordEndings endings;
  return endings;
}

Entity organisation(std::string_view text, int64_t start, int64_t end) {
  return spanEntity(text, start, end, "organization", rule_score::kKeywordOrganisation);
}

}  // namespace

bool detail::endsWithOrgKeyword(std::string_view lowerWord) {
  const KeywordEndings& k = keywordEndings();
  for (std::size_t length : k.lengths) {
    // The strict comparison leaves out the bare keyword and keeps the subtraction from wrapping.
    // For "kantonalbank" (12 bytes) and a length of 4, the bytes from offset 8 on, "bank", are
    // looked up.
    if (length < lowerWord.size() && k.endings.contains(lowerWord.substr(lowerWord.size() - length)))
      return true;
  }
  return false;
}

int64_t firstBoundaryWordOffset(std::string_view phrase) {
  const WordList& boundaries = ruleTables().phraseBoundaryWords;
  auto blank = [&](std::size_t i) { return phrase[i] == ' ' || phrase[i] == '\t'; };
  std::size_t i = 0;
  while (i < phrase.size()) {
    const std::size_t blanks = i;  // where the blanks in front of this word begin
    while (i < phrase.size() && blank(i)) ++i;
    if (i == phrase.size()) break;
    const std::size_t start = i;
    while (i < phrase.size() && !blank(i)) ++i;
    if (inList(boundaries, lowerText(phrase.substr(start, i - start)))) {
      // Pointing at the blanks means the cut phrase needs no trailing trim: if "per" is a boundary
      // word, "Alpha Bank  per" gives 10, not 12.
      return static_cast<int64_t>(blanks);
    }
  }
  return -1;
}

bool phraseHasKeyword(std::string_view phrase) {
  const WordList& keywords = ruleTables().orgKeywords;
  for (std::string_view word : fieldWords(phrase)) {
    std::string lower = lowerText(word);
    if (inList(keywords, lower) || detail::endsWithOrgKeyword(lower)) return true;
  }
  return false;
}

bool allNonKeywordWordsAreNoise(std::string_view phrase) {
  const RuleTables& t = ruleTables();
  int weighty = 0;
  for (std::string_view word : fieldWords(phrase)) {
    std::string lw = lowerText(word);
    // Tested before the noise lists, so a keyword that also stands in one of them still counts.
    if (inList(t.orgKeywords, lw) || inList(t.genericOrgWords, lw)) {
      ++weighty;
    } else if (!isExpandNoise(word) && !inList(t.stopWords, lw) && !inList(t.genericNouns, lw) &&
               !inList(t.pronounWords, lw) && !inList(t.articleWords, lw)) {
      ++weighty;
    }
    if (weighty >= 2) return false;
  }
  return true;
}

MergeResult addNonOverlapping(const std::vector<Entity>& entities, const std::vector<Entity>& candidates) {
  if (candidates.empty()) return {entities, {}};
  const SpanIndex occupied(entities);
  DisjointSpans added;  // the candidates taken never overlap one another
  MergeResult r{entities, {}};
  // Dropping nested candidates first keeps a short one that comes early from blocking the longer
  // one around it.
  for (const Entity& c : outermostCandidates(candidates)) {
    // Of two candidates that overlap in part, the first in line wins: once [0,10) is taken, [5,15)
    // is skipped.
    if (occupied.anyOverlapping(c.Start, c.End) || added.overlapsAny(c.Start, c.End)) continue;
    added.add(c.Start, c.End);
    r.Added.push_back(c);
  }
  // Additions go at the end, so Merged need not be in text order.
  r.Merged.insert(r.Merged.end(), r.Added.begin(), r.Added.end());
  return r;
}

MergeResult DetectKeywordEntities(std::string_view text, const std::vector<Entity>& entities) {
  const RuleTables& t = ruleTables();
  std::vector<Entity> candidates;

  // Group 1 of the phrase pattern is its whole match.
  for (const Span g : t.keywordPhrasePattern.FindAllSpans(text)) {
    int64_t end = g.End;
    std::string_view phrase = text.substr(g.Start, g.End - g.Start);
    // A cut of 0 leaves an empty phrase, which the next condition rejects before any word test
    // runs.
    if (int64_t cut = firstBoundaryWordOffset(phrase); cut >= 0) {
      end = g.Start + cut;
      phrase = phrase.substr(0, cut);
    }
    if (phrase.empty() || !phraseHasKeyword(phrase) || isLikelyGenericRolePhrase(phrase) ||
        allNonKeywordWordsAreNoise(phrase) || isAllLowercase(phrase)) {
      continue;
    }
    candidates.push_back(organisation(text, g.Start, end));
  }

  for (const Span m : t.keywordWordPattern.FindAllSpans(text)) {
    std::string lower = lowerText(text.substr(m.Start, m.End - m.Start));
    if (!detail::endsWithOrgKeyword(lower) || inList(t.genericNouns, lower) || inList(t.stopWords, lower)) {
      continue;
    }
    // A word inside a collected phrase is pushed as well. The merge drops it in favour of the
    // longer phrase, while a word from a rejected phrase can still stand alone.
    candidates.push_back(organisation(text, m.Start, m.End));
  }

  return addNonOverlapping(entities, candidates);
}

}  // namespace ordavix::pii
