#include "base/threads.h"

#include <new>
#include <system_error>
#include <utility>

#include "port/faults.h"
#include "port/platform.h"

namespace zarvo {

std::thread start_helper_thread(const char* role, std::function<void()> body) {
  if (port::refuse_thread_start(role)) return {};
  port::block_interrupts(true);
  std::thread t;
  try {
    // The folder its relative paths are taken from is the starter's.
    t = std::thread([role, folder = port::thread_folder(), body = std::move(body)]() mutable {
      port::set_thread_role(role);
      port::name_thread(role);
      const port::ThreadFolder in(std::move(folder));
      body();
    });
  } catch (const std::system_error&) {
    // No thread: the caller does without (the interruptions stay with this
    // thread all the same).
  } catch (const std::bad_alloc&) {
  }
  port::block_interrupts(false);
  return t;
}

HelperThread::HelperThread(const char* role, std::function<void()> body, bool run_here_if_refused) {
  auto guarded = [this, body = std::move(body)] {
    try {
      body();
    } catch (...) {
      error_ = std::current_exception();
    }
  };
  thread_ = start_helper_thread(role, guarded);
  if (thread_.joinable()) return;
  if (run_here_if_refused)
    guarded();
  else
    started_ = false;
}

HelperThread::~HelperThread() {
  if (thread_.joinable()) thread_.join();
}

void HelperThread::join() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

}  // namespace zarvo
