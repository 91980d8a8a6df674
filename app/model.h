// The App's detection engine.
#pragma once

#include <string>

namespace ordavix::app {

class App;

// Loads the folder's span model, and its "ner_hrl" secondary model when that
// folder holds one (a secondary model that fails is left out), into a new
// detector and makes it the App's, as a successful load does, but without
// dialogs, events or remembering the folder. When a detector is already
// loaded, the new one is closed and the App keeps its own. Throws the
// detector's load error.
void installModel(App& app, const std::string& folder);

}  // namespace ordavix::app
