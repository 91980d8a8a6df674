// The recording fake shell of ordavix-call: every event, dialog, title,
// clipboard write and opened URL becomes one output line; dialogs are
// answered from the --answers list; the drop handler the App registers is
// kept so that a script can drop files.
//
// Thread-safety: every member may be called from any thread (async calls
// and App tasks run beside the script).
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/scripted_dialogs.h"
#include "app/shell.h"
#include "tools/call/output.h"

namespace ordavix::call {

// The id of the script step the current thread runs ("" for none); echoed
// on the dialog lines that step causes.
void setCurrentStepId(std::string id);
const std::string& currentStepId();

class RecordingShell : public app::Shell {
 public:
  RecordingShell(Output& out, app::ScriptedDialogs& answers) : out_(out), answers_(answers) {}

  void Emit(std::string_view event, const app::Json& payload) override;
  // Parses the text back, so that the event prints as any other.
  void EmitJson(std::string_view event, std::string payloadJson) override;
  std::string OpenFile(const app::DialogOptions& options) override;
  std::vector<std::string> OpenMultipleFiles(const app::DialogOptions& options) override;
  std::string OpenFolder(const app::DialogOptions& options) override;
  std::string SaveFile(const app::DialogOptions& options) override;
  std::string Question(const app::QuestionOptions& options) override;
  void SetTitle(std::string_view title) override;
  void SetClipboard(std::string_view text) override;
  void OpenURL(std::string_view url) override;
  void SetDropHandler(app::DropHandler handler) override;

  // Calls the registered drop handler (nothing happens before start-up).
  void drop(const std::vector<std::string>& paths);
  // Waits until the n-th event named `name` (from 1) has been emitted.
  bool waitEvent(const std::string& name, int n, std::chrono::milliseconds timeout);

 private:
  // Records the dialog with its answer and returns the answer.
  app::Json ask(app::DialogKind kind, const app::DialogOptions& options);

  Output& out_;
  app::ScriptedDialogs& answers_;
  std::mutex mu_;  // guards the fields below
  std::condition_variable emitted_;
  std::map<std::string, int, std::less<>> eventCounts_;
  app::DropHandler dropHandler_;
};

}  // namespace ordavix::call
