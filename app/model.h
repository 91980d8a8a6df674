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

// Bound: finds a model folder (the search below, else a folder dialog),
// loads it with "busy" progress statuses and installs it. Returns "Model
// loaded from <folder>" or "Model already loaded."; a folder picked in the
// dialog is remembered in "model_path.txt".
std::string LoadModel(App& app);
// Bound: the same without dialog, remembering or search status; false
// (without error) when no folder is found.
bool TryAutoLoadModel(App& app);
// Bound: forgets the remembered folder and the loaded one's name; the
// detector stays.
void ResetModelLocation(App& app);
// Bound: the program's cache folder, created when missing.
std::string AppCacheDir(App& app);
// Bound: the label prompt of later detections (empty: the default list);
// "model not loaded" without a detector.
void SetLabels(App& app, const std::vector<std::string>& labels);
// Bound: a copy of the 17 default labels.
std::vector<std::string> AvailableLabels(App& app);

// $XDG_CACHE_HOME (absolute), else $HOME/.cache, joined with "Ordavix" and
// created with mode 0755. Throws "user cache dir: ..." or "create cache dir: ...".
std::string appCacheDir();
// "model_path.txt" in the cache folder.
std::string modelPointerPath();
// The remembered folder when it is still a valid model folder; an invalid
// one's file is deleted. "" when none.
std::string loadRememberedModelDir();
// Writes the folder as the whole file (mode 0600); failures go to the error log.
void saveRememberedModelDir(const std::string& folder);
// Whether both "model.onnx" and "tokenizer.json" exist under folder.
bool modelDirIsValid(const std::string& folder);
// The first valid folder of: the loaded one's, the remembered one, "model"
// in the cache folder, "../Resources/gliner_onnx" and "gliner_onnx" beside
// the executable, "gliner_onnx" in the working folder; "" when none.
std::string findDefaultModelDir(App& app);
// Attaches "ner_hrl" when it holds "model.onnx"; a failure is logged and
// detection goes on without it.
void attachSecondaryNER(pii::Detector& detector, const std::string& folder);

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
