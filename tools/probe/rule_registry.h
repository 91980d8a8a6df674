// The rule functions that `ordavix-probe rule NAME` can run, by their names.
//
// Each family of rules registers its functions in a file of its own under
// tools/probe/rules/, adapting the function's own signature:
//
//   static probe::Rule dates{"DetectDates", [](const probe::RuleInput& in) {
//     return pii::DetectDates(in.text, in.entities);
//   }};
//
// For a function that returns an updated list and its additions, register
// the updated list.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "internal/pii/entity.h"

namespace ordavix::probe {

struct RuleInput {
  std::string text;                   // stdin, raw bytes
  std::vector<pii::Entity> entities;  // --entities FILE, default none
  std::string lang;                   // --lang L, default "unknown"
};

struct Rule {
  using Run = std::function<std::vector<pii::Entity>(const RuleInput&)>;
  Rule(std::string name, Run run);
};

const std::map<std::string, Rule::Run>& rules();

}  // namespace ordavix::probe
