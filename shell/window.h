// The window and its web view: the page under app://, the bridge, and the
// guards that keep the web view from reaching anything else.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace ordavix::shell {

struct WebViewSetup {
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content = nullptr;
  bool automation = false;
};

// The web view with its settings (clipboard access for the page's paste,
// no developer tools, no file access), its navigation policy (only app://
// pages; new windows refused; blob: and data: links become downloads),
// its reduced context menu and its download handling (each download goes
// through saveAs, which returns "" to cancel).
WebKitWebView* newWebView(const WebViewSetup& setup, std::function<std::string(const std::string&)> saveAs);

// The top-level window "Ordavix", 1100x760, background (27,38,54), holding view.
GtkWindow* newMainWindow(WebKitWebView* view);

// Hands file drops (text/uri-list) on the view to onDrop with their local
// paths, in drop order, without letting the view navigate to them. Other
// drags (text inside the page) stay the page's own.
void acceptFileDrops(WebKitWebView* view,
                     std::function<void(int x, int y, const std::vector<std::string>&)> onDrop);

}  // namespace ordavix::shell
