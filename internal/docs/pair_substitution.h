// Pair substitution: replaces entity texts by their replacements in parts that
// have no entity offsets (headers, footers, notes, comments, field
// instructions), working on the raw bytes of the text elements.
//
// Every distinct entity text becomes a pair (original, replacement); each
// occurrence of an original, ASCII letters matched in either case, is
// replaced. A word processor splits text into runs wherever formatting
// changes, so the search runs over the joined text of all text elements and
// writes each replacement into the element where the occurrence starts; its
// remaining bytes are removed from the following elements.
//
//   auto out = rewriteAncillaryXML(footerXml, entities, replacement, PairMatching::WholeWords);
//
// Redaction matches whole words only, so that the pair "Ann" leaves "Annual"
// and field codes alone; restoring markers matches anywhere (a marker may be
// glued to the text a translation put around it).
//
// Pure functions apart from the replacement function, which buildAncillaryPairs
// calls once per pair candidate, in list order, on the calling thread. Offsets
// are byte offsets. Errors are the scanner's (text_runs.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/docs/replacement.h"
#include "internal/docs/text_runs.h"
#include "internal/pii/entity.h"
#include "internal/pii/rules/gazetteer_search.h"

namespace ordavix::docs {

struct ancillaryPair {
  std::string lower;  // dedupe key: the trimmed original, lower-cased
  std::string orig;   // the entity's Text without surrounding white space
  std::string repl;
  friend bool operator==(const ancillaryPair&, const ancillaryPair&) = default;
};

enum class PairMatching {
  Anywhere,    // an original matches inside longer words too
  WholeWords,  // no word character (letter, digit, "_") right before or after an occurrence,
               // at an edge where the original itself has one; a possessive "s" may
               // follow ("Anna Meiers Akte") and stays after the replacement
};

// Where an original may be accepted, by the matching's boundary rule: only an
// edge of the original that is itself a word character needs a boundary, so
// "Ann" stays out of "Annual" while "+41 79" still matches in "Tel+41 79".
struct Boundaries {
  Boundaries(std::string_view orig, PairMatching matching)
      : Boundaries(pii::wordCharAt(orig, 0), pii::wordCharBefore(orig, orig.size()), matching) {}
  // From whether the original starts and ends with a word character.
  Boundaries(bool origStartsWord, bool origEndsWord, PairMatching matching)
      : startsWord(matching == PairMatching::WholeWords && origStartsWord),
        endsWord(matching == PairMatching::WholeWords && origEndsWord) {}
  bool accept(std::string_view subject, std::size_t at, std::size_t end) const {
    return !(startsWord && pii::wordCharBefore(subject, at)) && !(endsWord && !pii::wordEndsAt(subject, end));
  }
  bool startsWord, endsWord;
};

// The originals of a list of pairs searched together: one pass over a
// subject finds every occurrence of every original (ASCII letters folded).
// Built once for many subjects; keeps its own copy of the pairs.
class PairFinder {
 public:
  explicit PairFinder(std::vector<ancillaryPair> pairs);
  const std::vector<ancillaryPair>& pairs() const { return pairs_; }
  // Every occurrence of each pair's folded original in the folded subject,
  // overlapping ones included, by pair.
  pii::Occurrences occurrences(std::string_view foldedSubject) const;
  // Where pair n's original may be accepted under `matching`.
  Boundaries boundaries(std::size_t n, PairMatching matching) const {
    return Boundaries(wordEdges_[n].first, wordEdges_[n].second, matching);
  }

 private:
  std::vector<ancillaryPair> pairs_;
  std::vector<std::pair<bool, bool>> wordEdges_;  // per pair: starts, ends with a word character
  pii::GazetteerSearch search_;
};
// The entities that pairs are made of, in list order, each with its text key
// (the trimmed text, lower-cased). A rewrite builds it once and makes the
// pairs of every part from it; each distinct entity text is trimmed and
// lower-cased once. The entities must outlive it.
class PairSource {
 public:
  static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
  // The entities of `first`, then those of `then`.
  explicit PairSource(std::span<const pii::Entity> first, std::span<const pii::Entity> then = {});
  std::size_t size() const { return entities_.size(); }
  const pii::Entity& entity(std::size_t i) const { return *entities_[i]; }
  // The index of entity i's key in keys(), or kNoKey when its text is blank.
  std::size_t keyOf(std::size_t i) const { return keyOf_[i]; }
  // The distinct keys, in the order of their first entity.
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  std::vector<const pii::Entity*> entities_;
  std::vector<std::size_t> keyOf_;
  std::vector<std::string> keys_;
};

// One pair per distinct trimmed text (first entity wins) whose replacement
// differs from it; longest original first, equal lengths in list order.
std::vector<ancillaryPair> buildAncillaryPairs(const PairSource& source, const ReplacementFunc& replacement);
std::vector<ancillaryPair> buildAncillaryPairs(const std::vector<pii::Entity>& entities,
                                               const ReplacementFunc& replacement);

// Substitution over the joined text of the ranges (decoded contents at their
// logical offsets, gaps filled with LF). Throws
// "ancillary text ranges out of order at byte <index>" for ranges out of order.
std::string substituteAcrossRanges(std::string_view part, const std::vector<textRange>& ranges,
                                   const std::vector<ancillaryPair>& pairs,
                                   PairMatching matching = PairMatching::Anywhere);
std::string substituteAcrossRanges(std::string_view part, const std::vector<textRange>& ranges,
                                   const PairFinder& finder, PairMatching matching);

// Copies the part with each range's decoded content passed through edit,
// which also sees the markup between the previous range and this one; a
// changed content is written whole, escaped, an unchanged one as it was.
using RangeEdit = std::function<std::string(const std::string& decoded, std::string_view markupBefore)>;
std::string editRangeContents(std::string_view part, const std::vector<textRange>& ranges,
                              const RangeEdit& edit);

// Substitution inside each range's content alone; a changed content is
// written whole, escaped.
std::string substituteInRanges(std::string_view part, const std::vector<textRange>& ranges,
                               const std::vector<ancillaryPair>& pairs,
                               PairMatching matching = PairMatching::Anywhere);

// Substitution in one decoded text.
std::string replaceInDecoded(std::string_view text, const std::vector<ancillaryPair>& pairs,
                             PairMatching matching = PairMatching::Anywhere);
std::string replaceInDecoded(std::string_view text, const PairFinder& finder, PairMatching matching);

// Substitution inside field instructions ("instrText" ranges): as
// substituteInRanges, but the field's keyword (PAGE, HYPERLINK, MERGEFIELD,
// ...) is never replaced: the first word of the first non-blank instruction
// piece after each field's begin mark is kept.
std::string substituteInInstructions(std::string_view part, const std::vector<textRange>& ranges,
                                     const std::vector<ancillaryPair>& pairs,
                                     PairMatching matching = PairMatching::Anywhere);
// One decoded instruction; with keepKeyword its first word stays as it is.
std::string replaceInInstruction(std::string_view instruction, const std::vector<ancillaryPair>& pairs,
                                 PairMatching matching, bool keepKeyword);
std::string replaceInInstruction(std::string_view instruction, const PairFinder& finder,
                                 PairMatching matching, bool keepKeyword);

// The whole substitution for one part: across its text elements, then inside
// each "delText" element, then in the arguments of each field instruction
// (where the originals also match in their variant spellings, as in targets).
std::string rewriteAncillaryXML(std::string_view part, const std::vector<pii::Entity>& entities,
                                const ReplacementFunc& replacement,
                                PairMatching matching = PairMatching::Anywhere);
std::string rewriteAncillaryXML(std::string_view part, const PairSource& source,
                                const ReplacementFunc& replacement, PairMatching matching);

// Other spellings of an original as link targets and names carry it: its
// words joined by "-", "_", "+", "%20" or nothing ("Anna_Meier" for "Anna
// Meier"); an identifier of digits and letters without its separators
// ("CH9300762011623852957"); and its percent-encoded form. Never the
// original itself; may be empty.
std::vector<std::string> spellingVariants(std::string_view orig);
// The pairs followed by one pair per spelling variant of each original, with
// the same replacement (percent-encoded when encodeReplacement is set, for
// link targets); longest original first.
std::vector<ancillaryPair> withVariants(const std::vector<ancillaryPair>& pairs, bool encodeReplacement);
// Every byte outside A-Z, a-z, 0-9 and "-._~" as "%XX".
std::string percentEncode(std::string_view text);

// Whether the original occurs in the subject by the matching's rules (claims
// of other pairs aside); foldedSubject is asciiLower(subject).
bool containsOriginal(std::string_view subject, std::string_view foldedSubject, std::string_view orig,
                      PairMatching matching);
// The joined text of the ranges, as substituteAcrossRanges searches it.
std::string joinedRangeText(std::string_view part, const std::vector<textRange>& ranges);

// "A".."Z" to "a".."z"; every other byte kept.
std::string asciiLower(std::string_view s);
int64_t clampToRange(int64_t value, int64_t low, int64_t high);

}  // namespace ordavix::docs
