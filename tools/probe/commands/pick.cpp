// pick: PickNonOverlapping over the entities on stdin.
#include "internal/base/error.h"
#include "internal/pii/entity.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

Command pick{"pick", "pick < [Entity]", [](Args& a) {
               a.done();
               nlohmann::json in;
               try {
                 in = nlohmann::json::parse(readStdin());
               } catch (const nlohmann::json::exception& e) {
                 // Rethrown as an Error that names the command and the failed step.
                 // EntitiesFromJson runs after the try block, so whatever it throws reaches main
                 // without this prefix.
                 throw Error(std::string("pick: parse entities: ") + e.what());
               }
               printJson(pii::EntitiesToJson(pii::PickNonOverlapping(pii::EntitiesFromJson(in))));
             }};

}  // namespace
}  // namespace ordavix::probe
