// rule NAME: one rule function over stdin and an entities file.
#include "tools/probe/probe.h"
#include "tools/probe/rule_registry.h"

namespace ordavix::probe {

namespace {
// Created on the first call, because Rule objects in other source files register during static
// initialisation, whose order across files is not fixed.
std::map<std::string, Rule::Run>& registry() {
  static std::map<std::string, Rule::Run> r;
  return r;
}
}  // namespace

// A name registered twice keeps only the run stored last.
Rule::Rule(std::string name, Run run) { registry()[std::move(name)] = std::move(run); }

const std::map<std::string, Rule::Run>& rules() { return registry(); }

namespace {

Command rule{"rule", "rule NAME [--lang L] [--entities FILE] < text", [](Args& a) {
               RuleInput in;
               in.lang = a.value("lang").value_or("unknown");
               if (auto f = a.value("entities")) in.entities = readEntitiesFile(*f);
               // Taken after the options, so that the values of --lang and --entities are already
               // gone and cannot be mistaken for the rule name.
               std::string name = a.positional("rule name");
               a.done();
               auto it = rules().find(name);
               if (it == rules().end()) throw UsageError("unknown rule " + name);
               in.text = readStdin();
               printJson(pii::EntitiesToJson(it->second(in)));
             }};

}  // namespace
}  // namespace ordavix::probe
