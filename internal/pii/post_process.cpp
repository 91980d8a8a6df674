#include "internal/pii/post_process.h"

#include "internal/base/error.h"
#include "internal/base/spans.h"
#include "internal/base/unicode.h"
#include "internal/pii/ner2.h"
#include "internal/pii/rules/steps.h"
#include "internal/pii/rules/text_scans.h"
#include "internal/pii/span_model.h"

namespace ordavix::pii {
namespace {

using Entities = std::vector<Entity>;
using ListStep = MergeResult (*)(std::string_view, const Entities&);
using AdditionStep = Entities (*)(std::string_view, const Entities&);

// A list step hands back the whole updated list.
void listStep(Entities& list, std::string_view text, ListStep step) {
  list = sortEntitiesByStart(step(text, list).Merged);
}

// An addition step only reads the list and returns new entities.
void additionStep(Entities& list, std::string_view text, AdditionStep step) {
  Entities added = step(text, list);
  if (added.empty()) return;
  list.insert(list.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  list = sortEntitiesByStart(std::move(list));
}

enum class Form { Partial, Full, ChunkResults };

// Key of the keyword organisations among a run's text scans.
constexpr char kKeywordScan = 0;

Entities runOrder(std::string_view text, const std::vector<Entities>& chunkResults,
                  const std::vector<int64_t>& chunkOffsets, Form form, const PostProcessRun& run) {
  const std::string_view lang = run.Lang;
  auto filter = [&](const Entities& list) { return FilterFalsePositivesWithLang(list, text, lang); };

  Entities list;
  try {
    list = MergeEntities(chunkResults, chunkOffsets);  // 1
  } catch (const Error& e) {
    throw Error::Wrap("merge", e);
  }
  list = applyLabelThresholds(list);  // 2
  list = filter(list);                // 3
  // The keyword organisations depend on the text and the run's language only.
  const Entities keyword = TextScans::Remembered(
      text, &kKeywordScan, [&] { return filter(DetectKeywordEntities(text, {}).Merged); });
  list = sortEntitiesByStart(mergeKeywordResults(list, keyword));                    // 4
  list = sortEntitiesByStart(DetectTitledPersonsWithLang(text, list, lang).Merged);  // 5
  listStep(list, text, DetectReferenceNumbers);                                      // 6
  listStep(list, text, DetectCurrencyAmounts);                                       // 7
  listStep(list, text, DetectDates);                                                 // 8
  additionStep(list, text, DetectCityBeforeDate);                                    // 9
  listStep(list, text, DetectEmails);                                                // 10
  listStep(list, text, DetectPINs);                                                  // 11
  if (!run.SkipNumbers) additionStep(list, text, DetectNumbers);                     // 12
  listStep(list, text, DetectAddresses);                                             // 13
  list = sortEntitiesByStart(ExpandAddressEntities(text, list));
  for (AdditionStep step :
       {DetectSwissPlaces, DetectCountries, DetectGlobalCities, DetectCompoundPlaces,  // 14
        DetectCompaniesBySuffix}) {
    additionStep(list, text, step);
  }
  if (form == Form::ChunkResults) {
    // Results computed elsewhere take the courts before the US federal bodies.
    for (AdditionStep step : {DetectSwissOrgs, DetectCompoundCourts, DetectUSFederalOrgs})
      additionStep(list, text, step);
  } else {
    for (AdditionStep step : {DetectSwissOrgs, DetectUSFederalOrgs, DetectCompoundCourts})
      additionStep(list, text, step);
  }
  for (AdditionStep step : {DetectUSCourts, DetectReligions, DetectSexualOrientation, DetectSwissPlates}) {
    additionStep(list, text, step);
  }
  listStep(list, text, DetectURLs);  // 15
  listStep(list, text, DetectIPs);
  additionStep(list, text, DetectQuotedNames);  // 16
  if (form == Form::Partial) return list;       // 17

  if (form == Form::Full && run.Ner2) {  // 18
    try {
      // Only text the secondary model classified can veto a weak finding.
      NER2Findings secondary = run.Ner2->DetectSeen(text);
      if (!secondary.Entities.empty()) {
        list = sortEntitiesByStart(ensembleWithNER2(list, secondary.Entities, text, lang, &secondary.Seen));
      }
    } catch (const std::exception&) {
      // The secondary model only ever adds or vetoes; its failure, of any
      // kind, changes nothing.
    }
  }
  list = ExpandEntities(list, text);  // 19
  return filter(list);                // 20
}

}  // namespace

bool isProtectedKeywordLabel(std::string_view label) {
  std::string lower = unicode::LowerSimple(label);
  for (std::string_view p : {"person", "date", "email", "credential", "registration number", "address"}) {
    if (lower == p) return true;
  }
  return false;
}

std::vector<Entity> mergeKeywordResults(const std::vector<Entity>& entities,
                                        const std::vector<Entity>& keyword) {
  std::vector<Entity> result = entities;
  for (const Entity& k : keyword) {
    const int64_t length = k.End - k.Start;
    bool blocked = false;
    bool any = false;
    for (const Entity& e : result) {
      if (!spansOverlap(e.Start, e.End, k.Start, k.End)) continue;
      any = true;
      if (isProtectedKeywordLabel(e.Label) || e.End - e.Start >= length) {
        blocked = true;
        break;
      }
    }
    if (blocked) continue;
    if (any)
      std::erase_if(result, [&](const Entity& e) { return spansOverlap(e.Start, e.End, k.Start, k.End); });
    result.push_back(k);
  }
  return result;
}

std::vector<Entity> postProcessEntities(std::string_view text,
                                        const std::vector<std::vector<Entity>>& chunkResults,
                                        const std::vector<int64_t>& chunkOffsets, bool partial,
                                        const PostProcessRun& run) {
  return runOrder(text, chunkResults, chunkOffsets, partial ? Form::Partial : Form::Full, run);
}

std::vector<Entity> postProcessChunkResults(std::string_view text,
                                            const std::vector<std::vector<Entity>>& chunkResults,
                                            const std::vector<int64_t>& chunkOffsets,
                                            const PostProcessRun& run) {
  return runOrder(text, chunkResults, chunkOffsets, Form::ChunkResults, run);
}

}  // namespace ordavix::pii
