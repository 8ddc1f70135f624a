/*
 * Runs a helper thread that sleeps until work or a stop request comes, and drains what is left
 * before it exits.
 */
#include "io/worker.h"

#include "base/threads.h"

namespace zarvo::io {

void Worker::start() {
  thread_ = start_helper_thread([this] { run(); });
}

void Worker::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  // A thread that was never started is not joinable and is skipped.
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
