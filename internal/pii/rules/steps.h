// The rule steps of the post-processing order, the filter and expansion, as
// the post-processing calls them (the secondary model and its ensemble:
// ner2.h). Each family of rules declares its steps in its own header; this
// one gathers them.
//
// Offsets are byte offsets into `text`, the normalised text of the run.
// Every step is a pure function of its arguments and the read-only rule
// tables, and may run in several detections at once.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/ner2.h"
#include "internal/pii/rules/entity_expansion.h"
#include "internal/pii/rules/filter.h"
#include "internal/pii/rules/keyword_entities.h"
#include "internal/pii/rules/merge_result.h"
#include "internal/pii/rules/numbers.h"
#include "internal/pii/rules/organisations.h"
#include "internal/pii/rules/places.h"
#include "internal/pii/rules/protected_categories.h"
#include "internal/pii/rules/titled_persons.h"

namespace ordavix::pii {

// FilterFalsePositivesWithLang: filter.h. The organisation detectors: organisations.h.
// Keyword organisations: keyword_entities.h; titled persons: titled_persons.h;
// numbers: numbers.h; places and plates: places.h; religion, orientation and
// quoted names: protected_categories.h; expansion: entity_expansion.h.

// List steps: the merged list and the additions.
MergeResult DetectReferenceNumbers(std::string_view text, const std::vector<Entity>& entities);
MergeResult DetectCurrencyAmounts(std::string_view text, const std::vector<Entity>& entities);
MergeResult DetectDates(std::string_view text, const std::vector<Entity>& entities);
MergeResult DetectEmails(std::string_view text, const std::vector<Entity>& entities);
MergeResult DetectPINs(std::string_view text, const std::vector<Entity>& entities);
MergeResult DetectAddresses(std::string_view text, const std::vector<Entity>& entities);
MergeResult DetectURLs(std::string_view text, const std::vector<Entity>& entities);
MergeResult DetectIPs(std::string_view text, const std::vector<Entity>& entities);

// Same length and order as `entities`; "address" entities may be wider.
std::vector<Entity> ExpandAddressEntities(std::string_view text, const std::vector<Entity>& entities);

// Addition steps: only the new entities.
std::vector<Entity> DetectCityBeforeDate(std::string_view text, const std::vector<Entity>& entities);

}  // namespace ordavix::pii
