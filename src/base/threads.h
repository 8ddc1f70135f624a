// The threads a run starts beside its own. Every one is started with the
// interruptions blocked, so that Ctrl-C, SIGTERM and SIGHUP always reach the
// run's own thread (and cut its reads short). doc/design.md lists them, with
// what each touches and how its failure reaches the run.
#ifndef ZARVO_BASE_THREADS_H_
#define ZARVO_BASE_THREADS_H_

#include <exception>
#include <functional>
#include <thread>

namespace zarvo {

/// Starts a thread with the interruptions blocked.
std::thread start_helper_thread(std::function<void()> body);

/// A helper thread whose failure reaches the run: what its body throws is
/// kept, and join() throws it again on the run's thread.
class HelperThread {
 public:
  explicit HelperThread(std::function<void()> body);
  /// Waits for the thread; a failure it met is dropped (the run is ending
  /// on one of its own, or join() has thrown it already).
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  /// Waits for the thread, then throws what its body threw, if anything.
  void join();
  /// Whether the thread has not been waited for yet.
  bool joinable() const { return thread_.joinable(); }

 private:
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace zarvo

#endif  // ZARVO_BASE_THREADS_H_
