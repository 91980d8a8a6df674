/*
 * Builds the web view and its window, and decides where navigation, downloads, menus and dropped
 * files may go. A blob or data link that the policy handler turns into a download comes back
 * through the context's download signal, where the saveAs callback picks the path. Dropped files
 * pass from motion to drop to received data, and end as local paths in the onDrop callback. Both
 * callbacks live on the heap, owned by their signal connections. The handlers run on the GTK main
 * thread.
 */
#include "shell/window.h"

#include <string_view>

#include "shell/csp.h"

namespace ordavix::shell {

namespace {

using SaveAs = std::function<std::string(const std::string&)>;
using OnDrop = std::function<void(int, int, const std::vector<std::string>&)>;

bool isPageURI(const char* uri) {
  return uri != nullptr && std::string_view(uri).starts_with(std::string(kPageOrigin) + "/");
}

bool isLocalData(const char* uri) {
  const std::string_view u = uri != nullptr ? uri : "";
  return u.starts_with("blob:") || u.starts_with("data:");
}

// Returning TRUE tells WebKit that the decision has been taken, so each such path first calls use,
// download or ignore.
gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // This covers window.open as well as links with a target of their own, wherever they lead.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (isPageURI(uri)) {
      webkit_policy_decision_use(decision);
    } else if (isLocalData(uri)) {
      // A file the page made itself (an export): saved, never shown.
      webkit_policy_decision_download(decision);
    } else {
      // The page stays where it is; an https link, for example, does nothing here.
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  return FALSE;  // responses: WebKit's default
}

// What is not listed, such as reload, open link or a separator, falls to the default and leaves
// the menu.
bool isEditingAction(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

// Keeps only the editing entries; no menu at all when none is left.
gboolean reduceContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                           gpointer) {
  // Removing an entry changes the menu's own list, so the loop walks a shallow copy. The items
  // still belong to the menu; only the copied list is freed.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* i = items; i != nullptr; i = i->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
    if (!isEditingAction(webkit_context_menu_item_get_stock_action(item)))
      webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  // TRUE suppresses the menu, FALSE lets WebKit show what is left.
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

gboolean decideDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
  // The download waits for this answer. A null suggestion becomes an empty string, because
  // std::string must not be built from null.
  const std::string path = (*static_cast<SaveAs*>(data))(suggested != nullptr ? suggested : "");
  if (path.empty()) {
    webkit_download_cancel(download);
  } else {
    webkit_download_set_allow_overwrite(download, TRUE);  // the save dialog has asked
    webkit_download_set_destination(download, path.c_str());
  }
  return TRUE;
}

void downloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  // The pointer is only borrowed: the callback belongs to the context's connection made in
  // newWebView, and downloads share it.
  g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), data);
}

bool offersURIs(GdkDragContext* drag) {
  const GdkAtom uriList = gdk_atom_intern_static_string("text/uri-list");
  // Atoms are interned, so equal names have equal values and need no string comparison.
  for (GList* t = gdk_drag_context_list_targets(drag); t != nullptr; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uriList) return true;
  }
  return false;
}

gboolean dragMotion(GtkWidget*, GdkDragContext* drag, gint, gint, guint time, gpointer) {
  if (!offersURIs(drag)) return FALSE;  // the page's own drag
  // The drag source learns from this status that a copy would be accepted here; TRUE keeps the
  // view's own motion handler from answering as well.
  gdk_drag_status(drag, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean dragDrop(GtkWidget* widget, GdkDragContext* drag, gint, gint, guint time, gpointer) {
  if (!offersURIs(drag)) return FALSE;
  // This only requests the data. It arrives later in dragDataReceived, which also has to finish
  // the drag.
  gtk_drag_get_data(widget, drag, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void dragDataReceived(GtkWidget* widget, GdkDragContext* drag, gint x, gint y, GtkSelectionData* data, guint,
                      guint time, gpointer handler) {
  // Returning without stopping the signal lets the view receive the data of its own drags.
  if (gtk_selection_data_get_target(data) != gdk_atom_intern_static_string("text/uri-list")) return;
  // Ours alone: the view must not open the files itself.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** u = uris; *u != nullptr; ++u) {
      if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  // Finishing first releases the drag source before the handler starts its work. The FALSE says
  // that the source must not delete its files, since this is a copy.
  gtk_drag_finish(drag, TRUE, FALSE, time);
  (*static_cast<OnDrop*>(handler))(x, y, paths);
}

}  // namespace

WebKitWebView* newWebView(const WebViewSetup& setup, SaveAs saveAs) {
  // These three properties can be set only at construction, hence g_object_new. The new view has a
  // floating reference, which newMainWindow's container takes over.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.context, "user-content-manager", setup.content,
                   "is-controlled-by-automation", setup.automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  // GdkRGBA channels run from 0 to 1, so each 8-bit value is divided by 255: 27 becomes about
  // 0.106.
  const GdkRGBA background{27.0 / 255.0, 38.0 / 255.0, 54.0 / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &background);

  g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(reduceContextMenu), nullptr);
  // A C signal carries one plain pointer, so the callback moves to the heap; the lambda below
  // deletes it when the connection goes. The signal belongs to the context, so it covers every
  // view that shares it.
  auto* heap = new SaveAs(std::move(saveAs));
  g_signal_connect_data(
      setup.context, "download-started", G_CALLBACK(downloadStarted), heap,
      [](gpointer p, GClosure*) { delete static_cast<SaveAs*>(p); }, GConnectFlags{});
  return view;
}

GtkWindow* newMainWindow(WebKitWebView* view) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, "Ordavix");
  gtk_window_set_default_size(window, 1100, 760);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  return window;
}

// Handlers connected here run before the view's built-in ones, which is what lets them claim file
// drags and pass on the rest.
void acceptFileDrops(WebKitWebView* view, OnDrop onDrop) {
  GtkWidget* widget = GTK_WIDGET(view);
  // The view is a drop target already; make sure file lists are among what
  // it takes.
  GtkTargetList* targets = gtk_drag_dest_get_target_list(widget);
  // The widget keeps its own reference to the new list, so the local one is dropped and the list
  // is fetched again.
  if (targets == nullptr) {
    gtk_drag_dest_set(widget, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
    targets = gtk_target_list_new(nullptr, 0);
    gtk_drag_dest_set_target_list(widget, targets);
    gtk_target_list_unref(targets);
    targets = gtk_drag_dest_get_target_list(widget);
  }
  // Adds to the widget's live list, so the types it already took stay accepted.
  gtk_target_list_add_uri_targets(targets, 0);
  auto* heap = new OnDrop(std::move(onDrop));
  g_signal_connect(widget, "drag-motion", G_CALLBACK(dragMotion), nullptr);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(dragDrop), nullptr);
  g_signal_connect_data(
      widget, "drag-data-received", G_CALLBACK(dragDataReceived), heap,
      [](gpointer p, GClosure*) { delete static_cast<OnDrop*>(p); }, GConnectFlags{});
}

}  // namespace ordavix::shell
