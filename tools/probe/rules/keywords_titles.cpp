// Keyword organisations and titled persons, runnable as rules (the updated list).
#include "internal/pii/rules/keyword_entities.h"
#include "internal/pii/rules/titled_persons.h"
#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

Rule keywords{"DetectKeywordEntities",
              [](const RuleInput& in) { return pii::DetectKeywordEntities(in.text, in.entities).Merged; }};
Rule titled{"DetectTitledPersonsWithLang", [](const RuleInput& in) {
              return pii::DetectTitledPersonsWithLang(in.text, in.entities, in.lang).Merged;
            }};

}  // namespace
}  // namespace ordavix::probe
