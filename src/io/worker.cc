/*
 * Both the inline and the threaded path call work() with mutex_ held and drain until has_work() is
 * false.
 */
#include "io/worker.h"

#include "base/threads.h"

namespace zarvo::io {

void Worker::start(const char* role) {
  thread_ = start_helper_thread(role, [this] { run(); });
}

void Worker::handed_over() {
  if (thread_.joinable()) {
    work_.notify_one();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  while (has_work()) work(lock);
}

void Worker::finish() {
  {
    // Setting stop_ under the lock keeps it from falling between the thread's check and its wait,
    // where the signal would be lost and join() would hang.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Worker::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || has_work(); });
    if (!has_work()) return;  // ending, and everything is done
    work(lock);
  }
}

}  // namespace zarvo::io
