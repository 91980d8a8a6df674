/*
 * Finds and opens the ONNX Runtime library, takes its function table and creates the one
 * environment. All of it happens inside a function-local static on first use, and the result, good
 * or bad, is what the accessors then hand out or throw.
 */
#include "internal/pii/ort_runtime.h"

#include <dlfcn.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "internal/base/error.h"

namespace ordavix::pii {
namespace {

constexpr const char* kLibraryName = "libonnxruntime.so.1";

std::string executableDir() {
  std::string buf(4096, '\0');
  // readlink adds no terminator and does not report truncation, so a completely filled buffer
  // counts as a failure. "/opt/app/bin/tool" gives "/opt/app/bin".
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<std::size_t>(n));
  auto slash = buf.rfind('/');
  return slash == std::string::npos ? std::string() : buf.substr(0, slash);
}

// The outcome of the one initialisation, kept for the process. The library
// handle and the environment are never released: the runtime's thread pools
// must outlive every session, and sessions may be closed during exit.
struct Runtime {
  // Either both pointers are set or failure is; load() fills the pointers only at its end.
  const OrtApi* api = nullptr;
  OrtEnv* env = nullptr;
  std::optional<Error> failure;
};

// Failures are returned, not thrown: an exception would leave the static in runtime()
// uninitialised, and the next call would load again. Nothing here may call ortApi() or ortCheck(),
// which would re-enter that initialisation.
Runtime load() {
  Runtime rt;
  std::string path = findONNXLibrary();
  const char* name = path.empty() ? kLibraryName : path.c_str();
  // Clears an older message, so that the one read below belongs to this dlopen.
  dlerror();
  void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    rt.failure = Error(why ? why : std::string("cannot open ") + name);
    return rt;
  }
  using GetApiBase = const OrtApiBase* (*)();
  auto getBase = reinterpret_cast<GetApiBase>(dlsym(lib, "OrtGetApiBase"));
  if (!getBase) {
    rt.failure = Error(std::string(name) + ": no OrtGetApiBase symbol");
    return rt;
  }
  const OrtApiBase* base = getBase();
  // Null when the library is older than the API version of the header this was built with.
  const OrtApi* api = base ? base->GetApi(ORT_API_VERSION) : nullptr;
  if (!api) {
    std::string version = base && base->GetVersionString ? base->GetVersionString() : "unknown";
    rt.failure = Error(std::string(name) + ": runtime version " + version + " does not offer API version " +
                       std::to_string(ORT_API_VERSION));
    return rt;
  }
  OrtEnv* env = nullptr;
  if (OrtStatus* st = api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "ordavix", &env)) {
    rt.failure = Error(std::string("create environment: ") + api->GetErrorMessage(st));
    api->ReleaseStatus(st);
    return rt;
  }
  // Telemetry is only an opt-out; failing to switch it off is not fatal.
  if (OrtStatus* st = api->DisableTelemetryEvents(env)) api->ReleaseStatus(st);
  rt.api = api;
  rt.env = env;
  return rt;
}

const Runtime& runtime() {
  static const Runtime rt = load();  // thread-safe one-time initialisation
  return rt;
}

}  // namespace

std::string findONNXLibrary() {
  if (const char* env = std::getenv("ORT_LIBRARY_PATH"); env && *env) return env;
  std::string dir = executableDir();
  if (!dir.empty()) {
    std::string candidate = dir + "/" + kLibraryName;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0) return candidate;
  }
  return {};
}

void initRuntime() {
  const Runtime& rt = runtime();
  if (rt.failure) throw *rt.failure;
}

const OrtApi& ortApi() {
  initRuntime();
  return *runtime().api;
}

OrtEnv* ortEnv() {
  initRuntime();
  return runtime().env;
}

void ortCheck(OrtStatus* status, std::string_view step) {
  if (!status) return;
  const OrtApi& api = *runtime().api;
  // The text belongs to the status, so it is copied before the release.
  std::string message = api.GetErrorMessage(status);
  api.ReleaseStatus(status);
  throw Error::Wrap(step, message);
}

int availableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // An affinity of 4 out of 16 processors gives 4. If the call fails, the hardware count is used,
  // which may itself be 0 when unknown.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  unsigned hw = std::thread::hardware_concurrency();
  return hw > 0 ? static_cast<int>(hw) : 1;
}

}  // namespace ordavix::pii
