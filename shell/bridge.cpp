/*
 * Carries messages from the page to the App or the shell and settles the page's promise. onMessage
 * parses a message and passes it to shellMessage, which replies at once, or to startCall, which
 * runs the operation on a worker thread and posts the reply to the main thread. The reply and
 * context references taken in onMessage are released by resolve or reject, so each message must
 * end in exactly one of them. The count of running workers, guarded by mu_, is what waitCalls
 * watches.
 */
#include "shell/bridge.h"

#include <thread>

#include "app/operations.h"
#include "shell/main_thread.h"

namespace ordavix::shell {

namespace {

// Main thread: answers the page's promise and releases what the call held.
void resolve(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json) {
  JSCValue* value = jsc_value_new_from_json(context, json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(reply);
  g_object_unref(context);
}

void reject(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  webkit_script_message_reply_return_error_message(reply, text.c_str());
  webkit_script_message_reply_unref(reply);
  g_object_unref(context);
}

// Bytes that are not valid UTF-8 are replaced; the default handler would throw, and on a worker
// thread that would end the program.
std::string dump(const app::Json& j) { return j.dump(-1, ' ', false, app::Json::error_handler_t::replace); }

// A member that is absent or not a string reads as "", so callers need no type check of their own.
std::string stringMember(const app::Json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

void Bridge::attach(WebKitUserContentManager* manager) {
  // Connected before the name is registered, so no message can arrive without a listener.
  g_signal_connect(manager, "script-message-with-reply-received::ordavix", G_CALLBACK(onMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "ordavix", nullptr);
}

gboolean Bridge::onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer self) {
  auto* bridge = static_cast<Bridge*>(self);
  // The reply may be sent long after this handler returns, so both it and the context need a
  // reference of their own.
  webkit_script_message_reply_ref(reply);
  JSCContext* context = static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(value)));
  gchar* text = jsc_value_to_json(value, 0);
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so ends in
  // the reject below.
  app::Json message = app::Json::parse(text != nullptr ? text : "", nullptr, /*allow_exceptions=*/false);
  g_free(text);

  if (message.is_object() && message.contains("shell")) {
    bridge->shellMessage(message, reply, context);
  } else if (message.is_object() && message.contains("op") && message["op"].is_string()) {
    app::Json args = message.contains("args") ? message["args"] : app::Json::array();
    bridge->startCall(message["op"].get<std::string>(), std::move(args), reply, context);
  } else {
    reject(reply, context, "bad message: expected {op, args}");
  }
  return TRUE;
}

void Bridge::shellMessage(const app::Json& message, WebKitScriptMessageReply* reply, JSCContext* context) {
  const std::string kind = stringMember(message, "shell");
  if (kind == "openExternal") {
    shell_.OpenURL(stringMember(message, "url"));
  } else if (kind == "setClipboard") {
    shell_.SetClipboard(stringMember(message, "text"));
  } else if (kind == "present") {
    gtk_window_present(shell_.window());
  } else if (kind == "selftest-emit" && selftest_) {
    onWorker([this] { shell_.Emit("selftest", app::Json{{"ok", true}}); });
  } else {
    reject(reply, context, "unknown shell message " + kind);
    return;
  }
  resolve(reply, context, "null");
}

void Bridge::startCall(std::string op, app::Json args, WebKitScriptMessageReply* reply, JSCContext* context) {
  // The worker only passes the reply and context pointers along; they are used on the main thread
  // alone.
  onWorker([this, op = std::move(op), args = std::move(args), reply, context] {
    app::OperationResult r = app::CallOperation(app_, op, args);
    if (r.error) {
      postToMain([reply, context, text = std::move(*r.error)] { reject(reply, context, text); });
    } else {
      postToMain([reply, context, json = dump(r.value)] { resolve(reply, context, json); });
    }
  });
}

void Bridge::onWorker(std::function<void()> fn) {
  {
    // Counted before the thread starts, so waitCalls cannot see zero while a call is about to
    // begin.
    std::lock_guard lock(mu_);
    ++running_;
  }
  std::thread([this, fn = std::move(fn)]() mutable {
    fn();
    // Destroys the captured values before the count drops, so they are gone when waitCalls returns
    // true.
    fn = nullptr;
    std::lock_guard lock(mu_);
    // Notifying under the lock keeps waitCalls from returning while notify_all still uses idle_.
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

bool Bridge::waitCalls(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  return idle_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

}  // namespace ordavix::shell
