// The detection run of Detector: windows, halving, progress, partial
// results, cancellation and the mapping back to the caller's text.
#include <chrono>
#include <optional>

#include "internal/base/error.h"
#include "internal/pii/detection_text.h"
#include "internal/pii/detector.h"
#include "internal/pii/engine_errors.h"
#include "internal/pii/language.h"
#include "internal/pii/onnx_session.h"
#include "internal/pii/post_process.h"
#include "internal/pii/rules/steps.h"
#include "internal/pii/rules/text_scans.h"
#include "internal/pii/span_model.h"
#include "internal/pii/tokenizer.h"

namespace ordavix::pii {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPartialInterval = std::chrono::milliseconds(500);
constexpr int kMaxSplitDepth = 6;

std::vector<TextChunk> cutWindows(const Chunker& chunker, std::string_view text) {
  try {
    return chunker.ChunkText(text);
  } catch (const Error& e) {
    throw Error::Wrap("chunk", e);
  }
}

// The window results of a run so far: entities relative to each window and
// each window's start in the normalised text.
struct WindowResults {
  std::vector<std::vector<Entity>> entities;
  std::vector<int64_t> starts;
};

}  // namespace

std::optional<std::vector<Entity>> Detector::inferIfFits(std::string_view window,
                                                         const std::vector<std::string>& labels,
                                                         TokenIDMemo* memo) {
  // The model is looked up afresh for every window, so a Close between
  // windows is seen at the next one.
  Model m = model();
  if (memo) memo->use(m.tokenizer);
  std::optional<modelInputs> in;
  try {
    in = encodeBatchIfFits(m.tokenizer.get(), window, labels, maxWidth_, memo);
  } catch (const Error& e) {
    throw Error::Wrap("encode", e);
  }
  if (!in) return std::nullopt;
  if (in->W == 0) return std::vector<Entity>{};
  std::vector<float> scores;
  try {
    if (!m.session) throw sessionClosedError();
    scores = m.session->Infer(*in);
  } catch (const Error& e) {
    throw Error::Wrap("infer", e);
  }
  return decodeLogits(scores, *in, window, labels);
}

std::vector<Entity> Detector::runInference(std::string_view window, const std::vector<std::string>& labels,
                                           TokenIDMemo* memo) {
  std::optional<std::vector<Entity>> found = inferIfFits(window, labels, memo);
  if (!found) throw Error::Wrap("encode", inputTooLongError());
  return std::move(*found);
}

std::vector<Entity> Detector::runInferenceRecursive(std::string_view window,
                                                    const std::vector<std::string>& labels, int depth,
                                                    TokenIDMemo* memo) {
  // The halves of a window too long for the model reuse the ids its own
  // encoding found; a run passes one memo for all its windows. Halving is
  // the common case for long windows, so it goes without an exception.
  std::optional<TokenIDMemo> own;
  if (!memo) memo = &own.emplace();
  if (std::optional<std::vector<Entity>> found = inferIfFits(window, labels, memo)) return std::move(*found);
  const Error tooLong = Error::Wrap("encode", inputTooLongError());
  if (depth >= kMaxSplitDepth) {
    throw Error::Wrap("chunk still too long after " + std::to_string(depth) + " splits", tooLong);
  }
  WindowSplit split = splitOnWordBoundary(window);
  if (split.RightOffset <= 0 || split.RightOffset >= static_cast<int64_t>(window.size())) {
    throw Error::Wrap("chunk has no word boundary to split on", tooLong);
  }
  std::vector<Entity> out = runInferenceRecursive(split.Left, labels, depth + 1, memo);
  std::vector<Entity> right = runInferenceRecursive(split.Right, labels, depth + 1, memo);
  for (Entity& e : right) {
    e.Start += split.RightOffset;
    e.End += split.RightOffset;
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<Entity> Detector::DetectWithEntityProgressCtx(std::stop_token stop, std::string_view text,
                                                          const ProgressFn& progress,
                                                          const PartialFn& partial) {
  if (text.empty()) return {};
  {
    Model m = model();
    if (!m.tokenizer || !m.session) throw tokenizerNotLoadedError();
  }
  const std::vector<std::string> labels = Labels();
  PostProcessRun run;
  run.SkipNumbers = SkipNumbers.load();

  const DetectionText norm = normalizeTextForDetection(text);
  run.Lang = DetectLanguage(norm.Text);
  {
    std::lock_guard lock(mu_);
    latestLanguage_ = run.Lang;
  }
  const std::vector<TextChunk> windows = cutWindows(chunker_, norm.Text);
  if (windows.empty()) return {};
  const int n = static_cast<int>(windows.size());
  if (progress) progress(0, n);

  // What the rules find in the text alone is found once, for every partial
  // result and the final list.
  TextScans scans(norm.Text);
  TokenIDMemo memo;
  // Partial results merge the windows as they come; without them the final
  // list merges them once.
  std::optional<WindowMerge> merge;
  if (partial) {
    std::vector<int64_t> windowStarts;
    for (const TextChunk& w : windows) windowStarts.push_back(w.StartChar);
    run.Merge = &merge.emplace(std::move(windowStarts));
  }
  WindowResults done;
  done.entities.reserve(windows.size());
  done.starts.reserve(windows.size());
  // The partial result over every window: the final list goes on from it.
  std::optional<std::vector<Entity>> lastPartial;
  Clock::time_point lastPartialAt = Clock::now();
  for (int i = 0; i < n; ++i) {
    if (stop.stop_requested()) throw cancelledError();
    const TextChunk& w = windows[static_cast<std::size_t>(i)];
    done.entities.push_back(runInferenceRecursive(w.Text, labels, 0, &memo));
    done.starts.push_back(w.StartChar);
    if (progress) progress(i + 1, n);
    if (!partial || !(i == 0 || i == n - 1 || Clock::now() - lastPartialAt >= kPartialInterval)) continue;
    std::optional<std::vector<Entity>> soFar;
    try {
      TextScans::Use use(scans);
      std::vector<Entity> found = postProcessEntities(norm.Text, done.entities, done.starts, true, run);
      if (i == n - 1) lastPartial = found;
      soFar = remapEntitiesToOriginal(std::move(found), norm, text);
    } catch (const Error&) {
      // A failed intermediate result is skipped; the final one reports.
    }
    if (!soFar) continue;
    partial(*soFar);
    lastPartialAt = Clock::now();
  }
  {
    std::lock_guard lock(mu_);
    run.Ner2 = ner2_;
  }
  TextScans::Use use(scans);
  std::vector<Entity> found = lastPartial
                                  ? finishPostProcessing(norm.Text, std::move(*lastPartial), run)
                                  : postProcessEntities(norm.Text, done.entities, done.starts, false, run);
  return remapEntitiesToOriginal(std::move(found), norm, text);
}

std::vector<Entity> Detector::DetectModelOnly(std::string_view text) {
  if (text.empty()) return {};
  {
    Model m = model();
    if (!m.tokenizer || !m.session) throw tokenizerNotLoadedError();
  }
  const std::vector<std::string> labels = Labels();
  const DetectionText norm = normalizeTextForDetection(text);
  WindowResults done;
  TokenIDMemo memo;
  for (const TextChunk& w : cutWindows(chunker_, norm.Text)) {
    done.entities.push_back(runInferenceRecursive(w.Text, labels, 0, &memo));
    done.starts.push_back(w.StartChar);
  }
  std::vector<Entity> merged;
  try {
    merged = MergeEntities(done.entities, done.starts);
  } catch (const Error& e) {
    throw Error::Wrap("merge", e);
  }
  return remapEntitiesToOriginal(applyLabelThresholds(merged), norm, text);
}

std::vector<Entity> Detector::DetectFromChunkResults(std::string_view text,
                                                     const std::vector<std::vector<Entity>>& chunkResults,
                                                     const std::vector<int64_t>& chunkOffsets) {
  PostProcessRun run;
  run.Lang = LatestLanguage();
  run.SkipNumbers = SkipNumbers.load();
  return postProcessChunkResults(text, chunkResults, chunkOffsets, run);
}

}  // namespace ordavix::pii
