// The rule steps of the post-processing order, the filter, expansion and the
// secondary model, as the post-processing calls them.
//
// Until a step's own module lands, its definition in pending_steps.cpp
// returns its input unchanged (a list step returns the list as Merged with
// nothing Added; an addition step returns no new entities). A module that
// implements a step deletes that stub from pending_steps.cpp and keeps the
// signature declared here (or moves the declaration to its own header and
// includes that header here).
//
// Offsets are byte offsets into `text`, the normalised text of the run.
// Every step is a pure function of its arguments and the read-only rule
// tables, and may run in several detections at once.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/filter.h"
#include "internal/pii/rules/merge_result.h"
#include "internal/pii/rules/organisations.h"

namespace ordavix::pii {

// FilterFalsePositivesWithLang: filter.h. The organisation detectors: organisations.h.

// Keyword organisations; the post-processing passes no existing entities.
MergeResult DetectKeywordEntities(std::string_view text, const std::vector<Entity>& entities);
MergeResult DetectTitledPersonsWithLang(std::string_view text, const std::vector<Entity>& entities,
                                        std::string_view lang);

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
std::vector<Entity> DetectNumbers(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectSwissPlaces(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectCountries(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectGlobalCities(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectCompoundPlaces(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectReligions(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectSexualOrientation(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectSwissPlates(std::string_view text, const std::vector<Entity>& entities);
std::vector<Entity> DetectQuotedNames(std::string_view text, const std::vector<Entity>& entities);

// Further occurrences of the names found; the result sorted by Start.
std::vector<Entity> ExpandEntities(const std::vector<Entity>& entities, std::string_view text);

// The secondary token-classification model. Until its module lands this is
// an empty stand-in that finds nothing; the detector holds it by shared_ptr.
class NER2 {
 public:
  // The model's entities over the whole text; throws Error on failure.
  std::vector<Entity> Detect(std::string_view text) const;
  // Closes its session and tokenizer; never fails, may be called again.
  void Close();
};

// The main list with unconfirmed weak findings dropped, followed by the
// filtered confident secondary findings (the caller sorts by Start).
std::vector<Entity> ensembleWithNER2(const std::vector<Entity>& entities, const std::vector<Entity>& secondary,
                                     std::string_view text, std::string_view lang);

}  // namespace ordavix::pii
