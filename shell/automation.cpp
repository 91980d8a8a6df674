/*
 * Connects WebKit's automation signals to the one view of the window. The constructor listens for
 * a session and only then allows automation; started names the program to the driver, keeps the
 * session and listens for its view requests, which createWebView answers with whatever drive
 * stored.
 */
#include "shell/automation.h"

#include <charconv>
#include <string_view>

#include "app/app.h"

namespace ordavix::shell {

namespace {

// "1.0.1" -> {1, 0, 1}; a missing part is 0.
void setVersion(WebKitApplicationInfo* info, std::string_view version) {
  // from_chars stops at the first character that is not a digit, and the loop goes on only past a
  // '.'. "2.5" therefore gives {2, 5, 0}.
  guint64 parts[3] = {0, 0, 0};
  const char* p = version.data();
  const char* end = p + version.size();
  for (guint64& part : parts) {
    p = std::from_chars(p, end, part).ptr;
    if (p == end || *p != '.') break;
    ++p;
  }
  webkit_application_info_set_version(info, parts[0], parts[1], parts[2]);
}

}  // namespace

Automation::Automation(WebKitWebContext* context) : context_(context) {
  g_signal_connect(context_, "automation-started", G_CALLBACK(started), this);
  webkit_web_context_set_automation_allowed(context_, TRUE);
}

Automation::~Automation() {
  // Both signals carry this object as a raw pointer, so they must be disconnected before it goes.
  g_signal_handlers_disconnect_by_data(context_, this);
  if (session_ != nullptr) {
    g_signal_handlers_disconnect_by_data(session_, this);
    g_object_unref(session_);
  }
}

void Automation::drive(WebKitWebView* view) { view_ = view; }

void Automation::started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* a = static_cast<Automation*>(self);
  // The driver matches the requested browser name and version against these.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Ordavix");
  setVersion(info, app::AppVersion);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);

  // A new session replaces the old one, which must not call back into this object any more.
  if (a->session_ != nullptr) {
    g_signal_handlers_disconnect_by_data(a->session_, a);
    g_object_unref(a->session_);
  }
  a->session_ = WEBKIT_AUTOMATION_SESSION(g_object_ref(session));
  g_signal_connect(session, "create-web-view", G_CALLBACK(createWebView), a);
}

WebKitWebView* Automation::createWebView(WebKitAutomationSession*, gpointer self) {
  // The window has one view; a request for a tab or a window gets it too.
  return static_cast<Automation*>(self)->view_;
}

}  // namespace ordavix::shell
