#include "ensim/release_ahead.h"

#include <utility>

#include "base/threads.h"
#include "ensim/tb0_writer.h"
#include "io/buffer_pool.h"

namespace zarvo::ensim {

ReleaseFilesAhead::ReleaseFilesAhead(std::vector<Year> years, const HeaderTexts& texts,
                                     const OutputOrder& order, const series::DailySeries& OUTARRAY,
                                     int workers)
    : years_(std::move(years)),
      texts_(texts),
      order_(order),
      OUTARRAY_(OUTARRAY),
      slots_(years_.size()) {
  // The mutex is not taken by a thread before its start: the files held
  // follow from the threads started.
  std::lock_guard<std::mutex> lock(mutex_);
  for (int k = 0; k < workers; ++k) {
    std::thread t = start_helper_thread("release-ahead", [this] { run(); });
    if (t.joinable()) threads_.push_back(std::move(t));
  }
  most_held_ = threads_.size() + 1;
}

ReleaseFilesAhead::~ReleaseFilesAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void ReleaseFilesAhead::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || claimable(); });
    if (quit_) return;
    const std::size_t k = next_++;
    lock.unlock();
    std::unique_ptr<io::Out> bytes;
    std::exception_ptr error;
    try {
      bytes = std::make_unique<io::Out>(io::BufferPool::blocks());
      write_tb0_here(*bytes, {years_[k], texts_, order_, &OUTARRAY_});
    } catch (...) {
      // Out of memory: the run's failure, once the loop comes to the year.
      error = std::current_exception();
      bytes.reset();
    }
    lock.lock();
    slots_[k].bytes = std::move(bytes);
    slots_[k].error = error;
    slots_[k].done = true;
    changed_.notify_all();
  }
}

void ReleaseFilesAhead::write(std::size_t k, io::Out& out) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& s = slots_[k];
  if (next_ == k) {
    // Nobody has begun it: formatted here, as without threads.
    ++next_;
    lock.unlock();
    write_tb0(out, {years_[k], texts_, order_, &OUTARRAY_});
    lock.lock();
  } else {
    changed_.wait(lock, [&s] { return s.done; });
    if (s.error) std::rethrow_exception(s.error);
    std::unique_ptr<io::Out> bytes = std::move(s.bytes);
    lock.unlock();
    out.reserve_for(bytes->bytes());  // the file's room at once, for its bytes known
    out.append(*bytes);
    bytes.reset();
    lock.lock();
  }
  taken_ = k + 1;
  changed_.notify_all();
}

}  // namespace zarvo::ensim
