// The native file-drop handler, registered with the shell by OnStartup.
//
// Every dropped ".pdf" or ".docx" (extension compared without case) goes to
// the page at once in "bulk-files-dropped"; then the first dropped document
// or ".json" key file is handled on a task of its own: a document is
// extracted and sent as "file-dropped" (a failure gives an "err" status and
// an error-log line), a key file is announced as "key-file-dropped" without
// being read. A drop with neither gives an "info" status; an empty drop
// does nothing.
#pragma once

#include <string>
#include <vector>

namespace ordavix::app {

class App;

// Returns at once; the extraction runs on an App task.
void HandleFileDrop(App& app, const std::vector<std::string>& paths);

}  // namespace ordavix::app
