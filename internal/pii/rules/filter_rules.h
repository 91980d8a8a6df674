// The cutting and dropping rules of the false-positive filter: name-like
// labels, cuts at phrase-boundary words, at punctuation and after a leading
// role noun, pronoun phrases, and the citation tests for amounts and
// citation words.
//
//   Entity e = trimAtPhraseBoundary("de", person);   // "Hans Muster durch ..." -> "Hans Muster"
//   if (isStandaloneCitationPrefix(text, e)) ...      // "art." followed by "12"
//
// An entity argument is a copy; offsets are byte offsets into the analysed
// text and Text stays equal to the bytes Start..End. Pure functions over the
// read-only rule tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

// The label, lower-cased, holds "person", "organ" or "compan".
bool labelIsNameish(std::string_view label);

// Cuts a name-like entity before its first phrase-boundary word of lang
// ("en", "de", "fr", "it"; the union list for any other code).
Entity trimAtPhraseBoundary(std::string_view lang, Entity e);
// Cuts a name-like entity at ", " before a lower-case word or at ". " after a non-letter.
Entity trimAtPunctBoundary(Entity e);
// Drops a leading (article and) role noun when a capitalised name follows.
Entity stripLeadingRoleNoun(Entity e);
bool firstWordIsRoleNoun(std::string_view phrase);

bool isAllPronouns(std::string_view phrase);
bool hasColonFollowedByPronoun(std::string_view phrase);

// A citation, currency or unit marker within 60 bytes of the amount.
bool isLegalCitationNumber(std::string_view text, const Entity& e);
// Another money or organisation entity overlaps the amount.
bool isAmountOverlappingOtherEntity(const std::vector<Entity>& entities, const Entity& e);

// The same answer as isAmountOverlappingOtherEntity for one list, with the
// money and organisation spans sorted once (logarithmic per question).
class AmountOverlapIndex {
 public:
  explicit AmountOverlapIndex(const std::vector<Entity>& entities);
  bool overlaps(const Entity& e) const;

 private:
  std::vector<int64_t> starts_;   // ascending
  std::vector<int64_t> maxEnds_;  // maxEnds_[i]: the largest End among the first i + 1
};
// The entity is only a citation word followed by an Arabic or Roman number.
bool isStandaloneCitationPrefix(std::string_view text, const Entity& e);

}  // namespace ordavix::pii
