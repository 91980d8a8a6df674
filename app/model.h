// The App's detection engine: finding a model folder, loading the one
// Detector (with its optional "ner_hrl" secondary model), and reaching it
// from the other operations.
//
//   std::shared_ptr<pii::Detector> d = requireDetector(app);  // or the not-loaded error
//   std::vector<pii::Entity> found = d->Detect(text);          // no App lock held
//
// The detector is installed once, by the first load that finishes, and kept
// until shutdown; callers hold their own reference while they detect, so a
// shutdown that drops it never frees it under a running detection.
//
// Thread-safety: every function may be called from any thread; `mu` is held
// only to read, install or clear, never while searching, loading or asking
// the user for a folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/pii/detector.h"

namespace ordavix::app {

class App;

// What every operation that needs the engine says when none is loaded.
inline const Error ErrModelNotLoaded{"model not loaded \u2014 call LoadModel first"};

// The loaded detector, or null. Takes mu.
std::shared_ptr<pii::Detector> currentDetector(App& app);
// The loaded detector; throws ErrModelNotLoaded when there is none.
std::shared_ptr<pii::Detector> requireDetector(App& app);

// Loads the folder's span model, and its "ner_hrl" secondary model when that
// folder holds one (a secondary model that fails is logged and left out),
// into a new detector and makes it the App's, as a successful load does, but
// without dialogs, events or remembering the folder. When a detector is
// already loaded, the new one is closed and the App keeps its own. Throws the
// detector's load error.
void installModel(App& app, const std::string& folder);

}  // namespace ordavix::app
