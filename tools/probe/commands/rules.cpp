// rules: the post-processing without a model, the given entities standing
// for the merged model findings of one window at offset 0.
#include "internal/pii/language.h"
#include "internal/pii/post_process.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

Command rules{"rules", "rules [--lang L] [--round] [--entities FILE] < text", [](Args& a) {
                std::optional<std::string> lang = a.value("lang");
                bool round = a.flag("round");
                std::optional<std::string> file = a.value("entities");
                a.done();
                std::string text = readStdin();
                std::vector<pii::Entity> model = file ? readEntitiesFile(*file) : std::vector<pii::Entity>{};
                pii::PostProcessRun run;
                run.Lang = lang ? *lang : pii::DetectLanguage(text);
                run.SkipNumbers = !round;
                printJson(pii::EntitiesToJson(pii::postProcessEntities(text, {model}, {0}, false, run)));
              }};

}  // namespace
}  // namespace ordavix::probe
