// Session: one ONNX model loaded into ONNX Runtime, with named inputs and
// outputs bound by position, and the two model runs the engine makes.
//
//   auto s = NewSession(dir + "/model.onnx",
//       {"input_ids", "attention_mask", "words_mask", "text_lengths", "span_idx", "span_mask"},
//       {"logits"});
//   std::vector<float> scores = s->Infer(inputs);   // W * maxWidth * K values
//   s->Close();                                      // later runs: "onnx: session closed"
//
// Thread-safety: every method may be called from any thread. One lock covers
// a whole run (tensor creation, the run, tensor release) and Close, so runs
// on one session never overlap and Close waits for a run in progress.
// Sessions are shared (std::shared_ptr) so that a run can keep the object
// alive while another thread closes it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pii/model_inputs.h"
#include "internal/pii/ort_runtime.h"

namespace ordavix::pii {

class Session {
 public:
  Session(OrtSessionHandle handle, std::vector<std::string> inputs, std::vector<std::string> outputs);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Releases the runtime session; a second call does nothing. Never fails.
  void Close();
  bool closed() const;

  // The span model's run over the six inputs in the order the session was
  // created with; returns a copy of the [1, W, maxWidth, K] logits. Throws
  // "onnx: session closed", "<name> tensor: ...", "session.Run: ...".
  std::vector<float> Infer(const modelInputs& in);

  // The token-classification run: ids and mask of seqLen tokens; returns
  // seqLen * numLabels scores, token-major. Throws "onnx: session closed",
  // "<name> tensor: ...", "token-classification Run: ...".
  std::vector<float> RunTokenClassification(const std::vector<int64_t>& ids, const std::vector<int64_t>& mask,
                                            int64_t seqLen, int64_t numLabels);

  // The declared shape of the model's output of that name, -1 for a
  // dimension the file leaves open; nullopt when the model has no such
  // output or the session is closed. Throws Error when the runtime fails.
  std::optional<std::vector<int64_t>> OutputShape(std::string_view name) const;

 private:
  mutable std::mutex mu_;
  bool closed_ = false;
  OrtSessionHandle handle_;
  std::vector<std::string> inputs_;
  std::vector<std::string> outputs_;
};

// Time spent inside the runtime's Run calls of every session of the
// process, for benchmarks: the number of runs and their total duration.
struct InferenceTimes {
  int64_t Runs = 0;
  int64_t Nanoseconds = 0;
};
InferenceTimes inferenceTimes();

// Creates a session for the model file. Throws "init onnxruntime: ...",
// "session options: ..." or "new session: ...". Intra-op threads: the
// logical processors available to the process; inter-op threads: 1.
std::shared_ptr<Session> NewSession(const std::string& modelPath, std::vector<std::string> inputs,
                                    std::vector<std::string> outputs);

}  // namespace ordavix::pii
