// detect: a full detection run over stdin with a model folder (and the
// secondary model of its "ner_hrl" sub-folder, when that holds a model).
#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include "internal/base/error.h"
#include "internal/pii/detector.h"
#include "internal/pii/ner2.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

std::vector<std::string> splitLabels(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (comma > start) out.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// One JSON object per line on stderr, flushed so that a reader sees the
// events as they happen.
void event(const nlohmann::ordered_json& j) {
  std::cerr << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
}

// Attaches the secondary model as the program does: a folder without
// "model.onnx" is no secondary model; one that fails to load is reported on
// stderr and the run goes on without it.
void attachSecondary(pii::Detector& d, const std::string& dir) {
  const std::filesystem::path folder = std::filesystem::path(dir) / "ner_hrl";
  struct stat st {};
  if (stat((folder / "model.onnx").c_str(), &st) != 0) return;
  try {
    d.SetNER2(pii::LoadNER2(folder.string()));
  } catch (const std::exception& e) {  // an Error, or anything else
    std::cerr << "secondary NER cross-check load failed (non-fatal): " << e.what() << '\n';
  }
}

Command detect{"detect", "detect --model DIR [--labels a,b] [--round] [--progress] < text", [](Args& a) {
                 std::string dir = a.require("model");
                 std::optional<std::string> labels = a.value("labels");
                 bool round = a.flag("round");
                 bool progress = a.flag("progress");
                 a.done();
                 std::string text = readStdin();
                 auto d = pii::NewDetector("", "", "");
                 d->LoadModel(dir);
                 attachSecondary(*d, dir);
                 if (labels) d->SetLabels(splitLabels(*labels));
                 d->SkipNumbers = !round;
                 pii::ProgressFn onProgress;
                 pii::PartialFn onPartial;
                 if (progress) {
                   onProgress = [](int done, int total) {
                     event({{"event", "progress"}, {"done", done}, {"total", total}});
                   };
                   onPartial = [](const std::vector<pii::Entity>& soFar) {
                     event({{"event", "partial"}, {"entities", pii::EntitiesToJson(soFar)}});
                   };
                 }
                 auto found = d->DetectWithEntityProgress(text, onProgress, onPartial);
                 d->Close();
                 printJson(pii::EntitiesToJson(found));
               }};

}  // namespace
}  // namespace ordavix::probe
