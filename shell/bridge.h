// The bridge between the page and the App: the script message handler
// "ordavix" with reply. The page posts {op, args} and gets a promise that
// resolves with the operation's JSON result or rejects with its error text;
// besides App operations it carries the shell's own messages
// {shell:"openExternal", url}, {shell:"setClipboard", text} and
// {shell:"present"}.
//
// Every App call runs on a worker thread of its own, so a long operation
// never blocks the window or another call; the reply goes back on the main
// thread.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "app/app.h"
#include "shell/gtk_shell.h"

namespace ordavix::shell {

class Bridge {
 public:
  // selftest adds the message {shell:"selftest-emit"}, which emits the
  // event "selftest" from a worker thread.
  Bridge(app::App& app, GtkShell& shell, bool selftest) : app_(app), shell_(shell), selftest_(selftest) {}

  // Registers the handler on the web view's content manager (main thread).
  void attach(WebKitUserContentManager* manager);

  // Waits for running calls to end; false when some still run at the deadline.
  bool waitCalls(std::chrono::milliseconds timeout);

 private:
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self);
  void shellMessage(const app::Json& message, WebKitScriptMessageReply* reply, JSCContext* context);
  void startCall(std::string op, app::Json args, WebKitScriptMessageReply* reply, JSCContext* context);
  void onWorker(std::function<void()> fn);

  app::App& app_;
  GtkShell& shell_;
  const bool selftest_;
  std::mutex mu_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
};

}  // namespace ordavix::shell
