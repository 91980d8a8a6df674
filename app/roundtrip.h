// The external-AI round trip: a reviewed text is pseudonymised with markers
// of its own, the user sends it to an AI service and pastes the answer
// back, and the markers in the answer are replaced by their originals
// (translated through the user glossary when the task was a translation).
// Also the two plain texts the page composes: a custom task's AI output and
// the receipt of a save.
//
//   RoundTripPseudoResult r = RoundTripPseudonymize(app, text, entities);
//   // r.PseudonymizedText: "[[PII_PERSON_001]] wrote to [[PII_ORGANIZATION_001]]."
//   std::string back = RoundTripSubstitute(app, answer, r.MarkerMap, r.MarkerLabels, glossaryJSON, "DE");
//   SaveRoundTripFile(app, source, "/out/brief.docx", back, entitiesJSON, glossaryJSON, "DE");
//
// Markers are "[[PII_<slug>_<nnn>]]", one per distinct pair of lower-cased
// label and text key, numbered per slug in order of first appearance, with
// no variant letters. Nothing here takes an App lock or emits an event; the
// writers refuse a source as output and write through a temporary file.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/shell.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

class App;

using MarkerTable = std::map<std::string, std::string, std::less<>>;

struct RoundTripPseudoResult {
  std::string PseudonymizedText;
  MarkerTable MarkerMap;     // marker -> trimmed Text of its first entity, case kept
  MarkerTable MarkerLabels;  // marker -> that entity's Label as given
};

// {"pseudonymized_text", "marker_map", "marker_labels"}.
void to_json(Json& j, const RoundTripPseudoResult& r);

// Bound: the text with the non-overlapping entities (offsets into text) and
// every further whole-word occurrence of their texts replaced by markers.
// Never fails; no entities give the text unchanged and empty maps.
RoundTripPseudoResult RoundTripPseudonymize(App& app, const std::string& text,
                                            const std::vector<pii::Entity>& entities);

// Bound: every marker of markerMap in the answer replaced by the glossary
// translation of its original for language (the original itself when there
// is none), in one pass: longest marker first at each position, and a
// replacement is never searched again. Markers the AI changed stay as they
// are. markerLabels is accepted and not read. Never fails.
std::string RoundTripSubstitute(App& app, const std::string& answer, const MarkerTable& markerMap,
                                const MarkerTable& markerLabels, const std::string& glossaryJSON,
                                const std::string& language);

// Bound: writes the round trip's result. A ".docx" output (any case) is the
// final text as a new DOCX, or with an empty final text a rewritten copy of
// the source DOCX with each entity replaced by its glossary translation;
// then every run holding one of those translations is underlined. Any other
// output is the final text, or with an empty one the source's plain text
// with the entities translated. Refuses the source as output ("save
// round-trip: ..."); "empty destination path" without an output.
void SaveRoundTripFile(App& app, const std::string& source, const std::string& output,
                       const std::string& finalText, const std::string& entitiesJSON,
                       const std::string& glossaryJSON, const std::string& language);

// Bound: writes a custom task's AI output ("save AI output: ..." for the source).
void SavePromptGenFile(App& app, const std::string& source, const std::string& output,
                       const std::string& text);
// Bound: writes a save's receipt ("save receipt: ..." for the source).
void SaveReceipt(App& app, const std::string& source, const std::string& output, const std::string& text);

// The entities of a JSON list read element by element: invalid JSON gives
// none, and the list ends at the first element that is not an entity.
std::vector<pii::Entity> decodeEntitiesLeniently(const std::string& json);

}  // namespace ordavix::app
