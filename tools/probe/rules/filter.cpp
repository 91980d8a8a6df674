// The false-positive filter and its entity-level steps, runnable as rules.
#include "internal/pii/rules/filter.h"

#include "internal/pii/rules/filter_rules.h"
#include "internal/pii/rules/person_extension.h"
#include "internal/pii/rules/validate.h"
#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

// Applies an entity-to-entity step to each input entity.
template <typename Step>
std::vector<pii::Entity> each(const RuleInput& in, Step step) {
  // Gives one output for each input in the same order, even where the step changes nothing, so
  // input and output can be compared by position.
  std::vector<pii::Entity> out;
  for (const pii::Entity& e : in.entities) out.push_back(step(e));
  return out;
}

// Keeps the input entities for which a test holds.
template <typename Test>
std::vector<pii::Entity> keepIf(const RuleInput& in, Test test) {
  // A true answer means keep. For validateEntity these are the entities that pass, for the tests
  // named is... the ones that have the property, not the ones left without them.
  std::vector<pii::Entity> out;
  for (const pii::Entity& e : in.entities)
    if (test(e)) out.push_back(e);
  return out;
}

// Works on the list as a whole, while the rules below go through each or keepIf and call their
// function once per entity.
Rule filter{"FilterFalsePositivesWithLang", [](const RuleInput& in) {
              return pii::FilterFalsePositivesWithLang(in.entities, in.text, in.lang);
            }};
Rule validate{"validateEntity", [](const RuleInput& in) { return keepIf(in, pii::validateEntity); }};
// The language is the one given with --lang, or "unknown" without it; it is not detected from the
// text.
Rule phrase{"trimAtPhraseBoundary", [](const RuleInput& in) {
              return each(in, [&](const pii::Entity& e) { return pii::trimAtPhraseBoundary(in.lang, e); });
            }};
Rule punct{"trimAtPunctBoundary", [](const RuleInput& in) { return each(in, pii::trimAtPunctBoundary); }};
Rule role{"stripLeadingRoleNoun", [](const RuleInput& in) { return each(in, pii::stripLeadingRoleNoun); }};
// The step gets the stdin text along with each entity, so the entities file must have been made
// from that same text. This goes for the other rules here that pass in.text.
Rule title{"extendPersonWithTitle", [](const RuleInput& in) {
             return each(in, [&](const pii::Entity& e) { return pii::extendPersonWithTitle(in.text, e); });
           }};
Rule hyphen{"extendPersonWithHyphen", [](const RuleInput& in) {
              return each(in, [&](const pii::Entity& e) { return pii::extendPersonWithHyphen(in.text, e); });
            }};
Rule surname{"extendPersonWithSurname", [](const RuleInput& in) {
               return each(in,
                           [&](const pii::Entity& e) { return pii::extendPersonWithSurname(in.text, e); });
             }};
// Prints the entities that the test takes for citation numbers, which shows its hits directly.
Rule citation{"isLegalCitationNumber", [](const RuleInput& in) {
                return keepIf(in,
                              [&](const pii::Entity& e) { return pii::isLegalCitationNumber(in.text, e); });
              }};
Rule citationPrefix{
    "isStandaloneCitationPrefix", [](const RuleInput& in) {
      return keepIf(in, [&](const pii::Entity& e) { return pii::isStandaloneCitationPrefix(in.text, e); });
    }};
// Each entity is tested against the full input list, which also contains the entity itself. The
// list stays unchanged during the run, so an earlier answer does not affect a later one.
Rule amountOverlap{"isAmountOverlappingOtherEntity", [](const RuleInput& in) {
                     return keepIf(in, [&](const pii::Entity& e) {
                       return pii::isAmountOverlappingOtherEntity(in.entities, e);
                     });
                   }};

}  // namespace
}  // namespace ordavix::probe
