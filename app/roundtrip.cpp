/*
 * Swaps entities for numbered markers, swaps markers in a returned answer for originals or their
 * glossary translations, and writes the results to disk. RoundTripPseudonymize builds the marker
 * map that RoundTripSubstitute later needs; no state is kept here between the two calls, so the
 * caller has to carry the map. SaveRoundTripFile works from the final text when there is one and
 * otherwise from the source and its entities. The save functions check the destination before they
 * write anything.
 */
#include "app/roundtrip.h"

#include <algorithm>

#include "app/glossary.h"
#include "app/one_pass_replace.h"
#include "app/output_dirs.h"
#include "app/paths.h"
#include "app/source_guard.h"
#include "internal/base/error.h"
#include "internal/base/temp_output.h"
#include "internal/base/unicode.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_underline.h"
#include "internal/docs/docx_writer.h"
#include "internal/docs/extract.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/pseudonym.h"
#include "internal/pii/text_key.h"
#include "internal/security/memory.h"

namespace ordavix::app {

namespace {

constexpr std::string_view kTextTempPrefix = ".ordavix-text-";

// Hands freed memory back when the operation returns, on every path.
struct ReclaimOnReturn {
  // Declare it first in a function: locals are destroyed in reverse order, so this then runs after
  // the strings and lists declared later have released their memory.
  ~ReclaimOnReturn() { security::ForceGC(); }
};

// The NUL keeps label and text key apart. Without it, label "a" with key "bc" and label "ab" with
// key "c" would share one marker.
std::string markerKey(const pii::Entity& e) {
  return unicode::LowerSimple(e.Label) + '\0' + pii::textKey(e.Text);
}

void requireDestination(const std::string& output) {
  if (output.empty()) throw Error("empty destination path");
}

GlossaryLookup lookupFor(const std::string& glossaryJSON, const std::string& language) {
  // An empty lookup leaves texts untranslated, so callers need no separate path for a missing
  // glossary.
  if (glossaryJSON.empty()) return {};
  return buildGlossaryLookup(decodeGlossaryRows(glossaryJSON), language);
}

std::string translatedText(const pii::Entity& e, const GlossaryLookup& lookup) {
  return glossaryTranslate(unicode::TrimWhiteSpace(e.Text), lookup);
}

// The distinct non-empty translations of the entities, in list order.
std::vector<std::string> underlineTerms(const std::vector<pii::Entity>& entities,
                                        const GlossaryLookup& lookup) {
  std::vector<std::string> terms;
  for (const auto& e : entities) {
    std::string term = translatedText(e, lookup);
    if (term.empty() || std::find(terms.begin(), terms.end(), term) != terms.end()) continue;
    terms.push_back(std::move(term));
  }
  return terms;
}

void writeComposedText(std::string_view operation, const std::string& source, const std::string& output,
                       const std::string& text) {
  // Tested before the source guard, so an empty path gets its own message.
  requireDestination(output);
  guardNotSource(operation, output, {source});
  writeFileReplacing(output, text, kTextTempPrefix);
}

}  // namespace

void to_json(Json& j, const RoundTripPseudoResult& r) {
  j = Json::object();
  j["pseudonymized_text"] = r.PseudonymizedText;
  j["marker_map"] = r.MarkerMap;
  j["marker_labels"] = r.MarkerLabels;
}

std::vector<pii::Entity> decodeEntitiesLeniently(const std::string& json) {
  std::vector<pii::Entity> out;
  if (json.empty()) return out;
  // With exceptions off, bad input parses to a discarded value. That is not an array, so it takes
  // the same empty return as JSON of another type.
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!j.is_array()) return out;
  for (const auto& item : j) {
    try {
      out.push_back(pii::EntityFromJson(item));
    } catch (const std::exception&) {
      break;
    }
  }
  return out;
}

RoundTripPseudoResult RoundTripPseudonymize(App&, const std::string& text,
                                            const std::vector<pii::Entity>& entities) {
  ReclaimOnReturn reclaim;
  RoundTripPseudoResult result;
  if (entities.empty()) {
    result.PseudonymizedText = text;
    return result;
  }
  // Sorted by start so that marker numbers follow the order of the text, not that of the list.
  const std::vector<pii::Entity> kept = pii::sortEntitiesByStart(pii::PickNonOverlapping(entities));
  std::map<std::string, std::string, std::less<>> markers;  // markerKey -> marker
  std::map<std::string, int64_t, std::less<>> counters;     // slug -> last number
  for (const auto& e : kept) {
    // Without a text key there is nothing to tell this entity from others, so it gets no marker
    // and the callback below writes the general placeholder.
    if (pii::textKey(e.Text).empty()) continue;
    const std::string key = markerKey(e);
    if (markers.contains(key)) continue;
    const std::string slug = pii::LabelToSlug(unicode::LowerSimple(e.Label));
    // Counters start at 0 and are raised before use. For persons "Anna", "Bob", "Anna" the numbers
    // are 1, 2 and again 1, because the third entity finds its key in markers. Labels that yield
    // the same slug share a counter, which keeps their markers distinct.
    const std::string marker = pii::formatMarker(slug, ++counters[slug]);
    markers.emplace(key, marker);
    result.MarkerMap[marker] = std::string(unicode::TrimWhiteSpace(e.Text));
    result.MarkerLabels[marker] = e.Label;
  }
  // Looks markers up by label and text, not by position, so it assigns no new numbers during the
  // replacement.
  result.PseudonymizedText = pii::AnonymizeWith(text, kept, [&markers](const pii::Entity& e) {
    const auto it = markers.find(markerKey(e));
    return it == markers.end() ? std::string(pii::kRedactedPlaceholder) : it->second;
  });
  return result;
}

std::string RoundTripSubstitute(App&, const std::string& answer, const MarkerTable& markerMap,
                                const MarkerTable&, const std::string& glossaryJSON,
                                const std::string& language) {
  ReclaimOnReturn reclaim;
  const GlossaryLookup lookup = lookupFor(glossaryJSON, language);
  std::vector<MarkerReplacement> entries;
  entries.reserve(markerMap.size());
  for (const auto& [marker, original] : markerMap)
    entries.push_back({marker, glossaryTranslate(original, lookup)});
  sortLongestFirst(entries);
  return replaceInOnePass(answer, entries);
}

void SaveRoundTripFile(App&, const std::string& source, const std::string& output,
                       const std::string& finalText, const std::string& entitiesJSON,
                       const std::string& glossaryJSON, const std::string& language) {
  ReclaimOnReturn reclaim;
  requireDestination(output);
  guardNotSource("save round-trip", output, {source});
  // Recorded only after both checks, so a refused path leaves no trace in the recorded folders.
  recordOutputFileDir(output);

  const std::vector<pii::Entity> entities = decodeEntitiesLeniently(entitiesJSON);
  const GlossaryLookup lookup = lookupFor(glossaryJSON, language);
  // Holds lookup by reference, so lookup must outlive each use of this function.
  const pii::ReplacementFunc translate = [&lookup](const pii::Entity& e) {
    return translatedText(e, lookup);
  };

  if (hasSuffixFold(output, ".docx")) {
    if (!finalText.empty()) {
      docs::WriteTranslatedDOCX(output, finalText);
    } else {
      // The entities are applied to the source only here; a final text already has its
      // replacements in it.
      docs::RedactDOCXWithReplacement(source, output, entities, translate);
    }
    // Works on the file just written, so it must follow either writer. The terms come from
    // translatedText, the same function that supplies the replacements, so they agree with what
    // was inserted.
    docs::UnderlineTermsInDOCX(output, underlineTerms(entities, lookup));
    return;
  }
  if (!finalText.empty()) {
    writeFileReplacing(output, finalText, kTextTempPrefix);
    return;
  }
  std::string text;
  try {
    text = docs::ExtractText(source);
  } catch (const Error& e) {
    throw Error::Wrap("extract source", e);
  }
  // Reached only for a non-DOCX output without a final text; formatting of the source is not
  // carried over, as only its extracted text is used.
  writeFileReplacing(output, pii::AnonymizeWith(text, entities, translate), kTextTempPrefix);
}

void SavePromptGenFile(App&, const std::string& source, const std::string& output, const std::string& text) {
  ReclaimOnReturn reclaim;
  writeComposedText("save AI output", source, output, text);
}

void SaveReceipt(App&, const std::string& source, const std::string& output, const std::string& text) {
  writeComposedText("save receipt", source, output, text);
}

}  // namespace ordavix::app
