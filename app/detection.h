// Detection operations: the loaded detector run over a pasted or reviewed
// text, over a document's text, and over a document for a one-call preview.
// DetectInTextWithProgress is cancellable and numbered by a generation: each
// new run and each CancelDetection raise it, and every event of a run
// carries its number under "gen", so the page can ignore abandoned runs.
//
//   std::vector<pii::Entity> found = DetectInTextWithProgress(app, text);
//   // events: "detect-started" {"gen"}, "detect-progress" {"done","total","gen"},
//   //         "detect-entities-partial" {"gen","entities"}; a run cancelled or
//   //         superseded returns [] without error
//
// Every result passes filterAmounts and is copied into the App's private
// caches. Without a detector every operation fails at once with
// ErrModelNotLoaded, before anything is emitted.
//
// Thread-safety: plain detections may run beside each other and beside the
// one cancellable run; `mu` is taken only to read the detector, `detectMu`
// only for the generation steps, never both at once.
#pragma once

#include <string>
#include <vector>

#include "app/shell.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

class App;

struct FilePreview {
  std::string Path;      // as given
  std::string Filename;  // its last component
  std::string Text;      // the extracted text
  std::vector<pii::Entity> Entities;
  std::string HTML;  // the text with its entities highlighted
};

void to_json(Json& j, const FilePreview& p);

std::vector<pii::Entity> DetectPIIInText(App& app, const std::string& text);
std::vector<pii::Entity> DetectPIIInFile(App& app, const std::string& path);
std::vector<pii::Entity> DetectInTextWithProgress(App& app, const std::string& text);
// Cancels the running cancellable detection, if any, raises the generation
// and sends "detect-cancelled" with it (also when nothing runs).
void CancelDetection(App& app);
FilePreview LoadFileForPreview(App& app, const std::string& path);

}  // namespace ordavix::app
