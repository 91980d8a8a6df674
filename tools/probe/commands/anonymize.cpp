// anonymize, pseudonym-map: text anonymisation and the pseudonym markers.
#include "internal/pii/anonymize.h"

#include "internal/base/error.h"
#include "internal/pii/pseudonym.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

// A JSON object text key -> pseudonym.
pii::PseudonymOverrides readOverrides(const std::string& path) {
  // The messages below name the file, and for a wrong value its key, so that the user can find the
  // entry.
  nlohmann::json j = readJsonFile(path);
  if (!j.is_object()) throw Error("parse " + path + ": overrides must be a JSON object");
  pii::PseudonymOverrides out;
  for (const auto& [key, value] : j.items()) {
    if (!value.is_string()) throw Error("parse " + path + ": override of \"" + key + "\" is not a string");
    out.emplace(key, value.get<std::string>());
  }
  return out;
}

Command anonymize{"anonymize", "anonymize --entities FILE [--pseudo] [--overrides FILE] < text", [](Args& a) {
                    std::string entitiesPath = a.require("entities");
                    bool pseudo = a.flag("pseudo");
                    auto overridesPath = a.value("overrides");
                    // Called once every option has been asked for, and before any file or stdin is
                    // read.
                    a.done();
                    // Overrides are only passed to the pseudonym variant, so giving them without
                    // --pseudo is refused rather than ignored.
                    if (overridesPath && !pseudo) throw UsageError("--overrides needs --pseudo");
                    // Both files are read before stdin, so a bad one is reported without waiting
                    // for the text.
                    auto entities = readEntitiesFile(entitiesPath);
                    // Stays empty without --overrides; the pseudonym call is then made with no
                    // overrides.
                    pii::PseudonymOverrides overrides;
                    if (overridesPath) overrides = readOverrides(*overridesPath);
                    std::string text = readStdin();
                    // Both variants return the new text together with its marks, so the output has
                    // the same shape with and without --pseudo.
                    pii::AnonymizeResult r =
                        pseudo ? pii::AnonymizeWithPseudonymsAndMarks(text, entities, overrides)
                               : pii::anonymizeWithMarks(text, entities, pii::placeholderReplacement);
                    printJson({{"text", r.Text}, {"marks", pii::EntitiesToJson(r.Marks)}});
                  }};

// Needs only the entities; stdin is not read.
Command pseudonymMap{"pseudonym-map", "pseudonym-map --entities FILE", [](Args& a) {
                       std::string entitiesPath = a.require("entities");
                       a.done();
                       pii::PseudonymMap m = pii::BuildPseudonymMap(readEntitiesFile(entitiesPath));
                       // ordered_json keeps members in the order they are added, here the order in
                       // which the maps are walked, where plain json would sort them by key.
                       // Starting from object() makes an empty map print as {} and not null.
                       nlohmann::ordered_json markers = nlohmann::ordered_json::object(),
                                              surfaces = nlohmann::ordered_json::object();
                       for (const auto& [k, v] : m.Markers) markers[k] = v;
                       for (const auto& [k, v] : m.Surfaces) surfaces[k] = v;
                       printJson({{"markers", markers}, {"surfaces", surfaces}});
                     }};

}  // namespace
}  // namespace ordavix::probe
