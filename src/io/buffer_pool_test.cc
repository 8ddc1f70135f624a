// The pool of buffers, and output kept in its buffers: buffers go back to
// the pool and are the ones handed out next, and output appended from the
// pool's buffers reads exactly as if it had been written in place.
#include "io/buffer_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/out.h"

namespace zarvo::io {
namespace {

TEST(BufferPool, BuffersOfAPageOrMoreStartOnAPageBoundary) {
  auto page_offset = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p) % 4096; };
  BufferPool pool(BufferPool::kBlock, BufferPool::kSlack);
  std::vector<Buffer> taken;
  for (int k = 0; k < 4; ++k) {
    taken.emplace_back(pool);
    EXPECT_EQ(page_offset(taken.back().get()), 0u);
    // Every byte and the slack are the holder's.
    std::fill(taken.back().get(), taken.back().get() + pool.size() + pool.slack(), 'x');
  }
  for (std::size_t size : {std::size_t{4096}, std::size_t{5000}, std::size_t{3} << 20}) {
    Buffer own(size, 16);
    EXPECT_EQ(page_offset(own.get()), 0u) << size;
    std::fill(own.get(), own.get() + size + 16, 'y');
  }
  Buffer small(100, 16);  // smaller than a page: as the heap gives it
  std::fill(small.get(), small.get() + 116, 'z');
  taken.clear();
  EXPECT_EQ(pool.free(), 4u);
}

TEST(BufferPool, BuffersGoBackAndAreHandedOutAgain) {
  BufferPool pool(100, 16);
  char* first;
  {
    Buffer a(pool);
    Buffer b(pool);
    EXPECT_EQ(a.size(), 100u);
    EXPECT_NE(a.get(), b.get());
    first = a.get();
    a.get()[115] = 'x';  // the slack is the holder's too
    EXPECT_EQ(pool.made(), 2u);
    EXPECT_EQ(pool.free(), 0u);
    Buffer moved = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(moved.get(), first);
  }
  EXPECT_EQ(pool.made(), 2u);
  EXPECT_EQ(pool.free(), 2u);
  std::vector<char*> again;
  for (int k = 0; k < 3; ++k) again.push_back(pool.take());
  EXPECT_EQ(pool.made(), 3u);  // two reused, one new
  EXPECT_NE(std::find(again.begin(), again.end(), first), again.end());
  for (char* b : again) pool.give_back(b);
  EXPECT_EQ(pool.free(), 3u);

  Buffer own(40);  // not the pool's: freed, not given back
  EXPECT_EQ(own.size(), 40u);
  own.reset();
  EXPECT_EQ(pool.free(), 3u);
}

// The bytes of a file descriptor from its start.
std::string file_bytes(int fd) {
  std::string s;
  char buf[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Records of many lengths, some as long as a whole buffer of the pool.
std::string sample_records(std::size_t buffer) {
  std::string s;
  for (int k = 0; k < 400; ++k) {
    std::size_t len = k % 50 == 7 ? buffer - 2 : static_cast<std::size_t>(k * 37 % 90);
    s += std::string(len, static_cast<char>('a' + k % 26)) + "\r\n";
  }
  return s;
}

TEST(OutInPoolBuffers, AppendedOutputReadsAsWrittenInPlace) {
  BufferPool pool(256);
  const std::string records = sample_records(pool.size());
  for (bool behind : {false, true}) {
    FILE* f = std::tmpfile();
    WriteBehind writer;
    {
      Out file(dup(fileno(f)), "test file", 64, behind ? &writer : nullptr);
      Out held(pool);
      file.put("head\r\n");
      for (std::size_t at = 0; at < records.size();) {
        std::size_t end = records.find('\n', at) + 1;
        held.put(std::string_view(records).substr(at, end - at));
        at = end;
      }
      EXPECT_EQ(held.bytes(), records.size());
      file.append(held);
      EXPECT_EQ(held.bytes(), 0u);  // empty again, and usable
      held.put("tail\r\n");
      file.append(held);
      file.flush();
      EXPECT_EQ(file_bytes(fileno(f)), "head\r\n" + records + "tail\r\n") << behind;
      ::close(file.fd());
    }
    std::fclose(f);
    EXPECT_EQ(pool.free(), pool.made()) << "every buffer back in the pool";
  }
  // Appended to output kept in memory, the bytes are copied.
  Out memory;
  Out held(pool);
  held.put(records);
  memory.append(held);
  EXPECT_EQ(memory.contents(), records);
}

}  // namespace
}  // namespace zarvo::io
