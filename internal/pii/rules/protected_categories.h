// Protected categories and quoted names: words that reveal a person's
// religion ("religion") or sexual orientation and gender identity ("sexual
// orientation"), wherever they stand as whole words in any letter case; and
// short capitalised texts in quotation marks or guillemets, taken as
// organisation names (source "quoted").
//
//   std::vector<Entity> added = DetectReligions(text, entities);   // only the new entities
//
// Each detector reads the entities found so far and returns only its
// additions; the caller appends them and re-sorts by Start. Offsets are byte
// offsets into text. Pure over the read-only rule tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/gazetteer_search.h"

namespace ordavix::pii {

std::vector<Entity> DetectReligions(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectSexualOrientation(std::string_view text, const std::vector<Entity>& entities);

// The word-bounded occurrences of the terms (lower-case, searched in the
// gazetteer's order) outside every person, organisation, company, location
// and address entity, each span once, labelled label with score 0.85. Found
// terms do not block one another, so a term inside a longer one is found too.
std::vector<Entity> detectProtectedCategoryTerms(std::string_view text, const std::vector<Entity>& entities,
                                                 const GazetteerSearch& terms, std::string_view label);

// Quoted texts that look like names and overlap no entity found so far.
std::vector<Entity> DetectQuotedNames(std::string_view text, const std::vector<Entity>& entities);

// 3 to 80 bytes once trimmed, not a quote stop word, a letter first, 1 to 5
// words each capitalised, numeric or a connector (and, von, de, ...), at
// least one capitalised.
bool looksLikeIdentifier(std::string_view quoted);

}  // namespace ordavix::pii
