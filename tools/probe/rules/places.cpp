// The place and plate detectors, runnable as rules (each gives its additions).
#include "internal/pii/rules/places.h"

#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

// Nothing names this object again and the unnamed namespace hides it, so it takes effect only
// through its constructor, during static initialization.
Rule swissPlaces{"DetectSwissPlaces",
                 [](const RuleInput& in) { return pii::DetectSwissPlaces(in.text, in.entities); }};
Rule countries{"DetectCountries",
               [](const RuleInput& in) { return pii::DetectCountries(in.text, in.entities); }};
Rule cities{"DetectGlobalCities",
            [](const RuleInput& in) { return pii::DetectGlobalCities(in.text, in.entities); }};
// Sees only the entities in the input: places found by the rules above are not passed on, so a
// caller must put them in in.entities first.
Rule compound{"DetectCompoundPlaces",
              [](const RuleInput& in) { return pii::DetectCompoundPlaces(in.text, in.entities); }};
Rule plates{"DetectSwissPlates",
            [](const RuleInput& in) { return pii::DetectSwissPlates(in.text, in.entities); }};

}  // namespace
}  // namespace ordavix::probe
