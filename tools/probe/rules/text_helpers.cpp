// Shared entity helpers runnable as rules.
#include "internal/pii/entity.h"
#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

Rule pick{"PickNonOverlapping", [](const RuleInput& in) { return pii::PickNonOverlapping(in.entities); }};
Rule sortByStart{"sortEntitiesByStart",
                 [](const RuleInput& in) { return pii::sortEntitiesByStart(in.entities); }};

}  // namespace
}  // namespace ordavix::probe
