/*
 * Hands out memory blocks of one size and keeps returned ones on a free list, so that the heap is
 * asked only when the list is empty. A Buffer ties a block to one owner and, on reset, returns it
 * to its pool or deletes it when it has none. The mutex guards the list and the count, not a
 * block's bytes.
 */
#include "io/buffer_pool.h"

namespace zarvo::io {

BufferPool::BufferPool(std::size_t size, std::size_t slack)
    : size_(size > 0 ? size : 1), slack_(slack) {}

BufferPool::~BufferPool() {
  for (char* b : free_) delete[] b;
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
    // Counted before the allocation, which runs outside the lock, so that threads making buffers
    // at once each reserve their own place in free_; a failed new takes the count back.
    ++made_;
  }
  try {
    return new char[size_ + slack_];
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
    : data_(new char[(size > 0 ? size : 1) + slack]), size_(size > 0 ? size : 1) {}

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
    delete[] data_;
  data_ = nullptr;
  size_ = 0;
  pool_ = nullptr;
}

}  // namespace zarvo::io
