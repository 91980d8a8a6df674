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
#include <string>
#include <string_view>
#include <vector>

#include "internal/docs/replacement.h"
#include "internal/docs/text_runs.h"
#include "internal/pii/entity.h"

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

// One pair per distinct trimmed text (first entity wins) whose replacement
// differs from it; longest original first, equal lengths in list order.
std::vector<ancillaryPair> buildAncillaryPairs(const std::vector<pii::Entity>& entities,
                                               const ReplacementFunc& replacement);

// Substitution over the joined text of the ranges (decoded contents at their
// logical offsets, gaps filled with LF). Throws
// "ancillary text ranges out of order at byte %d" for ranges out of order.
std::string substituteAcrossRanges(std::string_view part, const std::vector<textRange>& ranges,
                                   const std::vector<ancillaryPair>& pairs,
                                   PairMatching matching = PairMatching::Anywhere);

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

// The whole substitution for one part: across its text elements, then inside
// each "delText" element, then in the arguments of each field instruction
// (where the originals also match in their variant spellings, as in targets).
std::string rewriteAncillaryXML(std::string_view part, const std::vector<pii::Entity>& entities,
                                const ReplacementFunc& replacement,
                                PairMatching matching = PairMatching::Anywhere);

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
