/*
 * Carries out script steps on one App and prints a line for each operation's outcome. run sends
 * names beginning with "__" to pseudo and the others to call, either directly or on a new thread
 * kept in workers_. waitAll collects those threads and the App's tasks, for __wait_all, finish and
 * the destructor alike. started_ and shutDown_ record which life-cycle hooks have run, so that a
 * script and the automatic start and finish do not repeat them.
 */
#include "tools/call/runner.h"

#include <chrono>

#include "app/operations.h"
#include "internal/base/error.h"

namespace ordavix::call {

namespace {

// The limit for each __wait_event step, not for the script as a whole.
constexpr std::chrono::seconds kEventWait{30};

// A line holds either "error" or "result", never both.
app::Json resultLine(const Step& step, const app::OperationResult& r) {
  app::Json line;
  line["op"] = step.op;
  if (!step.id.empty()) line["id"] = step.id;
  if (r.error) {
    line["error"] = *r.error;
  } else {
    line["result"] = r.value;
  }
  return line;
}

}  // namespace

Step parseStep(const std::string& text) {
  // A syntax error gives a discarded value, reported below as an Error like every other mistake in
  // a step.
  const app::Json j = app::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) throw Error("not JSON");
  if (!j.is_object()) throw Error("a step must be a JSON object");
  Step step;
  for (const auto& [key, value] : j.items()) {
    if (key == "op") {
      if (!value.is_string() || value.get<std::string>().empty()) throw Error("\"op\" must be a name");
      step.op = value.get<std::string>();
    } else if (key == "args") {
      if (!value.is_array() && !value.is_null()) throw Error("\"args\" must be a JSON array");
      // A null "args" is accepted and leaves the default [].
      if (value.is_array()) step.args = value;
    } else if (key == "id") {
      if (!value.is_string()) throw Error("\"id\" must be a text");
      step.id = value.get<std::string>();
    } else if (key == "async") {
      if (!value.is_boolean()) throw Error("\"async\" must be true or false");
      step.async = value.get<bool>();
    } else {
      // Refusing unknown members makes a misspelt "async" an error instead of a step that silently
      // runs synchronously.
      throw Error("unknown member \"" + key + "\"");
    }
  }
  if (step.op.empty()) throw Error("a step needs \"op\"");
  return step;
}

void Runner::start() {
  if (noContext_) return;
  app::OnStartup(app_, &shell_);
  started_ = true;
}

void Runner::run(const Step& step) {
  // Pseudo-operations run on the script's own thread; their "async" member has no effect.
  if (step.op.starts_with("__")) {
    pseudo(step);
    return;
  }
  if (!step.async) {
    call(step);
    return;
  }
  std::lock_guard lock(workersMu_);
  // The step is captured by value, so the worker does not depend on the caller's object staying
  // alive.
  workers_.emplace_back([this, step] { call(step); });
}

void Runner::call(const Step& step) {
  setCurrentStepId(step.id);
  const app::OperationResult r = app::CallOperation(app_, step.op, step.args);
  out_.line(resultLine(step, r));
  // Cleared because the script's thread is used again: a later __drop sets no id, and dialogs its
  // handler opens on this thread would carry this step's.
  setCurrentStepId("");
}

// Prints an ordinary error line and lets the script go on. A pseudo-operation that succeeds prints
// no line of its own.
void Runner::fail(const Step& step, const std::string& why) { out_.line(resultLine(step, {nullptr, why})); }

void Runner::pseudo(const Step& step) {
  const app::Json& a = step.args;
  if (step.op == "__startup") {
    // A second __startup, or one after start has already run the hook, does nothing.
    if (!started_) {
      app::OnStartup(app_, &shell_);
      started_ = true;
    }
  } else if (step.op == "__drop") {
    if (a.size() != 1 || !a[0].is_array()) return fail(step, "bad arguments for __drop: expected [[paths]]");
    // All paths are checked before the drop, so one that is not a text means that none are
    // dropped.
    std::vector<std::string> paths;
    for (const auto& p : a[0]) {
      if (!p.is_string()) return fail(step, "bad arguments for __drop: every path must be a text");
      paths.push_back(p.get<std::string>());
    }
    shell_.drop(paths);
  } else if (step.op == "__wait_event") {
    if (a.empty() || a.size() > 2 || !a[0].is_string() || (a.size() == 2 && !a[1].is_number_integer())) {
      return fail(step, "bad arguments for __wait_event: expected [NAME] or [NAME, N]");
    }
    const std::string name = a[0].get<std::string>();
    // Without N the first event of that name is enough.
    const int n = a.size() == 2 ? a[1].get<int>() : 1;
    if (!shell_.waitEvent(name, n, kEventWait)) {
      fail(step, "timed out waiting for event " + name + " #" + std::to_string(n));
    }
  } else if (step.op == "__wait_all") {
    waitAll();
  } else if (step.op == "__shutdown") {
    // Like the real hook, this does not wait for running calls.
    app::OnShutdown(app_);
    shutDown_ = true;
  } else {
    fail(step, "unknown operation " + step.op);
  }
}

void Runner::waitAll() {
  // An async call may start App tasks, and a task may in principle start
  // more: wait until both are quiet at once.
  for (;;) {
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(workersMu_);
      // The threads are taken out under the lock but joined without it, so the lock is not held
      // during a long call.
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
    app_.waitTasks();
    std::lock_guard lock(workersMu_);
    if (workers_.empty()) return;
  }
}

void Runner::finish() {
  waitAll();
  // Also runs when no start-up took place, as with --no-context and no __startup step.
  if (!shutDown_) app::OnShutdown(app_);
  shutDown_ = true;
}

}  // namespace ordavix::call
