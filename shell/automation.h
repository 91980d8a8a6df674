// Automation: lets WebKitWebDriver drive the window (`ordavix --automation`).
//
// WebKitWebDriver starts the program with --automation and the address of a
// remote inspector server in WEBKIT_INSPECTOR_SERVER. WebKit opens that
// server with the first web context and hands the driver's requests to the
// context that allows automation: first a session (the context's
// "automation-started"), then a browsing context (the session's
// "create-web-view"), which is the window's own view.
//
//   Automation automation(context);   // right after the context is made
//   WebKitWebView* view = newWebView({context, content, true}, ...);
//   automation.drive(view);
//   ...                               // only now may the main loop run
//
// The requests are answered whenever the main loop runs, a nested loop
// included. A session asked for before the context allows automation is
// lost (the driver waits for ever); a browsing context asked for before
// drive() fails. So nothing may run the main loop between making the
// context and drive(). Main thread only.
#pragma once

#include <webkit2/webkit2.h>

namespace ordavix::shell {

class Automation {
 public:
  // Allows automation on context, which must outlive this object.
  explicit Automation(WebKitWebContext* context);
  ~Automation();
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  // The view every browsing context request gets; it must have been made
  // with "is-controlled-by-automation" on and context as its context.
  // Until then a request fails (WebKit tells the driver so).
  void drive(WebKitWebView* view);

 private:
  static void started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* createWebView(WebKitAutomationSession* session, gpointer self);

  WebKitWebContext* context_;
  WebKitAutomationSession* session_ = nullptr;  // a reference of ours while a session runs
  WebKitWebView* view_ = nullptr;
};

}  // namespace ordavix::shell
