// Numbers and rounding: when the user has numbers rounded, every plain
// number of 100 or more that overlaps no other finding becomes an "amount"
// whose Original holds a rounded replacement (the nearest hundred, written
// with apostrophes where the number was: 1'234'567 -> 1'234'600), distinct
// within one text where that can be managed.
//
//   std::vector<Entity> amounts = DetectNumbers(text, entities);   // only the new entities
//   formatRounded("1'234'567", 1234600);                           // "1'234'600"
//
// Offsets are byte offsets into text. A number too large for a 64-bit
// rounded value (about 9.2e18 and beyond) is still marked, with an empty
// Original, so that it is redacted rather than rounded. Pure; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::pii {

std::vector<Entity> DetectNumbers(std::string_view text, const std::vector<Entity>& entities);

// x to its two leading digits at most, keeping at least one: the nearest
// multiple of 100 for every x >= 100, of 10 from 10 to 99, of 1 below.
double roundToSignificant(double x);
// The rounding unit of roundToSignificant, at least 1 (1 for x = 0).
int64_t roundingStep(double x);
// The decimal digits of rounded, with an apostrophe before every third digit
// from the right when the number as written used digit-group apostrophes.
std::string formatRounded(std::string_view written, int64_t rounded);

}  // namespace ordavix::pii
