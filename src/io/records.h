// Sources of input records: a file read in large blocks, or one text.
//
// A record ends at a line feed; a carriage return just before it is not part
// of the record, and the last line of a file is a record even without a line
// end.
#ifndef ZARVO_IO_RECORDS_H_
#define ZARVO_IO_RECORDS_H_

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "io/buffer_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarvo::io {

class Out;

/// The status code of a record read: 0 for a record, -1 at the end of the
/// source, otherwise the system's error number of a read that failed.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusEnd = -1;

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  /// The next record: kStatusOk with `record` set, kStatusEnd after the last
  /// one, or a positive error number when it cannot be read.
  virtual int next(std::string_view& record) = 0;
  /// Line number of the last record returned (1 for the first).
  virtual long line() const = 0;
  /// What reports call this source ("lake_rules.csv", "console input").
  virtual const std::string& name() const = 0;
};

/// A text variable read as a record: its whole content, once.
class TextRecord : public RecordSource {
 public:
  explicit TextRecord(std::string_view text, std::string name = "text")
      : text_(text), name_(std::move(name)) {}
  int next(std::string_view& record) override;
  long line() const override { return used_ ? 1 : 0; }
  const std::string& name() const override { return name_; }

 private:
  std::string_view text_;
  std::string name_;
  bool used_ = false;
};

/// Records of a file descriptor, read in large blocks and split with memchr.
/// A file of any size is read through one buffer of the block's size (one
/// of the run's pool of blocks for the usual size); only a line longer than
/// the block needs a bigger buffer.
class LineReader final : public RecordSource {
 public:
  /// Takes ownership of fd when own_fd is true. Before a read that may
  /// block, `flush_first` (if given) is flushed: a prompt is fully written
  /// before its answer is read.
  LineReader(int fd, std::string name, bool own_fd, std::size_t block = kBlock,
             Out* flush_first = nullptr);
  ~LineReader() override;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  static constexpr std::size_t kBlock = BufferPool::kBlock;
  /// Every record that next() returns is followed by at least this many
  /// readable bytes (its line end, later lines, or bytes of no meaning), so
  /// that a decoder may load a few bytes at once near a record's end.
  static constexpr std::size_t kPadding = 16;
  static_assert(kPadding <= BufferPool::kSlack, "a pool's block leaves room for the padding");
  /// Longer lines are cut here; the rest of such a line is passed over.
  static constexpr std::size_t kMaxRecord = std::size_t{64} << 20;

  int next(std::string_view& record) override {
    // The common case inline: a whole line in the buffer.
    if (!skipping_) {
      char* base = buf_.get();
      if (const char* nl = find_line_feed(base + begin_, base + end_)) {
        take_line(static_cast<std::size_t>(nl - base), record);
        return 0;
      }
    }
    return next_slow(record);
  }
  long line() const override { return line_; }
  const std::string& name() const override { return name_; }
  /// The local path of the file read (for what the run tells its user), or
  /// empty when it reads no file of a path (the console).
  const std::string& path() const { return path_; }
  void set_path(std::string path) { path_ = std::move(path); }

  /// True when no record is left. A read error counts as not at the end, so
  /// that the next read reports it.
  bool at_end() { return (begin_ < end_ && !skipping_) ? false : at_end_slow(); }

  /// The last record returned; it stays readable after later calls that
  /// return no record (the end of the file, a read error), until the next
  /// record is returned.
  std::string_view last() const { return last_; }

 private:
  // The first line feed in [p, end), or nullptr. It may look at up to
  // kPadding - 1 bytes past `end`, which the buffer holds.
  static const char* find_line_feed(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; p < end; p += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
      if (hits != 0) {
        const char* hit = p + std::countr_zero(hits);
        return hit < end ? hit : nullptr;
      }
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
#endif
  }
  // The line from begin_ to the line feed at `stop` becomes the record (a
  // carriage return before the line feed is not part of it).
  void take_line(std::size_t stop, std::string_view& record) {
    char* base = buf_.get();
    std::size_t len = stop - begin_;
    if (len > 0 && base[stop - 1] == '\r') --len;
    record = std::string_view(base + begin_, len);
    last_ = record;
    last_in_buf_ = true;
    begin_ = stop + 1;
    ++line_;
  }
  static constexpr std::size_t kPage = 4096;  // the system's page, at least
  int next_slow(std::string_view& record);
  bool at_end_slow();
  bool fill();  // reads more bytes; false at the end of the file or on error

  int fd_;
  bool own_fd_;
  std::string name_;
  std::string path_;
  Out* flush_first_;
  Buffer buf_;  // cap_ bytes, then kPadding more
  std::size_t cap_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t read_ = 0;  // bytes read from fd_ so far
  long line_ = 0;
  bool eof_ = false;
  int error_ = 0;
  bool skipping_ = false;  // passing over the rest of an over-long line
  std::string_view last_;  // into buf_, or into saved_ once buf_ is reused
  bool last_in_buf_ = false;
  std::string saved_;
};

}  // namespace zarvo::io

#endif  // ZARVO_IO_RECORDS_H_
