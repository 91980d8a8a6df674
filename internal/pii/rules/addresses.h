// Street addresses: the address detector and the growth of address entities
// over neighbouring comma-separated address parts.
//
//   MergeResult r = DetectAddresses(text, entities);           // "address", 0.85
//   entities = sortEntitiesByStart(ExpandAddressEntities(text, r.Merged));
//   isAddressLikePart("6900 Lugano");                         // true
//
// DetectAddresses matches its six patterns in table order, takes each span
// once, keeps the outermost candidates and adds a candidate unless it
// overlaps a date, e-mail, credential, registration number or pin (after
// being cut at the comma before one that lies inside it), an address added
// before, or another entity that it does not cover; the unprotected
// entities an added address covers are removed, nothing else is.
// ExpandAddressEntities looks at most 200 bytes to either side of each
// "address" entity. Offsets are byte offsets into `text`. Pure over
// read-only tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"

namespace ordavix::pii {

MergeResult DetectAddresses(std::string_view text, const std::vector<Entity>& entities);

// Same length and order as `entities`; only "address" entities (label
// compared lower-cased) may change, and only in Start, End and Text.
std::vector<Entity> ExpandAddressEntities(std::string_view text, const std::vector<Entity>& entities);

// Whether a piece of at most 60 bytes looks like part of an address: it
// begins with a digit or holds a postcode, is a country name, or holds a
// street word.
bool isAddressLikePart(std::string_view piece);

}  // namespace ordavix::pii
