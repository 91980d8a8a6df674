// `ordavix --selftest`: once the page has loaded in the real window, one
// script checks the whole path: the page's own bridge module is installed,
// GetVersion answers through the real bridge, and an event emitted by the
// shell from a worker thread reaches the page. Prints
// {"version":"1.0.1","event":true} and closes the window; any failure (or
// 30 s without an answer) prints "selftest: <why>" on stderr.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace ordavix::shell {

class SelfTest {
 public:
  explicit SelfTest(WebKitWebView* view);
  ~SelfTest();
  SelfTest(const SelfTest&) = delete;
  SelfTest& operator=(const SelfTest&) = delete;

  // 0 once passed, 1 otherwise.
  int exitStatus() const { return passed_ ? 0 : 1; }

 private:
  static void onLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static void onResult(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean onTimeout(gpointer self);
  void finish(bool passed, const std::string& line);

  WebKitWebView* view_;
  guint timer_ = 0;
  bool done_ = false;
  bool passed_ = false;
};

}  // namespace ordavix::shell
