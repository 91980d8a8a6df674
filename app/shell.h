// Shell: what the App needs from the desktop around it, and nothing more.
// The GTK window (shell/) implements it for real; ordavix-call implements a
// recording fake. The App never includes GTK or WebKit.
//
//   if (Shell* s = app.shell()) {
//     std::string path = s->OpenFile({"Choose a PDF or Word document", "",
//                                     {{"Documents (*.pdf, *.docx)", {"*.pdf", "*.docx"}}}});
//     if (path.empty()) return "";   // the user cancelled
//   }
//
// A cancelled dialog answers with "" (or an empty list), never an error; a
// dialog that fails throws ordavix::Error with its text.
//
// Thread-safety: every member may be called from any App thread (a worker of
// the bridge, a task of the App). Emit never blocks the caller; the dialogs
// block the calling thread until the user answers.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ordavix::app {

// Every JSON value the App exchanges with the page: objects keep their
// members in the order they were set.
using Json = nlohmann::ordered_json;

// A file filter: its display name and its patterns ("*.pdf"), matched by the
// shell without regard to letter case.
struct FileFilter {
  std::string Name;
  std::vector<std::string> Patterns;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct DialogOptions {
  std::string Title;
  std::string DefaultName;  // the proposed file name of a save dialog; "" for none
  std::vector<FileFilter> Filters;
};

struct QuestionOptions {
  std::string Title;
  std::string Message;
  std::vector<std::string> Buttons;  // in display order
  std::string DefaultButton;
  std::string CancelButton;  // the answer when the dialog is closed
};

// Called with the drop position (in window pixels) and the dropped paths in
// drop order.
using DropHandler = std::function<void(int x, int y, const std::vector<std::string>& paths)>;

class Shell {
 public:
  virtual ~Shell() = default;

  // Sends a named event with its one payload value to the page.
  virtual void Emit(std::string_view event, const Json& payload) = 0;
  // Emit with the payload already written as JSON text: exactly one JSON
  // value, as dump(-1, ' ', false, replace) would write it. For payloads
  // too large to build as a Json value first.
  virtual void EmitJson(std::string_view event, std::string payloadJson) = 0;

  virtual std::string OpenFile(const DialogOptions& options) = 0;
  virtual std::vector<std::string> OpenMultipleFiles(const DialogOptions& options) = 0;
  virtual std::string OpenFolder(const DialogOptions& options) = 0;
  // Confirms replacing an existing file before it answers.
  virtual std::string SaveFile(const DialogOptions& options) = 0;
  // The label of the button pressed (the cancel button when closed).
  virtual std::string Question(const QuestionOptions& options) = 0;

  virtual void SetTitle(std::string_view title) = 0;
  virtual void SetClipboard(std::string_view text) = 0;
  virtual void OpenURL(std::string_view url) = 0;

  // Replaces the handler of native file drops onto the window.
  virtual void SetDropHandler(DropHandler handler) = 0;
};

}  // namespace ordavix::app
