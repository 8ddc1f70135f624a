// The skeleton of a thread that works behind the run on what the run hands
// it, in order: the run hands work over under the lock and signals work_;
// the thread waits for work or its end, and takes the work with the lock
// held (it may let go of it while it works); whoever waits for work to be
// done waits on done_. The thread ends when it is asked to and nothing is
// left to do. The write-behind of output files and the close-behind of
// replaced files are such threads. When the system cannot start the
// thread, the run does the work itself as it hands it over: the same work in
// the same order, only not beside the run.
#ifndef ZARVO_IO_WORKER_H_
#define ZARVO_IO_WORKER_H_

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zarvo::io {

class Worker {
 public:
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

 protected:
  Worker() = default;
  ~Worker() = default;

  /// Starts the thread (`role` as for start_helper_thread): the last thing
  /// the derived constructor does.
  void start(const char* role);
  /// Asks the thread to end once nothing is left, and waits for it: the
  /// first thing the derived destructor does.
  void finish();

  /// Under the lock: whether there is work to take.
  virtual bool has_work() const = 0;

  /// After work was handed over (with the lock let go): signals the thread,
  /// or, when there is none, does the work on the calling thread.
  void handed_over();

  /// Takes work and does it, called with the lock held; may let go of the
  /// lock meanwhile, and returns with it held. It throws nothing: a
  /// failure stays with the work, for the run to find.
  virtual void work(std::unique_lock<std::mutex>& lock) = 0;

  std::mutex mutex_;
  std::condition_variable work_;  // work handed over, or the end asked for
  std::condition_variable done_;  // work done (or room made for more)

 private:
  void run();

  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zarvo::io

#endif  // ZARVO_IO_WORKER_H_
