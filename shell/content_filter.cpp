/*
 * Compiles a fixed rule list into a WebKit content filter and adds it to a content manager. WebKit
 * compiles asynchronously, so addRequestFilter runs a nested main loop until saved stores the
 * outcome in a Compilation and quits it.
 */
#include "shell/content_filter.h"

#include "internal/base/error.h"

namespace ordavix::shell {

namespace {

constexpr std::string_view kRules = R"([
  {"trigger": {"url-filter": ".*"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^app://ordavix/"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^data:"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^blob:app://ordavix/"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^about:blank"}, "action": {"type": "ignore-previous-rules"}}
])";

struct Compilation {
  GMainLoop* loop = nullptr;
  WebKitUserContentFilter* filter = nullptr;
  std::string error;
};

void saved(GObject* store, GAsyncResult* result, gpointer data) {
  auto* c = static_cast<Compilation*>(data);
  GError* err = nullptr;
  c->filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &err);
  if (err != nullptr) {
    c->error = err->message;
    g_error_free(err);
  }
  g_main_loop_quit(c->loop);
}

}  // namespace

std::string_view requestFilterRules() { return kRules; }

void addRequestFilter(WebKitUserContentManager* content, const std::string& storeDir) {
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(storeDir.c_str());
  GBytes* rules = g_bytes_new_static(kRules.data(), kRules.size());
  Compilation c;
  c.loop = g_main_loop_new(nullptr, FALSE);
  webkit_user_content_filter_store_save(store, "ordavix-requests", rules, nullptr, saved, &c);
  // Other sources of the default main context are dispatched here too. The loop also keeps c,
  // which lives on this stack, valid until saved has run.
  g_main_loop_run(c.loop);
  g_main_loop_unref(c.loop);
  g_bytes_unref(rules);
  g_object_unref(store);
  // Thrown only after the loop, the rules and the store are released, so a failure leaks none of
  // them.
  if (c.filter == nullptr)
    throw Error("request filter: " + (c.error.empty() ? std::string("not compiled") : c.error));
  webkit_user_content_manager_add_filter(content, c.filter);
  webkit_user_content_filter_unref(c.filter);
}

}  // namespace ordavix::shell
