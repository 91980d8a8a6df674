/*
 * Loads a model into ONNX Runtime and runs it on tensors laid over ordinary vectors. A run takes
 * the session's lock, wraps the input vectors and a preallocated score vector, hands them to the
 * runtime by position, and returns the scores once the tensors are gone. Closing takes the same
 * lock, so the native session cannot vanish in the middle of a run. Run counts and times go to
 * process-wide atomics, which sessions update without sharing a lock.
 */
#include "internal/pii/onnx_session.h"

#include <array>
#include <atomic>
#include <chrono>
#include <string_view>

#include "internal/base/error.h"
#include "internal/pii/engine_errors.h"

namespace ordavix::pii {
namespace {

// The tensors of one run; released last created first, on every way out.
class RunTensors {
 public:
  RunTensors() {
    ortCheck(ortApi().CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, info_.out()), "memory info");
  }
  RunTensors(const RunTensors&) = delete;
  RunTensors& operator=(const RunTensors&) = delete;
  // std::vector promises no order for destroying its elements, so the order is made explicit here.
  // The memory info is a member and goes after this body, when no tensor is left.
  ~RunTensors() {
    while (!values_.empty()) values_.pop_back();
  }

  // A tensor over caller-owned memory, which must outlive this object.
  template <typename T>
  OrtValue* view(std::string_view name, const T* data, std::size_t count,
                 std::initializer_list<int64_t> shape, ONNXTensorElementDataType type) {
    OrtValueHandle v;
    std::vector<int64_t> dims(shape);
    // The runtime takes a non-const pointer but does not write inputs.
    ortCheck(ortApi().CreateTensorWithDataAsOrtValue(info_.get(), const_cast<T*>(data), count * sizeof(T),
                                                     dims.data(), dims.size(), type, v.out()),
             std::string(name) + " tensor");
    // The list takes ownership before the raw pointer is handed out. When the vector grows it
    // moves the handles, not the runtime's objects, so pointers returned earlier stay valid.
    values_.push_back(std::move(v));
    return values_.back().get();
  }

 private:
  OrtMemoryInfoHandle info_;
  std::vector<OrtValueHandle> values_;
};

// Process-wide totals. They are two separate relaxed atomics, so a reader may briefly see a run
// counted whose time is not yet added.
std::atomic<int64_t> gRuns{0};
std::atomic<int64_t> gRunNanos{0};

// Runs the session and adds the time spent inside the runtime to the totals.
void timedRun(OrtSession* session, const std::vector<const char*>& inNames, OrtValue* const* inputs,
              std::size_t count, const std::vector<const char*>& outNames, OrtValue** output,
              std::string_view step) {
  auto t0 = std::chrono::steady_clock::now();
  // The output pointer is already set to a tensor, so the runtime fills that one instead of
  // allocating its own.
  OrtStatus* status =
      ortApi().Run(session, nullptr, inNames.data(), inputs, count, outNames.data(), 1, output);
  auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
  // Counted before the status is checked, so failed runs are in the totals too.
  gRuns.fetch_add(1, std::memory_order_relaxed);
  gRunNanos.fetch_add(ns, std::memory_order_relaxed);
  ortCheck(status, step);
}

// The pointers lead into the given strings, so the names must outlive the result and stay
// unchanged; a session does not alter its names after construction.
std::vector<const char*> cNames(const std::vector<std::string>& names) {
  std::vector<const char*> out;
  out.reserve(names.size());
  for (const auto& n : names) out.push_back(n.c_str());
  return out;
}

}  // namespace

Session::Session(OrtSessionHandle handle, std::vector<std::string> inputs, std::vector<std::string> outputs)
    : handle_(std::move(handle)), inputs_(std::move(inputs)), outputs_(std::move(outputs)) {}

void Session::Close() {
  std::lock_guard lock(mu_);
  if (closed_) return;
  closed_ = true;
  handle_.reset();
}

// The answer may be out of date as soon as the lock is released. The run methods therefore check
// again under their own lock instead of relying on this.
bool Session::closed() const {
  std::lock_guard lock(mu_);
  return closed_;
}

std::vector<float> Session::Infer(const modelInputs& in) {
  std::lock_guard lock(mu_);
  // Checked under the lock that the run keeps, so Close cannot release the handle between this
  // test and the run.
  if (closed_ || !handle_) throw sessionClosedError();
  // One span per start word and width: W = 10 and maxWidth = 12 give 120 spans, and with K = 5 the
  // buffer holds 600 logits.
  const int64_t spans = in.W * in.maxWidth;
  std::vector<float> logits(static_cast<std::size_t>(spans * in.K), 0.0f);
  std::array<OrtValue*, 6> inputs{};
  OrtValue* output = nullptr;
  {
    // The tensors only borrow the vectors' memory. This inner block ends before the return, so
    // they are released while the logits still exist and the lock is still held.
    RunTensors t;
    constexpr auto i64 = ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
    // The order has to match the input names given to NewSession, because names and tensors are
    // paired by position. The name passed here only labels an error message.
    inputs[0] = t.view("input_ids", in.inputIDs.data(), in.inputIDs.size(), {1, in.seqLen}, i64);
    inputs[1] =
        t.view("attention_mask", in.attentionMask.data(), in.attentionMask.size(), {1, in.seqLen}, i64);
    inputs[2] = t.view("words_mask", in.wordsMask.data(), in.wordsMask.size(), {1, in.seqLen}, i64);
    inputs[3] = t.view("text_lengths", in.textLengths.data(), in.textLengths.size(), {1, 1}, i64);
    inputs[4] = t.view("span_idx", in.spanIdx.data(), in.spanIdx.size(), {1, spans, 2}, i64);
    inputs[5] = t.view("span_mask", in.spanMask.data(), in.spanMask.size(), {1, spans},
                       ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL);
    // Laid over the logits vector, so the run writes its scores straight into the result.
    output = t.view("logits", logits.data(), logits.size(), {1, in.W, in.maxWidth, in.K},
                    ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT);
    auto inNames = cNames(inputs_);
    auto outNames = cNames(outputs_);
    // The runtime gets one count for both the names and the tensors; a shorter name list would
    // make it read past the end.
    if (inNames.size() != inputs.size() || outNames.size() != 1) {
      throw Error("session.Run: the span model session needs 6 inputs and 1 output");
    }
    timedRun(handle_.get(), inNames, inputs.data(), inputs.size(), outNames, &output, "session.Run");
  }
  return logits;
}

std::vector<float> Session::RunTokenClassification(const std::vector<int64_t>& ids,
                                                   const std::vector<int64_t>& mask, int64_t seqLen,
                                                   int64_t numLabels) {
  std::lock_guard lock(mu_);
  if (closed_ || !handle_) throw sessionClosedError();
  // One row of numLabels scores per token: with 9 labels, label j of token i is at i * 9 + j, the
  // layout decodeTokenClassification reads.
  std::vector<float> logits(static_cast<std::size_t>(seqLen * numLabels), 0.0f);
  std::array<OrtValue*, 2> inputs{};
  OrtValue* output = nullptr;
  {
    RunTensors t;
    constexpr auto i64 = ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
    inputs[0] = t.view("input_ids", ids.data(), ids.size(), {1, seqLen}, i64);
    inputs[1] = t.view("attention_mask", mask.data(), mask.size(), {1, seqLen}, i64);
    output = t.view("logits", logits.data(), logits.size(), {1, seqLen, numLabels},
                    ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT);
    auto inNames = cNames(inputs_);
    auto outNames = cNames(outputs_);
    if (inNames.size() != inputs.size() || outNames.size() != 1) {
      throw Error("token-classification Run: the session needs 2 inputs and 1 output");
    }
    timedRun(handle_.get(), inNames, inputs.data(), inputs.size(), outNames, &output,
             "token-classification Run");
  }
  return logits;
}

std::optional<std::vector<int64_t>> Session::OutputShape(std::string_view name) const {
  std::lock_guard lock(mu_);
  if (closed_ || !handle_) return std::nullopt;
  const OrtApi& api = ortApi();
  // The runtime's shared default allocator, which is not ours to release.
  OrtAllocator* allocator = nullptr;
  ortCheck(api.GetAllocatorWithDefaultOptions(&allocator), "output shape");
  std::size_t count = 0;
  ortCheck(api.SessionGetOutputCount(handle_.get(), &count), "output shape");
  for (std::size_t i = 0; i < count; ++i) {
    char* raw = nullptr;
    ortCheck(api.SessionGetOutputName(handle_.get(), i, allocator, &raw), "output shape");
    const bool same = raw && name == raw;
    // The name was allocated by the runtime for this call, so it is compared first and then freed
    // on every pass, match or not.
    if (raw) ortCheck(api.AllocatorFree(allocator, raw), "output shape");
    if (!same) continue;
    OrtHandle<OrtTypeInfo, &OrtApi::ReleaseTypeInfo> type;
    ortCheck(api.SessionGetOutputTypeInfo(handle_.get(), i, type.out()), "output shape");
    const OrtTensorTypeAndShapeInfo* tensor = nullptr;  // owned by `type`
    ortCheck(api.CastTypeInfoToTensorInfo(type.get(), &tensor), "output shape");
    if (!tensor) return std::nullopt;  // not a tensor output
    std::size_t rank = 0;
    // The rank is asked for first to size the buffer. A scalar output gives an empty vector, which
    // differs from nullopt.
    ortCheck(api.GetDimensionsCount(tensor, &rank), "output shape");
    std::vector<int64_t> dims(rank);
    ortCheck(api.GetDimensions(tensor, dims.data(), rank), "output shape");
    return dims;
  }
  return std::nullopt;
}

InferenceTimes inferenceTimes() {
  return {gRuns.load(std::memory_order_relaxed), gRunNanos.load(std::memory_order_relaxed)};
}

std::shared_ptr<Session> NewSession(const std::string& modelPath, std::vector<std::string> inputs,
                                    std::vector<std::string> outputs) {
  // Done before the first ortApi() call, which would throw the same error without this prefix.
  try {
    initRuntime();
  } catch (const Error& e) {
    throw Error::Wrap("init onnxruntime", e);
  }
  const OrtApi& api = ortApi();
  OrtSessionOptionsHandle options;
  ortCheck(api.CreateSessionOptions(options.out()), "session options");
  // Thread settings are tuning only; a refusal leaves the runtime's defaults.
  if (OrtStatus* st = api.SetIntraOpNumThreads(options.get(), availableProcessors())) api.ReleaseStatus(st);
  if (OrtStatus* st = api.SetInterOpNumThreads(options.get(), 1)) api.ReleaseStatus(st);
  OrtSessionHandle session;
  ortCheck(api.CreateSession(ortEnv(), modelPath.c_str(), options.get(), session.out()), "new session");
  // The names are stored as given; their number is checked at each run.
  return std::make_shared<Session>(std::move(session), std::move(inputs), std::move(outputs));
}

}  // namespace ordavix::pii
