#include "shell/main_thread.h"

#include <glib.h>

#include <thread>

namespace ordavix::shell {

namespace {

std::thread::id mainThread;

gboolean runOnce(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void markMainThread() { mainThread = std::this_thread::get_id(); }

bool onMainThread() { return std::this_thread::get_id() == mainThread; }

void postToMain(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  // An idle source, never an immediate call: the caller may hold locks.
  g_idle_add_full(G_PRIORITY_DEFAULT, runOnce, heap, destroy);
}

}  // namespace ordavix::shell
