// The number rule, runnable as a rule (the new "amount" entities).
#include "internal/pii/rules/numbers.h"

#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

Rule numbers{"DetectNumbers", [](const RuleInput& in) { return pii::DetectNumbers(in.text, in.entities); }};

}  // namespace
}  // namespace ordavix::probe
