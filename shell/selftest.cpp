/*
 * Runs one scripted check of the loaded page and turns it into a printed line and an exit status.
 * The constructor hooks the view's load signals and starts a timer; a finished load starts the
 * probe script, and its JSON answer arrives in onResult. A good answer, a bad answer, a failed
 * load and a timeout end in finish, where the first outcome wins. The callbacks hold a raw pointer
 * to the object, so it has to live as long as the main loop can deliver them.
 */
#include "shell/selftest.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <nlohmann/json.hpp>

namespace ordavix::shell {

namespace {

// Runs in the page. Waits for the page's own script to show the version
// (it calls GetVersion through bridge.ts), then checks both directions.
constexpr const char* kProbe = R"JS(
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ordavix;
if (!handler) throw new Error("no bridge");
const deadline = Date.now() + 15000;
while (!(document.getElementById("version-current") || {}).textContent) {
  if (Date.now() > deadline) throw new Error("the page did not show its version");
  await new Promise((r) => setTimeout(r, 50));
}
if (typeof window.__ordavixEmit !== "function") throw new Error("the page's event hook is missing");
const pageEmit = window.__ordavixEmit;
const seen = new Promise((resolve) => {
  window.__ordavixEmit = (name, payload) => {
    pageEmit(name, payload);
    if (name === "selftest") resolve(payload);
  };
});
const version = await handler.postMessage({op: "GetVersion", args: []});
let rejected = "";
try { await handler.postMessage({op: "NoSuchOperation", args: []}); } catch (e) { rejected = String(e && e.message || e); }
if (!rejected.includes("unknown operation NoSuchOperation")) throw new Error("a failed call did not reject: " + rejected);
await handler.postMessage({shell: "selftest-emit"});
const payload = await seen;
return JSON.stringify({version: version, event: payload && payload.ok === true,
                       shown: document.getElementById("version-current").textContent});
)JS";

}  // namespace

// Construct this before the view starts to load, or a load that ends early goes unseen and only
// the timer answers.
SelfTest::SelfTest(WebKitWebView* view) : view_(view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoad), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
  timer_ = g_timeout_add_seconds(30, onTimeout, this);
}

SelfTest::~SelfTest() {
  // A timer that has fired has set timer_ to 0; removing its source again would make GLib log a
  // critical error.
  if (timer_ != 0) g_source_remove(timer_);
}

void SelfTest::onLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  // The signal also comes for earlier stages of the load, when the document is not complete.
  if (event != WEBKIT_LOAD_FINISHED) return;
  // WebKit runs the text as the body of an async function, which is why the probe may use await
  // and return at its top level. The null world name selects the page's own script world, where
  // its event hook is visible.
  webkit_web_view_call_async_javascript_function(view, kProbe, -1, nullptr, nullptr, nullptr, nullptr,
                                                 onResult, self);
}

gboolean SelfTest::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  static_cast<SelfTest*>(self)->finish(false, std::string("load ") + uri + ": " + error->message);
  return FALSE;
}

void SelfTest::onResult(GObject* view, GAsyncResult* result, gpointer self) {
  auto* test = static_cast<SelfTest*>(self);
  GError* err = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &err);
  // A probe that throws ends here, with its message in err, for example "no bridge".
  if (value == nullptr) {
    test->finish(false, err != nullptr ? err->message : "no answer");
    if (err != nullptr) g_error_free(err);
    return;
  }
  gchar* text = jsc_value_to_string(value);
  // With exceptions off, unreadable text gives a discarded value, which then fails the is_object
  // test below.
  const nlohmann::json answer = nlohmann::json::parse(text != nullptr ? text : "", nullptr, false);
  g_free(text);
  g_object_unref(value);
  // The page shows the version with a "v" in front: for version "1.0.1" the element must read
  // "v1.0.1".
  if (!answer.is_object() || !answer.value("event", false) ||
      answer.value("shown", "") != "v" + answer.value("version", "")) {
    test->finish(false, "unexpected answer " + answer.dump());
    return;
  }
  // The ordered type keeps version before event; the plain json type would sort the keys.
  nlohmann::ordered_json line;
  line["version"] = answer["version"];
  line["event"] = true;
  test->finish(true, line.dump());
}

gboolean SelfTest::onTimeout(gpointer self) {
  auto* test = static_cast<SelfTest*>(self);
  test->timer_ = 0;
  test->finish(false, "timed out");
  return G_SOURCE_REMOVE;
}

void SelfTest::finish(bool passed, const std::string& line) {
  // A late timeout or a second load signal must not print another line or destroy the window
  // twice.
  if (done_) return;
  done_ = true;
  passed_ = passed;
  if (passed) {
    std::printf("%s\n", line.c_str());
  } else {
    std::fprintf(stderr, "selftest: %s\n", line.c_str());
  }
  std::fflush(nullptr);
  // Destroying the window ends gtk_main through the destroy handler set in runShell, which then
  // reads exitStatus; passed_ must be set by then.
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view_)));
}

}  // namespace ordavix::shell
