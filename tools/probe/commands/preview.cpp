// preview: the wrapped preview HTML of stdin and an entities file.
#include "internal/preview/highlight.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

Command preview{"preview", "preview --entities FILE [--pseudo] < text", [](Args& a) {
                  std::string entitiesPath = a.require("entities");
                  bool pseudo = a.flag("pseudo");
                  a.done();
                  auto entities = readEntitiesFile(entitiesPath);
                  printJson({{"html", preview::HighlightHTML(readStdin(), entities, /*wrap=*/true, pseudo)}});
                }};

}  // namespace
}  // namespace ordavix::probe
