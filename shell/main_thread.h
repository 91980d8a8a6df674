// The GTK main thread: the only thread that touches GTK or WebKit. App
// threads hand work to it here.
//
//   postToMain([=] { gtk_window_set_title(window, title.c_str()); });   // returns at once
//   std::string path = callOnMain<std::string>([&] { return runDialog(); });  // waits
//
// Thread-safety: both may be called from any thread; callOnMain on the main
// thread runs the function directly.
#pragma once

#include <functional>
#include <future>
#include <memory>

namespace ordavix::shell {

// Remembers the calling thread as the main thread (once, before the loop).
void markMainThread();
bool onMainThread();

// Queues fn to run on the main loop.
void postToMain(std::function<void()> fn);

// Runs fn on the main thread and waits for its result (or its exception).
template <typename T>
T callOnMain(std::function<T()> fn) {
  if (onMainThread()) return fn();
  auto task = std::make_shared<std::packaged_task<T()>>(std::move(fn));
  std::future<T> result = task->get_future();
  postToMain([task] { (*task)(); });
  return result.get();
}

}  // namespace ordavix::shell
