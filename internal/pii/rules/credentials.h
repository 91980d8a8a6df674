// DetectPINs: secrets and identification numbers that follow a keyword or
// have a fixed shape — PINs and codes, passwords, tokens and keys, user and
// employee identifiers, document and insurance numbers, card numbers and
// IBANs, Swiss social-security and company numbers, crypto and hardware
// addresses, phone numbers, IMEI and VIN numbers and coordinates.
//
//   MergeResult r = DetectPINs(text, entities);
//   entities = sortEntitiesByStart(std::move(r.Merged));
//
// Seven pattern groups run in a fixed order (credentials, secrets, phones,
// IMEI, VIN, coordinates, keyword coordinates), each pattern in table order;
// a span is taken once per call, so it keeps the label of the first group
// that found it. Every finding scores 0.95. Offsets are byte offsets into
// `text`. Pure over read-only tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"

namespace ordavix::pii {

MergeResult DetectPINs(std::string_view text, const std::vector<Entity>& entities);

}  // namespace ordavix::pii
