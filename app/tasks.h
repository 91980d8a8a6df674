// TaskGroup: fire-and-forget tasks that can still be waited for. The App
// starts its own work with it (the drop handler's extraction), and the App's
// destructor waits, so no task outlives the object it works on.
//
//   TaskGroup tasks;
//   tasks.run([] { work(); });   // returns at once
//   tasks.wait();                // every task started so far has ended
//
// Thread-safety: run and wait may be called from any thread, run also from
// inside a task; wait must not be called from inside a task.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace ordavix::app {

class TaskGroup {
 public:
  TaskGroup() = default;
  ~TaskGroup() { wait(); }
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Starts fn on a new thread. An exception escaping fn is swallowed.
  void run(std::function<void()> fn);
  // Blocks until no task is running.
  void wait();

 private:
  std::mutex mu_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
};

}  // namespace ordavix::app
