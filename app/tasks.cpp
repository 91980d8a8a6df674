#include "app/tasks.h"

#include <thread>

namespace ordavix::app {

void TaskGroup::run(std::function<void()> fn) {
  {
    std::lock_guard lock(mu_);
    ++running_;
  }
  std::thread([this, fn = std::move(fn)]() mutable {
    try {
      fn();
    } catch (...) {
    }
    fn = nullptr;  // release what the task captured before the group may go
    // Notified under the lock: once the waiter sees zero, this thread
    // touches nothing of the group any more.
    std::lock_guard lock(mu_);
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

void TaskGroup::wait() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace ordavix::app
