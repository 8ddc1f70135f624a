#include "io/buffer_pool.h"

#include <cstdint>
#include <cstring>

namespace zarvo::io {

namespace {

// Buffers of a page or more start on a page boundary: the system's copy of
// a file's bytes into a buffer (or out of one) runs several times faster
// when the buffer has the page offset of the file's data than a few bytes
// off it. They are taken with new[] like the others (so that the forced
// faults of the tests reach them too), a page larger, and the start of that
// allocation is kept in the bytes right before the buffer.
constexpr std::size_t kPage = 4096;

bool page_aligned(std::size_t size) { return size >= kPage; }

char* allocate(std::size_t size, std::size_t slack) {
  if (!page_aligned(size)) return new char[size + slack];
  char* raw = new char[size + slack + kPage + sizeof(char*)];
  const auto at = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(char*) + kPage - 1) &
                  ~std::uintptr_t{kPage - 1};
  char* buffer = raw + (at - reinterpret_cast<std::uintptr_t>(raw));
  std::memcpy(buffer - sizeof(char*), &raw, sizeof raw);
  return buffer;
}

void release(char* buffer, std::size_t size) {
  if (!page_aligned(size)) {
    delete[] buffer;
    return;
  }
  char* raw = nullptr;
  std::memcpy(&raw, buffer - sizeof(char*), sizeof raw);
  delete[] raw;
}

}  // namespace

BufferPool::BufferPool(std::size_t size, std::size_t slack)
    : size_(size > 0 ? size : 1), slack_(slack) {}

BufferPool::~BufferPool() {
  for (char* b : free_) release(b, size_);
}

char* BufferPool::take() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_.empty()) {
      char* b = free_.back();
      free_.pop_back();
      return b;
    }
    // Room to give every buffer back without allocating then.
    free_.reserve(made_ + 1);
    ++made_;
  }
  try {
    return allocate(size_, slack_);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    --made_;
    throw;
  }
}

void BufferPool::give_back(char* buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(buffer);
}

std::size_t BufferPool::made() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return made_;
}

std::size_t BufferPool::free() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return free_.size();
}

BufferPool& BufferPool::blocks() {
  // Never destroyed: buffers may come back from objects destroyed at exit.
  static BufferPool* const pool = new BufferPool(kBlock, kSlack);
  return *pool;
}

Buffer::Buffer(std::size_t size, std::size_t slack)
    : data_(allocate(size > 0 ? size : 1, slack)), size_(size > 0 ? size : 1) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = other.data_;
    size_ = other.size_;
    pool_ = other.pool_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.pool_ = nullptr;
  }
  return *this;
}

void Buffer::reset() {
  if (!data_) return;
  if (pool_)
    pool_->give_back(data_);
  else
    release(data_, size_);
  data_ = nullptr;
  size_ = 0;
  pool_ = nullptr;
}

}  // namespace zarvo::io
