// Entity expansion, runnable as a rule.
#include "internal/pii/rules/entity_expansion.h"
#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

Rule expand{"ExpandEntities", [](const RuleInput& in) { return pii::ExpandEntities(in.entities, in.text); }};

}  // namespace
}  // namespace ordavix::probe
