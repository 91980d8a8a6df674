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

// One post-processing of a run's window results: the list as the steps so
// far have left it.
struct Pass {
  std::string_view text;
  const PostProcessRun& run;
  const std::vector<Entities>& chunkResults;
  const std::vector<int64_t>& chunkOffsets;
  Entities list;

  Entities filter(const Entities& entities) const {
    return FilterFalsePositivesWithLang(entities, text, run.Lang);
  }
};

// The forms of the order a step belongs to.
enum Form : unsigned {
  kPartial = 1,       // an intermediate result of a detection run
  kFull = 2,          // a detection run's final list
  kChunkResults = 4,  // window results computed elsewhere
};
constexpr unsigned kEveryForm = kPartial | kFull | kChunkResults;

struct NamedStep {
  std::string_view name;
  void (*run)(Pass&);
  unsigned forms;
};

// A list step hands back the whole updated list.
template <ListStep step>
void listStep(Pass& p) {
  p.list = sortEntitiesByStart(step(p.text, p.list).Merged);
}

// An addition step only reads the list and returns new entities.
template <AdditionStep step>
void additionStep(Pass& p) {
  Entities added = step(p.text, p.list);
  if (added.empty()) return;
  p.list.insert(p.list.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  p.list = sortEntitiesByStart(std::move(p.list));
}

void mergeWindows(Pass& p) {
  try {
    p.list = p.run.Merge ? p.run.Merge->update(p.chunkResults, p.chunkOffsets)
                         : MergeEntities(p.chunkResults, p.chunkOffsets);
  } catch (const Error& e) {
    throw Error::Wrap("merge", e);
  }
}

void applyScoreFloors(Pass& p) { p.list = applyLabelThresholds(p.list); }

void filterList(Pass& p) { p.list = p.filter(p.list); }

// Key of the keyword organisations among a run's text scans.
constexpr char kKeywordScan = 0;

void mergeKeywordOrganisations(Pass& p) {
  // The keyword organisations depend on the text and the run's language only.
  const Entities keyword = TextScans::Remembered(
      p.text, &kKeywordScan, [&] { return p.filter(DetectKeywordEntities(p.text, {}).Merged); });
  p.list = sortEntitiesByStart(mergeKeywordResults(p.list, keyword));
}

void titledPersons(Pass& p) {
  p.list = sortEntitiesByStart(DetectTitledPersonsWithLang(p.text, p.list, p.run.Lang).Merged);
}

void numbers(Pass& p) {
  if (!p.run.SkipNumbers) additionStep<DetectNumbers>(p);
}

void expandAddresses(Pass& p) { p.list = sortEntitiesByStart(ExpandAddressEntities(p.text, p.list)); }

void ensembleSecondaryModel(Pass& p) {
  if (!p.run.Ner2) return;
  try {
    // Only text the secondary model classified can veto a weak finding.
    NER2Findings secondary = p.run.Ner2->DetectSeen(p.text);
    if (!secondary.Entities.empty()) {
      p.list = sortEntitiesByStart(
          ensembleWithNER2(p.list, secondary.Entities, p.text, p.run.Lang, &secondary.Seen));
    }
  } catch (const std::exception&) {
    // The secondary model only ever adds or vetoes; its failure, of any
    // kind, changes nothing.
  }
}

void expandNames(Pass& p) { p.list = ExpandEntities(p.list, p.text); }

// The post-processing order. Later steps react to what earlier ones found
// (blocking, replacing or extending it), so the order is part of the result.
// The partial form's steps come first: a final list can go on from a partial
// result of the same windows.
constexpr NamedStep kOrder[] = {
    {"merge the windows", mergeWindows, kEveryForm},
    {"drop model findings under their label's score floor", applyScoreFloors, kEveryForm},
    {"filter the model findings", filterList, kEveryForm},
    {"merge in the keyword organisations", mergeKeywordOrganisations, kEveryForm},
    {"titled persons", titledPersons, kEveryForm},
    {"reference numbers", listStep<DetectReferenceNumbers>, kEveryForm},
    {"currency amounts", listStep<DetectCurrencyAmounts>, kEveryForm},
    {"dates", listStep<DetectDates>, kEveryForm},
    {"a city before a date", additionStep<DetectCityBeforeDate>, kEveryForm},
    {"e-mail addresses", listStep<DetectEmails>, kEveryForm},
    {"PINs", listStep<DetectPINs>, kEveryForm},
    {"numbers, unless the run skips them", numbers, kEveryForm},
    {"addresses", listStep<DetectAddresses>, kEveryForm},
    {"address expansion", expandAddresses, kEveryForm},
    {"Swiss places", additionStep<DetectSwissPlaces>, kEveryForm},
    {"countries", additionStep<DetectCountries>, kEveryForm},
    {"global cities", additionStep<DetectGlobalCities>, kEveryForm},
    {"compound places", additionStep<DetectCompoundPlaces>, kEveryForm},
    {"companies by legal form", additionStep<DetectCompaniesBySuffix>, kEveryForm},
    {"Swiss organisations", additionStep<DetectSwissOrgs>, kEveryForm},
    {"US federal bodies", additionStep<DetectUSFederalOrgs>, kPartial | kFull},
    {"compound courts", additionStep<DetectCompoundCourts>, kEveryForm},
    // Results computed elsewhere take the courts before the US federal bodies.
    {"US federal bodies after the courts", additionStep<DetectUSFederalOrgs>, kChunkResults},
    {"US courts", additionStep<DetectUSCourts>, kEveryForm},
    {"religions", additionStep<DetectReligions>, kEveryForm},
    {"sexual orientation", additionStep<DetectSexualOrientation>, kEveryForm},
    {"Swiss plates", additionStep<DetectSwissPlates>, kEveryForm},
    {"web addresses", listStep<DetectURLs>, kEveryForm},
    {"IP addresses", listStep<DetectIPs>, kEveryForm},
    {"quoted names", additionStep<DetectQuotedNames>, kEveryForm},
    {"the secondary model's findings", ensembleSecondaryModel, kFull},
    {"expand names to their further occurrences", expandNames, kFull | kChunkResults},
    {"filter the final list", filterList, kFull | kChunkResults},
};

// Every partial step is also a final one, and none comes after a final-only step.
constexpr bool partialStepsLeadTheFullForm() {
  bool finalOnlySeen = false;
  for (const NamedStep& s : kOrder) {
    if ((s.forms & kPartial) && (!(s.forms & kFull) || finalOnlySeen)) return false;
    if ((s.forms & kFull) && !(s.forms & kPartial)) finalOnlySeen = true;
  }
  return true;
}
static_assert(partialStepsLeadTheFullForm());

// Runs the steps of `form`, skipping those of `skip` (the steps a given list
// has been through already).
Entities runOrder(Pass pass, Form form, unsigned skip = 0) {
  for (const NamedStep& s : kOrder) {
    if ((s.forms & form) && !(s.forms & skip)) s.run(pass);
  }
  return std::move(pass.list);
}

// Labels that a keyword organisation never replaces.
bool isProtectedKeywordLabel(std::string_view label) {
  std::string lower = unicode::LowerSimple(label);
  for (std::string_view p : {"person", "date", "email", "credential", "registration number", "address"}) {
    if (lower == p) return true;
  }
  return false;
}

}  // namespace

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
  return runOrder(Pass{text, run, chunkResults, chunkOffsets, {}}, partial ? kPartial : kFull);
}

std::vector<Entity> finishPostProcessing(std::string_view text, std::vector<Entity> partialResult,
                                         const PostProcessRun& run) {
  const std::vector<std::vector<Entity>> noWindows;
  const std::vector<int64_t> noOffsets;
  return runOrder(Pass{text, run, noWindows, noOffsets, std::move(partialResult)}, kFull, kPartial);
}

std::vector<Entity> postProcessChunkResults(std::string_view text,
                                            const std::vector<std::vector<Entity>>& chunkResults,
                                            const std::vector<int64_t>& chunkOffsets,
                                            const PostProcessRun& run) {
  return runOrder(Pass{text, run, chunkResults, chunkOffsets, {}}, kChunkResults);
}

}  // namespace ordavix::pii
