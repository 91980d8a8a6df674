// Detector: the loaded detection engine. It owns the span model's tokenizer
// and inference session, the label prompt, the window settings and an
// optional secondary model, and runs detections: normalise the text, guess
// its language, cut it into word windows, run each window through the span
// model (halving windows over the model's length), report progress and
// partial results between windows, and post-process the findings.
//
//   auto d = NewDetector("", "", "");
//   d->LoadModelWithProgress(folder, [](std::string_view step) { show(step); });
//   std::vector<Entity> found = d->DetectWithEntityProgressCtx(stop, text,
//       [](int done, int total) { ... }, [](const std::vector<Entity>& soFar) { ... });
//
// Offsets of every returned entity are byte offsets into the text exactly as
// the caller passed it (a byte-order mark and carriage returns included).
//
// Thread-safety: every method may be called from any thread. Several
// detections may run on one detector at once; each reads the labels, the
// SkipNumbers setting and its own language guess once at its start. The
// session's lock serialises their model runs. Close may be called while
// detections run: it waits for a model run or an encoding in progress, and a
// detection that reaches its next window afterwards fails with
// "encode: pii: tokenizer not loaded" or "infer: onnx: session closed".
// Callbacks run synchronously on the detecting thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/tunables.h"
#include "internal/pii/words.h"

namespace ordavix::pii {

class NER2;
class Session;
class Tokenizer;
class TokenIDMemo;

struct Config {
  std::string ModelID;        // the span model's identifier (kept for reference)
  std::string ModelRevision;  // its revision, 40 hex digits
  std::string CacheDir;       // a cache folder (kept for reference)
};

// The label prompt used until SetLabels is called (17 labels).
const std::vector<std::string>& defaultLabels();

using LoadProgressFn = std::function<void(std::string_view step)>;
using ProgressFn = std::function<void(int done, int total)>;
using PartialFn = std::function<void(const std::vector<Entity>& soFar)>;

class Detector {
 public:
  explicit Detector(Config config);
  ~Detector();
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;

  // Loads "model.onnx" and "tokenizer.json" from the folder, reporting each
  // step. On any failure the previous model stays loaded and working.
  // Throws "model.onnx missing in <folder>: ...", "tokenizer.json missing in
  // <folder>: ...", "load tokenizer: ..." or "load onnx session: ...".
  void LoadModelWithProgress(const std::string& folder, const LoadProgressFn& progress);
  void LoadModel(const std::string& folder) { LoadModelWithProgress(folder, nullptr); }

  // Closes the session, the tokenizer and the secondary model and forgets
  // them; a second call finds nothing to close. Never fails.
  void Close();

  // An empty list restores defaultLabels(). Affects runs that start later.
  void SetLabels(std::vector<std::string> labels);
  std::vector<std::string> Labels() const;

  void SetNER2(std::shared_ptr<NER2> model);
  bool HasNER2() const;

  // The full detection run. Throws the cancellation error (kCancelled,
  // unwrapped) when `stop` is requested before a window, "pii: tokenizer not
  // loaded" without a model, "chunk: ...", a window's error ("encode: ...",
  // "infer: ...", "chunk has no word boundary to split on: ...", "chunk still
  // too long after 6 splits: ...") or "merge: ...". Never a partial list.
  std::vector<Entity> DetectWithEntityProgressCtx(std::stop_token stop, std::string_view text,
                                                  const ProgressFn& progress, const PartialFn& partial);
  std::vector<Entity> DetectWithEntityProgress(std::string_view text, const ProgressFn& progress,
                                               const PartialFn& partial) {
    return DetectWithEntityProgressCtx({}, text, progress, partial);
  }
  std::vector<Entity> DetectWithProgress(std::string_view text, const ProgressFn& progress) {
    return DetectWithEntityProgressCtx({}, text, progress, nullptr);
  }
  std::vector<Entity> Detect(std::string_view text) {
    return DetectWithEntityProgressCtx({}, text, nullptr, nullptr);
  }

  // The span model alone: windows, halving, merge and score floors, mapped
  // back to the caller's offsets; no language, rules or callbacks.
  std::vector<Entity> DetectModelOnly(std::string_view text);

  // The post-processing (without the secondary model) over window results
  // computed elsewhere, offsets in `text`, with the latest language.
  std::vector<Entity> DetectFromChunkResults(std::string_view text,
                                             const std::vector<std::vector<Entity>>& chunkResults,
                                             const std::vector<int64_t>& chunkOffsets);

  // The language guessed by the most recent run; empty before any.
  std::string LatestLanguage() const;

  // One window through the span model, halving it (up to 6 levels) while
  // its encoding exceeds the model's length. Offsets relative to `window`.
  // The memo, if any, serves the window and its halves (and, passed by a
  // run, every window of it).
  std::vector<Entity> runInferenceRecursive(std::string_view window, const std::vector<std::string>& labels,
                                            int depth, TokenIDMemo* memo = nullptr);
  std::vector<Entity> runInference(std::string_view window, const std::vector<std::string>& labels,
                                   TokenIDMemo* memo = nullptr);

  const Config& config() const { return config_; }
  const Chunker& chunker() const { return chunker_; }
  int64_t maxSpanWidth() const { return maxWidth_; }

  // When true the number rule does not run; written by the settings layer
  // while runs may be going on, read once at each run's start.
  std::atomic<bool> SkipNumbers{false};

 private:
  struct Model {
    std::shared_ptr<Tokenizer> tokenizer;
    std::shared_ptr<Session> session;
  };
  Model model() const;
  // runInference, with nothing for a window whose encoding is too long.
  std::optional<std::vector<Entity>> inferIfFits(std::string_view window,
                                                 const std::vector<std::string>& labels, TokenIDMemo* memo);

  const Config config_;
  const Chunker chunker_{kWindowWords, kWindowOverlap};
  const int64_t maxWidth_ = kMaxSpanWidth;

  mutable std::mutex mu_;  // guards the fields below
  std::shared_ptr<Tokenizer> tokenizer_;
  std::shared_ptr<Session> session_;
  std::shared_ptr<NER2> ner2_;
  std::vector<std::string> labels_;
  std::string latestLanguage_;
};

// A detector with no model: an empty identifier, revision or cache folder
// takes the built-in default (the cache folder: defaultCacheDir()).
std::unique_ptr<Detector> NewDetector(const std::string& modelID, const std::string& modelRevision,
                                      const std::string& cacheDir);

// HasNER2 of a possibly missing detector.
inline bool HasNER2(const Detector* d) { return d && d->HasNER2(); }

// The split point of a window that is too long: the white-space character
// nearest its middle (by characters). Left: the bytes before it; right: the
// bytes after it; offset: the right part's byte offset (0 when none).
struct WindowSplit {
  std::string_view Left;
  std::string_view Right;
  int64_t RightOffset = 0;
};
WindowSplit splitOnWordBoundary(std::string_view text);

}  // namespace ordavix::pii
