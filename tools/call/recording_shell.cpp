/*
 * Turns each call the App makes on its shell into a JSON line and, for dialogs, a scripted reply.
 * A dialog method builds its line, takes the next answer, prints both together and only then
 * converts the answer to its return type. Events are printed and then counted under mu_, which is
 * what waitEvent waits on. The drop handler is kept under the same mutex until drop calls it.
 */
#include "tools/call/recording_shell.h"

namespace ordavix::call {

namespace {

// One id per thread, so async steps running side by side do not mix theirs. A dialog raised on a
// thread that never set an id prints without one.
thread_local std::string stepId;

app::Json filtersJson(const std::vector<app::FileFilter>& filters) {
  // Made an array from the start, so that no filters prints as [] and not null.
  app::Json list = app::Json::array();
  for (const auto& f : filters) {
    app::Json one;
    one["name"] = f.Name;
    one["patterns"] = f.Patterns;
    list.push_back(std::move(one));
  }
  return list;
}

app::Json dialogLine(app::DialogKind kind) {
  app::Json line;
  line["dialog"] = app::dialogKindName(kind);
  if (!stepId.empty()) line["id"] = stepId;
  return line;
}

}  // namespace

void setCurrentStepId(std::string id) { stepId = std::move(id); }
const std::string& currentStepId() { return stepId; }

void RecordingShell::Emit(std::string_view event, const app::Json& payload) {
  app::Json line;
  line["event"] = event;
  line["payload"] = payload;
  // Printed before the count goes up, so that a script waiting for this
  // event sees its line before anything it does next.
  out_.line(line);
  std::lock_guard lock(mu_);
  // Counts run from the shell's creation and are never reset.
  ++eventCounts_[std::string(event)];
  emitted_.notify_all();
}

void RecordingShell::EmitJson(std::string_view event, std::string payloadJson) {
  // Text that is not JSON makes parse throw, and then nothing is printed or counted.
  Emit(event, app::Json::parse(payloadJson));
}

app::Json RecordingShell::ask(app::DialogKind kind, const app::DialogOptions& options) {
  app::Json line = dialogLine(kind);
  line["title"] = options.Title;
  line["default"] = options.DefaultName;
  line["filters"] = filtersJson(options.Filters);
  // Each dialog uses up one answer, so the list must follow the order in which dialogs open. The
  // raw answer is printed before the caller converts it, so the line shows what the list held.
  app::Json answer = answers_.take();
  line["answer"] = answer;
  out_.line(line);
  return answer;
}

std::string RecordingShell::OpenFile(const app::DialogOptions& options) {
  return app::replyText(ask(app::DialogKind::Open, options), app::DialogKind::Open);
}

std::vector<std::string> RecordingShell::OpenMultipleFiles(const app::DialogOptions& options) {
  return app::replyPaths(ask(app::DialogKind::OpenMultiple, options));
}

std::string RecordingShell::OpenFolder(const app::DialogOptions& options) {
  return app::replyText(ask(app::DialogKind::Folder, options), app::DialogKind::Folder);
}

std::string RecordingShell::SaveFile(const app::DialogOptions& options) {
  return app::replyText(ask(app::DialogKind::Save, options), app::DialogKind::Save);
}

// Does not go through ask because its options differ; it prints an empty "filters" so that the
// line has the members of the file dialogs as well.
std::string RecordingShell::Question(const app::QuestionOptions& options) {
  app::Json line = dialogLine(app::DialogKind::Question);
  line["title"] = options.Title;
  line["message"] = options.Message;
  line["buttons"] = options.Buttons;
  line["default"] = options.DefaultButton;
  line["cancel"] = options.CancelButton;
  line["filters"] = app::Json::array();
  app::Json answer = answers_.take();
  line["answer"] = answer;
  out_.line(line);
  return app::replyText(answer, app::DialogKind::Question);
}

void RecordingShell::SetTitle(std::string_view title) { out_.line({{"title", title}}); }
void RecordingShell::SetClipboard(std::string_view text) { out_.line({{"clipboard", text}}); }
void RecordingShell::OpenURL(std::string_view url) { out_.line({{"open-url", url}}); }

void RecordingShell::SetDropHandler(app::DropHandler handler) {
  std::lock_guard lock(mu_);
  dropHandler_ = std::move(handler);
}

void RecordingShell::drop(const std::vector<std::string>& paths) {
  app::DropHandler handler;
  {
    std::lock_guard lock(mu_);
    // Copied under the lock but called outside it: a handler that emits an event takes mu_ again
    // in Emit and would otherwise deadlock.
    handler = dropHandler_;
  }
  if (handler) handler(0, 0, paths);
}

// Looks at the total so far, so an event emitted before the call counts. With n = 2 and one
// earlier event, it waits for one more. The name must have occurred at least once, even for n = 0.
// Returns false on timeout.
bool RecordingShell::waitEvent(const std::string& name, int n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  return emitted_.wait_for(lock, timeout, [&] {
    auto it = eventCounts_.find(name);
    return it != eventCounts_.end() && it->second >= n;
  });
}

}  // namespace ordavix::call
