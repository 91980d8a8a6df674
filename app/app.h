// App: the one service object whose operations the page calls. It holds the
// loaded detection engine, the settings, private copies of the text most
// recently analysed (so that they can be zeroed), the detection generation,
// and the shell context through which every event and dialog goes.
//
//   std::unique_ptr<App> app = NewApp();
//   OnStartup(*app, &shell);                 // events and dialogs work from here on
//   OperationResult r = CallOperation(*app, "GetVersion", Json::array());
//   OnShutdown(*app);
//
// The operations themselves are free functions over an App&, one file per
// group (dialogs.h, language.h, version.h, ...), and are bound to the page in
// operations.cpp.
//
// Thread-safety: any operation may run beside any other. `mu` guards the
// detector, the model folder, the settings and the caches; `detectMu`
// guards the generation and its cancel function; the two are never held
// together, and `mu` is held only for short reads and writes (never during
// extraction, detection, loading or writing), except while shutting down and
// wiping.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"
#include "app/tasks.h"
#include "internal/pii/detector.h"
#include "internal/pii/entity.h"

namespace ordavix::security {
class NetworkGate;
}

namespace ordavix::app {

inline constexpr std::string_view AppVersion = "1.0.1";

struct AppOptions {
  // The gate of the version check; null: the process-wide gate.
  const security::NetworkGate* gate = nullptr;
};

class App {
 public:
  explicit App(AppOptions options = {});
  // Waits for every task the App started.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The shell context, kept by OnStartup; null before it ("no context").
  std::atomic<Shell*> ctx{nullptr};

  std::mutex mu;                            // guards the fields down to lastEntities
  std::shared_ptr<pii::Detector> detector;  // set once by the first successful load
  std::string modelDir;                     // the folder the detector was loaded from
  bool roundNumbers = false;
  std::string redactStyle;
  std::string lastText;                   // private copy of the text most recently analysed
  std::vector<pii::Entity> lastEntities;  // private copies of its entities

  std::mutex detectMu;  // guards the two fields below
  int64_t detectGen = 0;
  std::stop_source detectCancel{
      std::nostopstate};  // the running cancellable detection's; none: no stop state

  Shell* shell() const { return ctx.load(); }
  const security::NetworkGate& gate() const;

  // Emits through the shell when there is a context; silently drops the
  // event otherwise. Never fails.
  void safeEmit(std::string_view event, const Json& payload) const;
  // safeEmit with the payload already written as JSON text (Shell::EmitJson).
  void safeEmitJson(std::string_view event, std::string payloadJson) const;
  // safeEmit with one string value.
  void emit(std::string_view event, std::string_view value) const;
  // "status" with {"text": text, "kind": kind}.
  void emitStatus(std::string_view text, std::string_view kind) const;

  // Replaces the private caches by fresh copies of text and entities (Text
  // and Original copied byte for byte), zeroing the old ones first. Takes mu.
  void cacheForWipe(std::string_view text, const std::vector<pii::Entity>& entities);
  // Zeroes and empties the caches and the model folder. The caller holds mu.
  void wipeInternal();

  // Runs fn on a task of its own and returns at once; waitTasks waits for
  // every task started so far (and any they start) to end.
  void startTask(std::function<void()> fn) { tasks_.run(std::move(fn)); }
  void waitTasks() { tasks_.wait(); }

 private:
  const security::NetworkGate* gate_;
  TaskGroup tasks_;
};

// The one App of the process: redaction style from the preferences file,
// round numbers off, no detector, no context.
std::unique_ptr<App> NewApp(AppOptions options = {});

// The shell's start-up hook: keeps the context, sweeps stale temporary files
// and registers the native file-drop handler. Loads no model.
void OnStartup(App& app, Shell* shell);
// The shell's shutdown hook: closes and drops the detector, wipes the caches
// and the model folder, and has freed memory reclaimed, all under mu. A
// running detection is not cancelled.
void OnShutdown(App& app);

// Bound: zeroes the caches and the model folder; the detector stays loaded.
void WipeSession(App& app);

}  // namespace ordavix::app
