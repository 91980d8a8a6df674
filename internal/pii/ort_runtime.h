// The process-wide ONNX Runtime: finding and loading its shared library,
// the one environment, and move-only owners for every runtime handle.
//
// The library is opened with dlopen on the first session creation, from
// ORT_LIBRARY_PATH when that is set, else libonnxruntime.so.1 beside the
// executable, else by its plain name through the system loader. The outcome
// of that first attempt is kept for the life of the process: a failed load is
// never retried.
//
//   const OrtApi& api = ortApi();             // throws the kept init error
//   OrtHandle<OrtSessionOptions, &OrtApi::ReleaseSessionOptions> opts;
//   ortCheck(api.CreateSessionOptions(opts.out()), "session options");
//
// Thread-safety: initRuntime/ortApi/ortEnv may be called from any thread;
// the first call initialises once and every caller sees the same outcome.
// An OrtHandle is a plain owner, to be used by one thread at a time.
#pragma once

#include <onnxruntime_c_api.h>

#include <string>
#include <string_view>
#include <utility>

namespace ordavix::pii {

// The library path to open: ORT_LIBRARY_PATH when set and not empty (not
// checked), else libonnxruntime.so.1 in the executable's folder when that
// file exists, else empty (open by plain name).
std::string findONNXLibrary();

// Loads the library, creates the environment and switches telemetry off,
// once per process. Throws the first call's Error on every call after a
// failure (the loader's message, e.g. "...: cannot open shared object file").
void initRuntime();

// The runtime's function table and environment; both call initRuntime().
const OrtApi& ortApi();
OrtEnv* ortEnv();

// Throws Error::Wrap(step, runtime message) when status is not null; the
// status is released either way.
void ortCheck(OrtStatus* status, std::string_view step);

// Logical processors the process may run on (its CPU affinity), at least 1.
int availableProcessors();

// Owns one runtime object and releases it with the given OrtApi member.
template <typename T, auto Release>
class OrtHandle {
 public:
  OrtHandle() = default;
  explicit OrtHandle(T* p) : p_(p) {}
  OrtHandle(const OrtHandle&) = delete;
  OrtHandle& operator=(const OrtHandle&) = delete;
  OrtHandle(OrtHandle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  OrtHandle& operator=(OrtHandle&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~OrtHandle() { reset(); }

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For the runtime's out-parameters; releases what was held before.
  T** out() {
    reset();
    return &p_;
  }
  void reset() {
    if (p_) (ortApi().*Release)(std::exchange(p_, nullptr));
  }

 private:
  T* p_ = nullptr;
};

using OrtSessionHandle = OrtHandle<OrtSession, &OrtApi::ReleaseSession>;
using OrtSessionOptionsHandle = OrtHandle<OrtSessionOptions, &OrtApi::ReleaseSessionOptions>;
using OrtValueHandle = OrtHandle<OrtValue, &OrtApi::ReleaseValue>;
using OrtMemoryInfoHandle = OrtHandle<OrtMemoryInfo, &OrtApi::ReleaseMemoryInfo>;

}  // namespace ordavix::pii
