/*
 * Runs a body on a second thread and carries its exception back through error_, which is read only
 * after the join.
 */
#include "base/threads.h"

#include <utility>

#include "port/platform.h"

namespace zarvo {

std::thread start_helper_thread(std::function<void()> body) {
  // Blocked before the start because a new POSIX thread inherits its creator's signal mask.
  port::block_interrupts(true);
  std::thread t(std::move(body));
  port::block_interrupts(false);
  return t;
}

HelperThread::HelperThread(std::function<void()> body)
    : thread_(start_helper_thread([this, body = std::move(body)] {
        try {
          body();
        } catch (...) {
          // An exception leaving a thread's function would end the process.
          error_ = std::current_exception();
        }
      })) {}

HelperThread::~HelperThread() {
  if (thread_.joinable()) thread_.join();
}

void HelperThread::join() {
  thread_.join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

}  // namespace zarvo
