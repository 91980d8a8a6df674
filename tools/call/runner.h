// Runs the steps of ordavix-call against one App and its recording shell:
// App operations (synchronous or on a worker of their own) and the
// pseudo-operations that drive the App's life cycle from a script.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "tools/call/output.h"
#include "tools/call/recording_shell.h"

namespace ordavix::call {

struct Step {
  std::string op;
  app::Json args = app::Json::array();
  std::string id;  // "" for none
  bool async = false;
};

// Parses one script line: {"op":NAME,"args":[..],"id":TEXT,"async":BOOL};
// only "op" is required. Throws Error "<why>" on anything else.
Step parseStep(const std::string& line);

class Runner {
 public:
  Runner(app::App& app, RecordingShell& shell, Output& out, bool noContext)
      : app_(app), shell_(shell), out_(out), noContext_(noContext) {}
  ~Runner() { waitAll(); }

  // OnStartup with the recording shell, unless --no-context asked to wait
  // for a __startup step.
  void start();
  void run(const Step& step);
  // Waits for every async call, then for every App task; then runs
  // OnShutdown unless a __shutdown step did.
  void finish();

 private:
  void call(const Step& step);
  void pseudo(const Step& step);
  void waitAll();
  void fail(const Step& step, const std::string& why);

  app::App& app_;
  RecordingShell& shell_;
  Output& out_;
  const bool noContext_;
  bool started_ = false;
  bool shutDown_ = false;
  std::mutex workersMu_;
  std::vector<std::thread> workers_;
};

}  // namespace ordavix::call
