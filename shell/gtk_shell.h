// GtkShell: the App's Shell on the real window. Every call may come from any
// App thread; each one hands its GTK work to the main thread (dialogs wait
// for the user's answer there, everything else returns at once).
//
// Under `--automation --answers FILE` the dialogs take the given answers
// instead of opening, so WebDriver journeys can pick files and answer
// questions.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/scripted_dialogs.h"
#include "app/shell.h"

namespace ordavix::shell {

class GtkShell : public app::Shell {
 public:
  // window and view must outlive the shell's use on the main loop;
  // answers (may be null) replaces the native dialogs.
  GtkShell(GtkWindow* window, WebKitWebView* view, std::unique_ptr<app::ScriptedDialogs> answers);

  void Emit(std::string_view event, const app::Json& payload) override;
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

  // Main thread: hands dropped paths to the App's handler.
  void dropped(int x, int y, const std::vector<std::string>& paths);

  GtkWindow* window() const { return window_; }

 private:
  std::vector<std::string> fileDialog(app::DialogKind kind, const app::DialogOptions& options);

  GtkWindow* window_;
  WebKitWebView* view_;
  std::unique_ptr<app::ScriptedDialogs> answers_;
  std::mutex mu_;  // guards dropHandler_
  app::DropHandler dropHandler_;
};

// "*.pdf" -> "*.[pP][dD][fF]": a glob that GTK matches without regard to the
// case of ASCII letters.
std::string caseInsensitiveGlob(std::string_view pattern);

// Whether url may be opened in the system browser: an absolute https URL
// with a host.
bool isOpenableURL(std::string_view url);

}  // namespace ordavix::shell
