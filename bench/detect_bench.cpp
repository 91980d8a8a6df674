// A long text through the whole detection run with a generated span model:
// time per window inside ONNX Runtime's Run and outside it (encoding,
// decoding, merging, post-processing, callbacks).
//
//   build/bin/bench_detect [--words 50000] [--hidden 768 --layers 24] [--partial]
//
// --partial passes a partial-result callback as the App does (each partial
// list turned into its event's JSON text), so that the partial results'
// post-processing counts as time outside the runtime. Goal with --partial,
// --hidden 768 --layers 24 and 50,000 words: under 5% outside.
//
// --hidden/--layers give the generated model work of a realistic size (that
// many [tokens x hidden] x [hidden x hidden] products per window), so that
// the share outside the runtime can be judged against a real-size model.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal/pii/detector.h"
#include "internal/pii/entity.h"
#include "internal/pii/onnx_session.h"
#include "tests/support/span_fixture.h"

namespace {

using namespace ordavix;

std::string legalText(int words) {
  static const char* kWords[] = {"Die",     "Parteien", "vereinbaren", "Folgendes:", "Anna",  "Müller",
                                 "wohnt",   "in",       "Zürich,",     "und",        "der",   "Vertrag",
                                 "beginnt", "am",       "1.",          "März",       "2024.", "Art.\n"};
  std::string s;
  for (int i = 0; i < words; ++i) {
    s += kWords[i % (sizeof kWords / sizeof *kWords)];
    s += ' ';
  }
  return s;
}

bool flag(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

long arg(int argc, char** argv, const char* name, long def) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::strtol(argv[i + 1], nullptr, 10);
  }
  return def;
}

}  // namespace

int main(int argc, char** argv) {
  const int words = static_cast<int>(arg(argc, argv, "--words", 50000));
  const long hidden = arg(argc, argv, "--hidden", 0), layers = arg(argc, argv, "--layers", 0);
  testing::SpanModelFolder folder(nlohmann::json{{"hidden", hidden}, {"layers", layers}});
  folder.score("Anna Müller", "person", 10).score("Zürich", "location", 8.5);
  auto d = pii::NewDetector("", "", "");
  d->LoadModel(folder.build());
  const std::string text = legalText(words);

  d->Detect(legalText(300));  // warm-up: first runs allocate the runtime's buffers
  const pii::InferenceTimes before = pii::inferenceTimes();
  int windows = 0;
  auto t0 = std::chrono::steady_clock::now();
  int partials = 0;
  std::size_t eventBytes = 0;
  double callbackMs = 0;
  pii::PartialFn partial;
  if (flag(argc, argv, "--partial")) {
    partial = [&](const std::vector<pii::Entity>& soFar) {
      const auto c0 = std::chrono::steady_clock::now();
      // As the App's event: its payload's JSON text, written directly.
      std::string event = "{\"gen\":1,\"entities\":";
      pii::AppendEntitiesJson(event, soFar);
      event += '}';
      eventBytes += event.size();
      ++partials;
      callbackMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c0).count();
    };
  }
  auto found = d->DetectWithEntityProgress(
      text, [&](int, int total) { windows = total; }, partial);
  const double totalMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const pii::InferenceTimes after = pii::inferenceTimes();

  const long runs = static_cast<long>(after.Runs - before.Runs);
  const double insideMs = static_cast<double>(after.Nanoseconds - before.Nanoseconds) / 1e6;
  const double outsideMs = totalMs - insideMs;
  std::printf(
      "detect: %d words, %zu entities, %d windows (%ld model runs after halving), model hidden=%ld "
      "layers=%ld\n",
      words, found.size(), windows, runs, hidden, layers);
  if (partial) {
    std::printf("  %d partial results (%zu bytes of events, %.1f ms per event)\n", partials, eventBytes,
                partials ? callbackMs / partials : 0.0);
  }
  std::printf("  total %.1f ms; per window: inside ONNX Runtime %.3f ms, outside %.3f ms (%.1f%% outside)\n",
              totalMs, insideMs / windows, outsideMs / windows, 100.0 * outsideMs / totalMs);
  d->Close();
  return 0;
}
