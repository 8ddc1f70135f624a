// Buffers taken once and reused for the whole run.
//
// A run reads hundreds of station files and writes gigabytes through
// buffers of a megabyte. Buffers made and freed per file or per block would
// each be fresh memory from the system: new mappings, a page fault for every
// page touched, and unmappings that interrupt the other thread. Instead the
// buffers come from a pool that keeps every buffer it has made: a buffer
// that is done goes back to the pool, and the next one taken is one of
// those. The pool holds as many as were ever in use at once. Buffers of a
// page or more start on a page boundary.
#ifndef ZARVO_IO_BUFFER_POOL_H_
#define ZARVO_IO_BUFFER_POOL_H_

#include <cstddef>
#include <mutex>
#include <vector>

namespace zarvo::io {

/// Buffers of one size, taken and given back by any thread.
class BufferPool {
 public:
  /// A pool of buffers of `size` bytes each, every one followed by `slack`
  /// bytes more that its user may also touch (none made yet).
  explicit BufferPool(std::size_t size, std::size_t slack = 0);
  /// Frees the buffers; every buffer taken must have been given back.
  ~BufferPool();
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  std::size_t size() const { return size_; }
  std::size_t slack() const { return slack_; }

  /// A buffer given back earlier, else a new one (std::bad_alloc when none
  /// can be made). Its bytes are whatever it held last.
  char* take();
  /// Gives back a buffer taken from this pool, for a later take().
  void give_back(char* buffer);

  /// Buffers made so far, and of them those in the pool now.
  std::size_t made() const;
  std::size_t free() const;

  /// The run's pool of blocks: kBlock bytes, then kSlack bytes of slack
  /// (room for what readers keep after their data). File output buffers,
  /// line readers, records read ahead and rows formatted by a helper thread
  /// all use it. It lasts as long as the program.
  static BufferPool& blocks();
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  static constexpr std::size_t kSlack = 64;

 private:
  const std::size_t size_;
  const std::size_t slack_;
  mutable std::mutex mutex_;
  std::vector<char*> free_;
  std::size_t made_ = 0;
};

/// A buffer with one owner: taken from a pool and given back to it, or of a
/// size of its own from the heap and freed. Empty when default-made or
/// moved from.
class Buffer {
 public:
  Buffer() = default;
  /// One of the pool's buffers.
  explicit Buffer(BufferPool& pool) : data_(pool.take()), size_(pool.size()), pool_(&pool) {}
  /// A buffer of `size` bytes of its own (at least one), and `slack` more.
  explicit Buffer(std::size_t size, std::size_t slack = 0);
  ~Buffer() { reset(); }
  Buffer(Buffer&& other) noexcept : data_(other.data_), size_(other.size_), pool_(other.pool_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.pool_ = nullptr;
  }
  Buffer& operator=(Buffer&& other) noexcept;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  char* get() const { return data_; }
  /// Bytes the buffer holds (0 when empty), not counting its slack.
  std::size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }
  /// Gives the buffer back (or frees it); the Buffer is empty after.
  void reset();

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  BufferPool* pool_ = nullptr;
};

}  // namespace zarvo::io

#endif  // ZARVO_IO_BUFFER_POOL_H_
