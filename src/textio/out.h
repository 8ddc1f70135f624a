// Buffered record output to a file descriptor or to memory.
//
// Records are formatted straight into one large buffer that goes to the file
// in big writes. Every write is checked: a failed write ends the run with a
// report that names the file and the cause.
#ifndef ZARVO_TEXTIO_OUT_H_
#define ZARVO_TEXTIO_OUT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zarvo::textio {

class Out {
 public:
  /// Output kept in memory (for text variables and tests).
  Out();
  /// Output to an open descriptor; `name` is what reports call the file.
  Out(int fd, std::string name, std::size_t capacity = kFileBuffer);
  /// Output that goes nowhere (a run log that could not be created).
  static constexpr int kDiscard = -2;
  ~Out();
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  static constexpr std::size_t kFileBuffer = 1 << 20;

  /// Room for n more bytes; write them, then call commit(n).
  char* reserve(std::size_t n) {
    if (size_ + n > capacity_) make_room(n);
    return buf_.get() + size_;
  }
  void commit(std::size_t n) { size_ += n; }

  void put(std::string_view s) {
    char* p = reserve(s.size());
    if (!s.empty()) std::char_traits<char>::copy(p, s.data(), s.size());
    size_ += s.size();
  }
  void put(char c) {
    *reserve(1) = c;
    ++size_;
  }
  /// Ends a record: carriage return and line feed.
  void end_record() {
    put("\r\n", 2);
    if (flush_each_) flush();
  }
  void put(const char* s, std::size_t n) { put(std::string_view(s, n)); }

  /// Sends everything buffered to the descriptor (no-op in memory).
  void flush();
  /// Flush after every record (for a terminal).
  void set_flush_each(bool on) { flush_each_ = on; }
  bool flush_each() const { return flush_each_; }

  /// Everything written so far, for output kept in memory.
  std::string_view contents() const { return {buf_.get(), size_}; }
  void clear() { size_ = 0; }

  const std::string& name() const { return name_; }
  int fd() const { return fd_; }
  /// Bytes written to the descriptor and still buffered.
  unsigned long long bytes() const { return written_ + size_; }

 private:
  void make_room(std::size_t n);

  std::unique_ptr<char[]> buf_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  int fd_ = -1;
  bool flush_each_ = false;
  unsigned long long written_ = 0;
  std::string name_;
};

/// Writes all of data to fd, retrying short writes and interrupted calls.
/// Returns 0 or the errno of the failure.
int write_all(int fd, const char* data, std::size_t n);

}  // namespace zarvo::textio

#endif  // ZARVO_TEXTIO_OUT_H_
