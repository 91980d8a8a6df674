// Religion and orientation terms and quoted names, runnable as rules (each
// gives its additions).
#include "internal/pii/rules/protected_categories.h"

#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

Rule religions{"DetectReligions",
               [](const RuleInput& in) { return pii::DetectReligions(in.text, in.entities); }};
Rule orientation{"DetectSexualOrientation",
                 [](const RuleInput& in) { return pii::DetectSexualOrientation(in.text, in.entities); }};
Rule quoted{"DetectQuotedNames",
            [](const RuleInput& in) { return pii::DetectQuotedNames(in.text, in.entities); }};

}  // namespace
}  // namespace ordavix::probe
