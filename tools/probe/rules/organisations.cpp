// The organisation detectors, runnable as rules (each gives its additions).
#include "internal/pii/rules/organisations.h"

#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

// The five rules here print the detector's own list. Entities given with --entities are passed to
// the detector but not merged into the output here.
Rule companies{"DetectCompaniesBySuffix",
               [](const RuleInput& in) { return pii::DetectCompaniesBySuffix(in.text, in.entities); }};
Rule swiss{"DetectSwissOrgs", [](const RuleInput& in) { return pii::DetectSwissOrgs(in.text, in.entities); }};
Rule us{"DetectUSFederalOrgs",
        [](const RuleInput& in) { return pii::DetectUSFederalOrgs(in.text, in.entities); }};
// Registered apart from DetectUSCourts, so each can be run alone; neither sees the other's results
// unless they are passed in with --entities.
Rule compoundCourts{"DetectCompoundCourts",
                    [](const RuleInput& in) { return pii::DetectCompoundCourts(in.text, in.entities); }};
Rule usCourts{"DetectUSCourts",
              [](const RuleInput& in) { return pii::DetectUSCourts(in.text, in.entities); }};

}  // namespace
}  // namespace ordavix::probe
