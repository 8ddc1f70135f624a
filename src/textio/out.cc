/*
 * Sends buffered records to a descriptor, or grows the buffer when output stays in memory. For a
 * descriptor, make_room() flushes first and enlarges the buffer only if the request still does not
 * fit. A write error leaves flush() as a RunEnd.
 */
#include "textio/out.h"

#include <cerrno>
#include <cstring>

#include "textio/platform.h"
#include "textio/run_end.h"

namespace zarvo::textio {

Out::Out() : buf_(new char[4096]), capacity_(4096), name_("memory") {}

Out::Out(int fd, std::string name, std::size_t capacity)
    : buf_(new char[capacity]), capacity_(capacity), fd_(fd), name_(std::move(name)) {}

// Does not flush, so flush() must come first or buffered bytes are lost.
Out::~Out() = default;

int write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    std::ptrdiff_t k = os::write(fd, data, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

void Out::flush() {
  if (fd_ == kDiscard) {
    written_ += size_;
    size_ = 0;
    return;
  }
  if (fd_ < 0 || size_ == 0) return;
  std::size_t n = size_;
  // Cleared before the write, so that after fail() throws, a later flush() does not send these
  // bytes again.
  size_ = 0;
  if (int err = write_all(fd_, buf_.get(), n)) {
    fail(name_, std::string("write failed: ") + std::strerror(err));
  }
  written_ += n;
}

void Out::make_room(std::size_t n) {
  if (fd_ >= 0 || fd_ == kDiscard) {
    flush();
    if (n <= capacity_) return;
  }
  std::size_t cap = capacity_ * 2;
  while (cap < size_ + n) cap *= 2;
  std::unique_ptr<char[]> bigger(new char[cap]);
  std::memcpy(bigger.get(), buf_.get(), size_);
  buf_ = std::move(bigger);
  capacity_ = cap;
}

}  // namespace zarvo::textio
