// Keyword organisations: capitalised phrases of two to six words that hold
// an organisation keyword ("Banca Popolare di Sondrio", "Stiftung
// Kinderhilfe") and single long capitalised words ending in one
// ("Kantonalbank"), found as weak "organization" entities (score 0.5) that
// the caller filters and merges with the model's findings; and
// addNonOverlapping, the merge by which they join a list.
//
//   MergeResult r = DetectKeywordEntities(text, {});    // r.Merged == r.Added here
//   MergeResult m = addNonOverlapping(current, candidates);
//
// Offsets are byte offsets into the text; phrase offsets are byte offsets
// into the phrase. Pure over the read-only rule tables; thread-safe.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"

namespace ordavix::pii {

// The given entities followed by the keyword organisations that overlap none
// of them (Merged), and those additions alone (Added).
MergeResult DetectKeywordEntities(std::string_view text, const std::vector<Entity>& entities);

// Adds the candidates, in order, that overlap neither an entity nor a
// candidate added before; a candidate inside a strictly longer candidate is
// dropped first. Never removes an entity; Merged = entities + Added.
MergeResult addNonOverlapping(const std::vector<Entity>& entities, const std::vector<Entity>& candidates);

// Where the phrase ends before its first phrase-boundary word (the offset
// of the blanks in front of it; 0 when the first word is one), or -1.
// Only spaces and tabs separate words here.
int64_t firstBoundaryWordOffset(std::string_view phrase);

// Some word is an organisation keyword, or ends with a longer keyword
// ("kantonalbank" through "bank").
bool phraseHasKeyword(std::string_view phrase);

// Fewer than two words carry weight: "Die Bank" (an article and a keyword).
bool allNonKeywordWordsAreNoise(std::string_view phrase);

// Exposed for tests.
namespace detail {

// Whether the lower-cased word ends with an organisation keyword of more
// than 3 bytes that is strictly shorter than the word.
bool endsWithOrgKeyword(std::string_view lowerWord);

}  // namespace detail
}  // namespace ordavix::pii
