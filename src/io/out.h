// Buffered record output to a file descriptor or to memory.
//
// Records are formatted straight into one large buffer that goes to the file
// in big writes. Every write is checked: a failed write ends the run with a
// report that names the file and the cause.
//
// A file's output may be written behind: a full buffer is handed to a writer
// thread, and the run formats on into a second buffer meanwhile. The bytes
// and their order are the same; only the write calls move to the other
// thread. Flushing waits for the write in flight, so a flushed or closed
// file holds everything written to it.
//
// File buffers come from the run's pool of blocks (buffer_pool.h) and go
// back to it once written, so a run of any length formats into the same few
// megabytes.
#ifndef ZARVO_IO_OUT_H_
#define ZARVO_IO_OUT_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "io/buffer_pool.h"
#include "io/worker.h"

namespace zarvo::io {

/// One thread that writes the buffers handed to it, in the order given
/// (io/worker.h).
class WriteBehind final : Worker {
 public:
  WriteBehind();
  /// Finishes the writes handed over, then ends the thread.
  ~WriteBehind();

  struct Job {
    int fd = -1;
    const char* data = nullptr;
    std::size_t n = 0;
    bool busy = false;  // handed over and not yet written
    int error = 0;      // errno of a failed write
  };
  /// Hands over a job that is not busy; its data must stay until wait().
  void submit(Job& job);
  /// Waits until the job is written; returns its error (0 when it went well).
  int wait(Job& job);
  /// Whether the job is still to be written (does not wait).
  bool busy(const Job& job);

 private:
  bool has_work() const override { return !queue_.empty(); }
  void work(std::unique_lock<std::mutex>& lock) override;

  std::deque<Job*> queue_;
};

/// The bytes as a terminal is to show them: record ends (CR LF) and line
/// feeds as they are, every other byte outside printable ASCII written as
/// \xNN, as reports show it (base/report.h: printable). The records of our
/// own are printable ASCII; only text from outside (a rules table's
/// identifiers and header, names composed of them) changes.
std::string terminal_text(std::string_view bytes);

class Out {
 public:
  /// Output kept in memory (for text variables and tests).
  Out();
  /// Output kept in memory, with room for `capacity` bytes to begin with.
  explicit Out(std::size_t capacity);
  /// Output kept in memory in buffers of the pool, taken as it grows (none
  /// before the first byte), for append() to another Out.
  explicit Out(BufferPool& pool);
  /// Output to an open descriptor; `name` is what reports call the file.
  /// With `behind`, full buffers are written by that thread. Buffers of
  /// kFileBuffer bytes come from the run's pool of blocks.
  Out(int fd, std::string name, std::size_t capacity = kFileBuffer, WriteBehind* behind = nullptr);
  /// Output that goes nowhere (a run log that could not be created).
  static constexpr int kDiscard = -2;
  ~Out();
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  static constexpr std::size_t kFileBuffer = BufferPool::kBlock;

  /// Room for n more bytes; write them, then call commit(n).
  char* reserve(std::size_t n) {
    if (size_ + n > capacity_) make_room(n);
    return buf_.get() + size_;
  }
  void commit(std::size_t n) { size_ += n; }

  void put(std::string_view text) {
    char* p = reserve(text.size());
    if (!text.empty()) std::char_traits<char>::copy(p, text.data(), text.size());
    size_ += text.size();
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

  /// Sends everything buffered to the descriptor (no-op in memory) and
  /// waits for a write in flight.
  void flush();
  /// Waits for a write in flight without reporting its failure (for output
  /// that is being abandoned); nothing buffered is written.
  void settle();
  /// Flush after every record (for a terminal).
  void set_flush_each(bool on) { flush_each_ = on; }
  /// Written as terminal_text() (for a terminal): the bytes of outside text
  /// in the records cannot steer it.
  void set_terminal_text(bool on) { terminal_text_ = on; }

  /// Everything written so far, for output kept in memory in one buffer
  /// (the last buffer's bytes for output in the pool's buffers).
  std::string_view contents() const { return {buf_.get(), size_}; }
  void clear() { size_ = 0; }

  /// Appends everything `from` (output kept in memory) holds, after what is
  /// buffered here; `from` starts again empty. Written behind, the pool's
  /// buffers of `from` go to the writer thread themselves, uncopied.
  void append(Out& from);

  const std::string& name() const { return name_; }
  /// The local path of the file written, for the note after a failed write
  /// (empty: the failure names only the file as reports call it).
  void set_path(std::string path) { path_ = std::move(path); }
  int fd() const { return fd_; }
  /// Bytes written to the descriptor (or into earlier buffers of the pool)
  /// and still buffered.
  unsigned long long bytes() const { return written_ + size_; }

  /// Room on the disk is taken ahead of the writes, kReserveStep bytes at a
  /// time, past the file's end (for a long file written from its start:
  /// the system then finds the room for each write without a search).
  /// release_reserved() gives back what the file did not fill.
  void set_reserve_ahead(bool on) { reserve_ahead_ = on; }
  /// Takes room on the disk for the `n` bytes that are to come next (for a
  /// file whose size is known before it is written).
  void reserve_for(unsigned long long n);
  /// Gives back the room taken past the file's end, once no write is in
  /// flight (none taken: nothing).
  void release_reserved();
  static constexpr unsigned long long kReserveStep = 64ull << 20;

 private:
  void make_room(std::size_t n);
  // A buffer for this output: one of the pool's when it has one, else of
  // block_ bytes of its own. capacity_ is set to its room.
  void take_buffer();
  // Output in the pool's buffers: the full buffer joins the chain.
  void chain_up();

  void hand_over();  // the full buffer to the writer thread
  // Hands n bytes of `data` to the writer thread, after waiting while
  // kInFlight are; the buffer goes when written.
  void submit(Buffer data, std::size_t n);
  // Appends n bytes of a buffer formatted elsewhere.
  void append_buffer(Buffer data, std::size_t n);
  // Lets go of the written blocks, oldest first, waiting for the oldest
  // while more than `keep` are in flight; a failed write ends the run.
  void let_go(std::size_t keep);
  [[noreturn]] void write_failed(int err) const;
  // Waits until everything handed over is written; a failure ends the run.
  void check_behind();
  // Before n more bytes go to the descriptor: room for them, when taken
  // ahead.
  void reserve_room(unsigned long long n);

  // Buffers handed to the writer thread at most at a time: enough slack for
  // the run to go on formatting while the system holds a write back.
  static constexpr std::size_t kInFlight = 8;

  Buffer buf_;  // taken at the first byte after construction or a hand-over
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;    // room in buf_ (0 when it is empty)
  std::size_t block_ = 0;       // the room of the buffers this output takes
  BufferPool* pool_ = nullptr;  // where its buffers come from, if anywhere
  bool chained_ = false;        // output kept in memory in the pool's buffers
  WriteBehind* behind_ = nullptr;
  struct Block {
    Buffer data;
    std::size_t size = 0;  // bytes used
    WriteBehind::Job job;
  };
  std::deque<Block> blocks_;  // handed over, in flight or written, oldest first
  std::vector<Block> chain_;  // full buffers of output kept in the pool's buffers
  int fd_ = -1;
  bool flush_each_ = false;
  bool terminal_text_ = false;
  unsigned long long written_ = 0;
  bool reserve_ahead_ = false;
  unsigned long long reserved_ = 0;  // the file's room taken ahead reaches this far
  std::string name_;
  std::string path_;
};

}  // namespace zarvo::io

#endif  // ZARVO_IO_OUT_H_
