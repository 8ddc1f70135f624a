#include "io/records.h"

#include <cerrno>
#include <cstring>

#include "base/interrupt.h"
#include "io/out.h"
#include "port/platform.h"

namespace zarvo::io {

int TextRecord::next(std::string_view& record) {
  if (used_) return kStatusEnd;
  used_ = true;
  record = text_;
  return kStatusOk;
}

LineReader::LineReader(int fd, std::string name, bool own_fd, std::size_t block, Out* flush_first)
    : fd_(fd),
      own_fd_(own_fd),
      name_(std::move(name)),
      flush_first_(flush_first),
      buf_(block == kBlock ? Buffer(BufferPool::blocks()) : Buffer(block, kPadding)),
      cap_(buf_.size()) {}

LineReader::~LineReader() {
  if (own_fd_ && fd_ >= 0) port::close(fd_);
}

bool LineReader::fill() {
  if (eof_ || error_) return false;
  // The bytes of the last record are about to be moved or overwritten.
  if (last_in_buf_) {
    saved_.assign(last_);
    last_ = saved_;
    last_in_buf_ = false;
  }
  if (begin_ > 0) {
    // The start of a line read in part goes to the front, placed so that
    // the next read lands at the page offset of the file's bytes (the
    // buffer starts on a page boundary), where the system's copy is
    // fastest; where that leaves less than a page to read, at the very
    // front.
    const std::size_t kept = end_ - begin_;
    std::size_t lead = (read_ - kept) & (kPage - 1);
    if (lead + kept + kPage > cap_) lead = 0;
    if (begin_ != lead) std::memmove(buf_.get() + lead, buf_.get() + begin_, kept);
    begin_ = lead;
    end_ = lead + kept;
  }
  if (begin_ == 0 && end_ == cap_) {
    if (cap_ >= kMaxRecord) {
      // An over-long line: keep its first kMaxRecord bytes as the record
      // and pass over the rest up to the next line feed.
      return false;
    }
    std::size_t cap = cap_ * 2;
    Buffer bigger(cap, kPadding);
    std::memcpy(bigger.get(), buf_.get(), end_);
    buf_ = std::move(bigger);
    cap_ = cap;
  }
  if (flush_first_) flush_first_->flush();
  // A signal that came while the run was busy (reading station files, say)
  // ends it here, before a read that could wait for the console.
  check_interrupt();
  for (;;) {
    std::ptrdiff_t n = port::read(fd_, buf_.get() + end_, cap_ - end_);
    if (n < 0) {
      if (errno == EINTR) {
        check_interrupt();
        continue;
      }
      error_ = errno;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      std::memset(buf_.get() + end_, 0, kPadding);
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    read_ += static_cast<std::size_t>(n);
    // The bytes after the data are looked at (and ignored) by decoders
    // that load several bytes at once: give them a value.
    std::memset(buf_.get() + end_, 0, kPadding);
    return true;
  }
}

int LineReader::next_slow(std::string_view& record) {
  for (;;) {
    char* base = buf_.get();
    if (skipping_) {
      void* nl = std::memchr(base + begin_, '\n', end_ - begin_);
      if (nl) {
        begin_ = static_cast<std::size_t>(static_cast<char*>(nl) - base) + 1;
        skipping_ = false;
        continue;
      }
      begin_ = end_ = 0;
      if (!fill()) {
        if (error_) return error_;
        if (eof_) return kStatusEnd;
      }
      continue;
    }
    void* nl = std::memchr(base + begin_, '\n', end_ - begin_);
    if (nl) {
      take_line(static_cast<std::size_t>(static_cast<char*>(nl) - base), record);
      return kStatusOk;
    }
    if (fill()) continue;
    if (error_) return error_;
    base = buf_.get();  // fill() may have moved the buffer
    if (end_ > begin_) {
      // The last line without a line end, or an over-long line.
      std::size_t len = end_ - begin_;
      if (!eof_) skipping_ = true;
      if (eof_ && base[end_ - 1] == '\r') --len;
      record = std::string_view(base + begin_, len);
      last_ = record;
      last_in_buf_ = true;
      begin_ = end_;
      ++line_;
      return kStatusOk;
    }
    return kStatusEnd;
  }
}

bool LineReader::at_end_slow() {
  // Settle the rest of an over-long line before answering.
  while (skipping_) {
    void* nl = std::memchr(buf_.get() + begin_, '\n', end_ - begin_);
    if (nl) {
      begin_ = static_cast<std::size_t>(static_cast<char*>(nl) - buf_.get()) + 1;
      skipping_ = false;
      break;
    }
    begin_ = end_ = 0;
    if (!fill()) {
      skipping_ = false;
      break;
    }
  }
  if (begin_ < end_) return false;
  if (error_) return false;
  if (eof_) return true;
  begin_ = end_ = 0;
  fill();
  if (error_) return false;
  return begin_ == end_;
}

}  // namespace zarvo::io
