/*
 * Gives the App its window, dialogs, clipboard, browser and page events, from whichever thread it
 * calls. Work that needs no answer is copied into a lambda and posted to the main thread; dialogs
 * go through callOnMain, which hands back the answer. When scripted answers were given, each
 * dialog takes the next one instead of showing anything. The drop handler is the only state
 * guarded by mu_.
 */
#include "shell/gtk_shell.h"

#include "internal/base/error.h"
#include "shell/dialogs.h"
#include "shell/main_thread.h"

namespace ordavix::shell {

namespace {

// The one fixed function through which events reach the page; the event's
// name and payload travel as arguments, never as code.
constexpr const char* kEmitBody =
    "if (typeof window.__ordavixEmit === 'function') window.__ordavixEmit(name, JSON.parse(payload));";

}  // namespace

// Each ASCII letter becomes a set of both cases: 'P' is lowered to 'p' and written as "[pP]".
// Other bytes, wildcards and non-ASCII text included, are copied unchanged.
std::string caseInsensitiveGlob(std::string_view pattern) {
  std::string out;
  for (char c : pattern) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      out += c;
      continue;
    }
    const char l = lower ? c : static_cast<char>(c - 'A' + 'a');
    out += '[';
    out += l;
    out += static_cast<char>(l - 'a' + 'A');
    out += ']';
  }
  return out;
}

// Accepts only https with a host that is not empty; the scheme may be in either case. Text that
// does not parse, http, file and mailto are refused.
bool isOpenableURL(std::string_view url) {
  GUri* uri = g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ok =
      scheme != nullptr && g_ascii_strcasecmp(scheme, "https") == 0 && host != nullptr && *host != '\0';
  // The scheme and host strings belong to the GUri, so they are tested before it is released.
  g_uri_unref(uri);
  return ok;
}

GtkShell::GtkShell(GtkWindow* window, WebKitWebView* view, std::unique_ptr<app::ScriptedDialogs> answers)
    : window_(window), view_(view), answers_(std::move(answers)) {}

void GtkShell::Emit(std::string_view event, const app::Json& payload) {
  EmitJson(event, payload.dump(-1, ' ', false, app::Json::error_handler_t::replace));
}

// payloadJson must be valid JSON, since the page runs JSON.parse on it. The lambda holds copies of
// the texts and the bare view pointer, so it does not need this object, but the view must still
// exist when it runs.
void GtkShell::EmitJson(std::string_view event, std::string payloadJson) {
  std::string name(event);
  WebKitWebView* view = view_;
  postToMain([view, name = std::move(name), json = std::move(payloadJson)] {
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "name", "s", name.c_str());
    g_variant_dict_insert(&args, "payload", "s", json.c_str());
    // No callback is given, so the caller learns nothing of a script that fails.
    webkit_web_view_call_async_javascript_function(view, kEmitBody, -1, g_variant_dict_end(&args), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<std::string> GtkShell::fileDialog(app::DialogKind kind, const app::DialogOptions& options) {
  // Scripted answers are taken on the calling thread, one for each dialog; an empty path counts as
  // cancelled.
  if (answers_) {
    const app::Json answer = answers_->take();
    if (kind == app::DialogKind::OpenMultiple) return app::replyPaths(answer);
    std::string path = app::replyText(answer, kind);
    if (path.empty()) return {};
    return {path};
  }
  GtkWindow* parent = window_;
  // options may be captured by reference because callOnMain returns the lambda's result, so this
  // call lasts until the dialog is answered.
  return callOnMain<std::vector<std::string>>(
      [parent, kind, &options] { return runFileDialog(parent, kind, options); });
}

std::string GtkShell::OpenFile(const app::DialogOptions& options) {
  auto paths = fileDialog(app::DialogKind::Open, options);
  return paths.empty() ? "" : paths.front();
}

std::vector<std::string> GtkShell::OpenMultipleFiles(const app::DialogOptions& options) {
  return fileDialog(app::DialogKind::OpenMultiple, options);
}

std::string GtkShell::OpenFolder(const app::DialogOptions& options) {
  auto paths = fileDialog(app::DialogKind::Folder, options);
  return paths.empty() ? "" : paths.front();
}

std::string GtkShell::SaveFile(const app::DialogOptions& options) {
  auto paths = fileDialog(app::DialogKind::Save, options);
  return paths.empty() ? "" : paths.front();
}

std::string GtkShell::Question(const app::QuestionOptions& options) {
  if (answers_) return app::replyText(answers_->take(), app::DialogKind::Question);
  GtkWindow* parent = window_;
  return callOnMain<std::string>([parent, &options] { return runQuestionDialog(parent, options); });
}

void GtkShell::SetTitle(std::string_view title) {
  GtkWindow* window = window_;
  // The title is copied, as the caller's view may be gone when the main thread gets here.
  postToMain([window, title = std::string(title)] { gtk_window_set_title(window, title.c_str()); });
}

void GtkShell::SetClipboard(std::string_view text) {
  postToMain([text = std::string(text)] {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                           static_cast<gint>(text.size()));
  });
}

void GtkShell::OpenURL(std::string_view url) {
  // Only web pages go to the system browser: never a file, a program or
  // another scheme that the page (or a document's text) might name.
  if (!isOpenableURL(url)) return;
  GtkWindow* window = window_;
  // By the time this runs the caller has gone on, so a failure is only logged.
  postToMain([window, url = std::string(url)] {
    GError* err = nullptr;
    if (!gtk_show_uri_on_window(window, url.c_str(), GDK_CURRENT_TIME, &err)) {
      g_warning("open %s: %s", url.c_str(), err ? err->message : "failed");
      if (err) g_error_free(err);
    }
  });
}

void GtkShell::SetDropHandler(app::DropHandler handler) {
  std::lock_guard lock(mu_);
  dropHandler_ = std::move(handler);
}

// The handler is copied under the lock and called without it. It may therefore call SetDropHandler
// itself without a deadlock, and replacing it meanwhile does not destroy the copy in use.
void GtkShell::dropped(int x, int y, const std::vector<std::string>& paths) {
  app::DropHandler handler;
  {
    std::lock_guard lock(mu_);
    handler = dropHandler_;
  }
  if (handler) handler(x, y, paths);
}

}  // namespace ordavix::shell
