// detect: a full detection run over stdin with a model folder.
#include <iostream>

#include "internal/pii/detector.h"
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

Command detect{"detect", "detect --model DIR [--labels a,b] [--round] [--progress] < text", [](Args& a) {
  std::string dir = a.require("model");
  std::optional<std::string> labels = a.value("labels");
  bool round = a.flag("round");
  bool progress = a.flag("progress");
  a.done();
  std::string text = readStdin();
  auto d = pii::NewDetector("", "", "");
  d->LoadModel(dir);
  if (labels) d->SetLabels(splitLabels(*labels));
  d->SkipNumbers = !round;
  pii::ProgressFn onProgress;
  pii::PartialFn onPartial;
  if (progress) {
    onProgress = [](int done, int total) { event({{"event", "progress"}, {"done", done}, {"total", total}}); };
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
