// Reference numbers, currency amounts, dates and the place of a dateline.
//
//   MergeResult r = DetectDates(text, entities);        // "date", 0.95
//   entities = sortEntitiesByStart(std::move(r.Merged));
//   std::vector<Entity> places = DetectCityBeforeDate(text, entities);  // "address", 0.85
//
// The three list detectors match each pattern of their table in table order
// over the whole text, take each span once per call and merge the
// candidates with replaceContainedEntities. Offsets are byte offsets into
// `text`. Pure functions over read-only tables; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"

namespace ordavix::pii {

// Case, file, court, patent, trade-mark, order and invoice numbers:
// "registration number", 0.9. After the order or invoice keyword only the
// number is taken.
MergeResult DetectReferenceNumbers(std::string_view text, const std::vector<Entity>& entities);
// Amounts with a currency code or symbol: "currency amount", 0.95.
MergeResult DetectCurrencyAmounts(std::string_view text, const std::vector<Entity>& entities);
// Dates in English, German, French and Italian wording, numeric and ISO
// dates, birth-year phrases: "date", 0.95.
MergeResult DetectDates(std::string_view text, const std::vector<Entity>& entities);
// The capitalised word before ", <day>" ("Lugano" in "Lugano, 3 marzo 2024")
// unless it is a stop word or generic noun or overlaps a given entity; only
// the new entities, in text order.
std::vector<Entity> DetectCityBeforeDate(std::string_view text, const std::vector<Entity>& entities);

}  // namespace ordavix::pii
