// The threads a run starts beside its own. Every one is started with the
// interruptions blocked, so that Ctrl-C, SIGTERM and SIGHUP always reach the
// run's own thread (and cut its reads short). doc/design.md lists them, with
// what each touches and how its failure reaches the run.
//
// A helper thread the system cannot start (no memory for its stack, too many
// threads) is done without: its work is done on the thread that would have
// started it, with the same outcome, only later.
#ifndef ZARVO_BASE_THREADS_H_
#define ZARVO_BASE_THREADS_H_

#include <exception>
#include <functional>
#include <thread>

namespace zarvo {

/// Starts a thread with the interruptions blocked, in the folder of the
/// thread that starts it (port::thread_folder); `role` names it for the
/// forced faults of the tests (port/faults.h). An empty (not joinable)
/// std::thread when the system cannot start it: the caller then does the
/// work itself.
std::thread start_helper_thread(const char* role, std::function<void()> body);

/// A helper thread whose failure reaches the run: what its body throws is
/// kept, and join() throws it again on the run's thread. When the thread
/// cannot be started, the body runs at once on the calling thread, in the
/// constructor, and its failure is kept the same way.
class HelperThread {
 public:
  /// `role` as for start_helper_thread. With `run_here_if_refused` false, a
  /// thread that cannot be started leaves the body undone (started() tells).
  HelperThread(const char* role, std::function<void()> body, bool run_here_if_refused = true);
  /// Waits for the thread; a failure it met is dropped (the run is ending
  /// on one of its own, or join() has thrown it already).
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  /// Waits for the thread, then throws what its body threw, if anything.
  void join();
  /// Whether the thread has not been waited for yet.
  bool joinable() const { return thread_.joinable(); }
  /// Whether the body ran or runs (on the thread, or on the caller's).
  bool started() const { return started_; }

 private:
  std::exception_ptr error_;
  std::thread thread_;
  bool started_ = true;
};

}  // namespace zarvo

#endif  // ZARVO_BASE_THREADS_H_
