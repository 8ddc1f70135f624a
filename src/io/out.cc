#include "io/out.h"

#include <cerrno>
#include <cstring>

#include "base/interrupt.h"
#include "base/run_end.h"
#include "io/file_notes.h"
#include "port/platform.h"

namespace zarvo::io {

Out::Out() : Out(std::size_t{4096}) {}

Out::Out(std::size_t capacity)
    : buf_(capacity), capacity_(buf_.size()), block_(buf_.size()), name_("memory") {}

Out::Out(BufferPool& pool) : block_(pool.size()), pool_(&pool), chained_(true), name_("memory") {}

WriteBehind::WriteBehind() { start("write-behind"); }

WriteBehind::~WriteBehind() { finish(); }

void WriteBehind::submit(Job& job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job.busy = true;
    job.error = 0;
    queue_.push_back(&job);
  }
  handed_over();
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

void WriteBehind::work(std::unique_lock<std::mutex>& lock) {
  Job* job = queue_.front();
  queue_.pop_front();
  lock.unlock();
  int error = port::write_all(job->fd, job->data, job->n);
  lock.lock();
  job->error = error;
  job->busy = false;
  done_.notify_all();
}

Out::Out(int fd, std::string name, std::size_t capacity, WriteBehind* behind)
    : block_(capacity > 0 ? capacity : 1),
      pool_(capacity == kFileBuffer ? &BufferPool::blocks() : nullptr),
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
  // The oldest blocks first: written ones go (their buffers back to the
  // pool), and while more than `keep` are in flight the oldest is waited
  // for. A failure ends the run.
  while (!blocks_.empty() && (blocks_.size() > keep || !behind_->busy(blocks_.front().job))) {
    int err = behind_->wait(blocks_.front().job);
    blocks_.pop_front();
    if (err) {
      size_ = 0;  // nothing more goes to a file that cannot be written
      write_failed(err);
    }
  }
}

void Out::write_failed(int err) const {
  fail(name_, "write failed: " + port::error_text(err), write_failure_note(path_, err));
}

void Out::check_behind() {
  if (behind_) let_go(0);
}

void Out::reserve_room(unsigned long long n) {
  if (!reserve_ahead_ || written_ + n <= reserved_ || fd_ < 0) return;
  const unsigned long long from = reserved_ > written_ ? reserved_ : written_;
  reserved_ = written_ + n + kReserveStep;
  port::reserve_space(fd_, from, reserved_ - from);  // advice: a refusal changes nothing
}

void Out::reserve_for(unsigned long long n) {
  if (fd_ >= 0 && n > 0) port::reserve_space(fd_, bytes(), n);
}

void Out::release_reserved() {
  if (reserved_ == 0 || fd_ < 0) return;
  reserved_ = 0;
  settle();  // no write in flight (after a failure, some may be)
  port::release_space_past(fd_);
}

void Out::submit(Buffer data, std::size_t n) {
  reserve_room(n);
  let_go(kInFlight - 1);
  Block& b = blocks_.emplace_back();
  b.data = std::move(data);
  b.size = n;
  b.job.fd = fd_;
  b.job.data = b.data.get();
  b.job.n = n;
  behind_->submit(b.job);
  written_ += n;
}

void Out::append(Out& from) {
  for (Block& b : from.chain_) append_buffer(std::move(b.data), b.size);
  from.chain_.clear();
  if (from.size_ > 0) {
    if (from.chained_) {
      std::size_t n = from.size_;
      from.size_ = from.capacity_ = 0;
      append_buffer(std::move(from.buf_), n);
    } else {
      put(from.contents());
    }
  }
  from.size_ = 0;
  from.written_ = 0;
}

void Out::append_buffer(Buffer data, std::size_t n) {
  if (!behind_) {
    put(std::string_view(data.get(), n));
    return;
  }
  if (size_ > 0) hand_over();
  submit(std::move(data), n);
}

void Out::hand_over() {
  std::size_t n = size_;
  size_ = capacity_ = 0;  // the next buffer is taken when needed
  submit(std::move(buf_), n);
}

void Out::chain_up() {
  Block& b = chain_.emplace_back();
  b.data = std::move(buf_);
  b.size = size_;
  written_ += size_;
  size_ = capacity_ = 0;
}

void Out::take_buffer() {
  buf_ = pool_ ? Buffer(*pool_) : Buffer(block_);
  capacity_ = block_;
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
  reserve_room(n);
  int err = 0;
  if (terminal_text_) {
    const std::string shown = terminal_text(std::string_view(buf_.get(), n));
    err = port::write_all(fd_, shown.data(), shown.size());
  } else {
    err = port::write_all(fd_, buf_.get(), n);
  }
  if (err) write_failed(err);
  written_ += n;
}

std::string terminal_text(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size());
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const unsigned char u = static_cast<unsigned char>(bytes[k]);
    const bool record_end = u == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n';
    if ((u >= 0x20 && u < 0x7f) || u == '\n' || record_end) {
      s += static_cast<char>(u);
    } else {
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 15];
    }
  }
  return s;
}

void Out::make_room(std::size_t n) {
  // The full buffer of a file goes to it (or of output in the pool's
  // buffers, to the chain); output goes on in an empty one.
  if (size_ > 0) {
    if (behind_)
      hand_over();
    else if (chained_)
      chain_up();
    else if (fd_ >= 0 || fd_ == kDiscard)
      flush();
  }
  if (!buf_ && n <= block_) {
    take_buffer();
    return;
  }
  if (size_ + n <= capacity_) return;
  // Memory output that grows, or a record longer than a buffer: a bigger
  // buffer of its own. The buffers taken after it are of the usual size.
  std::size_t cap = capacity_ > 0 ? capacity_ * 2 : block_;
  while (cap < size_ + n) cap *= 2;
  Buffer bigger(cap);
  if (size_ > 0) std::memcpy(bigger.get(), buf_.get(), size_);
  buf_ = std::move(bigger);
  capacity_ = cap;
}

}  // namespace zarvo::io
