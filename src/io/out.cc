#include "io/out.h"

#include <cerrno>
#include <cstring>

#include "base/interrupt.h"
#include "port/platform.h"
#include "base/run_end.h"

namespace zarvo::io {

Out::Out() : buf_(new char[4096]), capacity_(4096), name_("memory") {}

Out::Out(std::size_t capacity)
    : buf_(new char[capacity > 0 ? capacity : 1]), capacity_(capacity > 0 ? capacity : 1),
      name_("memory") {}

WriteBehind::WriteBehind() : thread_(start_helper_thread([this] { run(); })) {}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void WriteBehind::submit(Job& job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job.busy = true;
    job.error = 0;
    queue_.push_back(&job);
  }
  work_.notify_one();
}

bool WriteBehind::busy(const Job& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  return job.busy;
}

int WriteBehind::wait(Job& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&job] { return !job.busy; });
  return job.error;
}

void WriteBehind::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is written
    Job* job = queue_.front();
    queue_.pop_front();
    lock.unlock();
    int error = port::write_all(job->fd, job->data, job->n);
    lock.lock();
    job->error = error;
    job->busy = false;
    done_.notify_all();
  }
}

Out::Out(int fd, std::string name, std::size_t capacity, WriteBehind* behind)
    : buf_(new char[capacity]),
      capacity_(capacity),
      behind_(fd >= 0 ? behind : nullptr),
      fd_(fd),
      name_(std::move(name)) {}

Out::~Out() { settle(); }

void Out::settle() {
  if (!behind_) return;
  for (Block& b : blocks_) behind_->wait(b.job);
  blocks_.clear();
}

void Out::let_go(std::size_t keep) {
  // The oldest blocks first: written ones go (their buffers kept for
  // reuse when they have the buffer's size), and while more than `keep`
  // are in flight the oldest is waited for. A failure ends the run.
  while (!blocks_.empty() && (blocks_.size() > keep || !behind_->busy(blocks_.front().job))) {
    Block& b = blocks_.front();
    int err = behind_->wait(b.job);
    if (b.size == capacity_ && !err) spare_.push_back(std::move(b.data));
    blocks_.pop_front();
    if (err) {
      size_ = 0;  // nothing more goes to a file that cannot be written
      fail(name_, std::string("write failed: ") + std::strerror(err));
    }
  }
}

void Out::check_behind() {
  if (behind_) let_go(0);
}

void Out::submit(std::unique_ptr<char[]> data, std::size_t buffer_size, std::size_t n) {
  let_go(kInFlight - 1);
  Block& b = blocks_.emplace_back();
  b.data = std::move(data);
  b.size = buffer_size;
  b.job.fd = fd_;
  b.job.data = b.data.get();
  b.job.n = n;
  behind_->submit(b.job);
  written_ += n;
}

std::unique_ptr<char[]> Out::release(std::size_t& size) {
  size = size_;
  std::unique_ptr<char[]> out = std::move(buf_);
  buf_.reset(new char[4096]);
  capacity_ = 4096;
  size_ = 0;
  return out;
}

void Out::put_block(std::unique_ptr<char[]> block, std::size_t size) {
  if (!behind_) {
    put(std::string_view(block.get(), size));
    return;
  }
  if (size_ > 0) hand_over();
  submit(std::move(block), 0, size);
}

void Out::hand_over() {
  std::unique_ptr<char[]> next;
  if (!spare_.empty()) {
    next = std::move(spare_.back());
    spare_.pop_back();
  } else {
    next.reset(new char[capacity_]);
  }
  std::unique_ptr<char[]> full = std::move(buf_);
  buf_ = std::move(next);
  std::size_t n = size_;
  size_ = 0;
  submit(std::move(full), capacity_, n);
}

void Out::flush() {
  if (fd_ == kDiscard) {
    written_ += size_;
    size_ = 0;
    return;
  }
  if (fd_ < 0) return;
  check_behind();
  if (size_ == 0) return;
  std::size_t n = size_;
  size_ = 0;
  if (int err = port::write_all(fd_, buf_.get(), n)) {
    fail(name_, std::string("write failed: ") + std::strerror(err));
  }
  written_ += n;
}

void Out::make_room(std::size_t n) {
  if (behind_ && size_ > 0) {
    hand_over();
    if (n <= capacity_) return;
  }
  if (fd_ >= 0 || fd_ == kDiscard) {
    flush();
    if (n <= capacity_) return;
  }
  std::size_t cap = capacity_ * 2;
  while (cap < size_ + n) cap *= 2;
  std::unique_ptr<char[]> bigger(new char[cap]);
  std::memcpy(bigger.get(), buf_.get(), size_);
  buf_ = std::move(bigger);
  spare_.clear();  // buffers of the old size are not reused
  capacity_ = cap;
}

}  // namespace zarvo::io
