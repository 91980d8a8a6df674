// The two user settings besides the UI language: the redaction style (kept
// in the per-user preferences file) and the round-numbers switch (off at
// every start), the replacement functions the writers call for a style, and
// the filter that drops "amount" entities while numbers are not rounded.
//
//   SetRedactionStyle(app, "numbered");
//   pii::ReplacementFunc next = redactReplacementFor(GetRedactionStyle(app));
//   next(e);  // "[PII-001]", then "[PII-002]", ... (a fresh count per call)
//   std::vector<pii::Entity> kept = filterAmounts(app, found);
//
// Thread-safety: every function may be called from any thread; the App's
// fields are read and written under `mu`, the file outside it (its writer
// holds the preferences lock of internal/i18n).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/anonymize.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

class App;

// The redaction styles; any other stored value reads as "placeholder".
inline constexpr std::string_view kStylePlaceholder = "placeholder";
inline constexpr std::string_view kStyleBlock = "block";
inline constexpr std::string_view kStyleLabel = "label";
inline constexpr std::string_view kStyleNumbered = "numbered";

// Whether a mode string selects pseudonymisation: "pseudonym" or
// "pseudonyms" in any letter case. Every other mode (the page sends
// "placeholder") redacts in the current style.
bool isPseudonymMode(std::string_view mode);

// style when it is exactly one of the four names, else "placeholder".
std::string knownRedactionStyle(std::string_view style);

// Bound: the current style ("placeholder" when unset).
std::string GetRedactionStyle(App& app);
// Bound: stores the style (an unknown one as "placeholder") and saves it.
void SetRedactionStyle(App& app, const std::string& style);
// Bound: the round-numbers switch.
bool GetRoundNumbers(App& app);
// Bound: sets the switch and, when a detector is loaded, its SkipNumbers to
// the opposite (runs already going keep the value they started with).
void SetRoundNumbers(App& app, bool on);

// A replacement function for the style: "[REDACTED]" (placeholder and any
// unknown style); "block": U+2588 once per character of the entity's Text,
// 4 to 24 times; "label": "[" + trimmed upper-cased label + "]" ("[REDACTED]"
// for a blank label); "numbered": "[PII-001]", "[PII-002]", ... counting the
// calls of this function (each call of redactReplacementFor starts again).
// The returned function keeps its own counter: call it from one thread.
pii::ReplacementFunc redactReplacementFor(std::string_view style);

// The entities to keep: all while round numbers are on, else every entity
// whose Label is not exactly "amount", in order.
std::vector<pii::Entity> filterAmounts(App& app, const std::vector<pii::Entity>& entities);

// $HOME/.ordavix/preferences.json; throws "user home dir: ..." without a home folder.
std::string appPreferencesPath();
// The "redaction_style" member of the preferences file when it is exactly
// one of the four styles; "placeholder" in every other case (no home
// folder, no file, invalid JSON, another type or value).
std::string loadRedactionStylePreference();
// Sets "redaction_style", keeping every other member; failures are ignored.
void saveRedactionStylePreference(std::string_view style);

}  // namespace ordavix::app
