#include "io/records.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "base/run_end.h"

namespace zarvo::io {
namespace {

// The records of a byte string, read through a pipe in small blocks.
std::vector<std::string> records(const std::string& bytes, std::size_t block = 4) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  std::rewind(f);
  LineReader in(dup(fileno(f)), "test", true, block);
  std::fclose(f);
  std::vector<std::string> out;
  std::string_view rec;
  while (in.next(rec) == kStatusOk) out.emplace_back(rec);
  EXPECT_TRUE(in.at_end());
  return out;
}

TEST(LineReader, RecordEnds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(records("a\r\nbb\n"), (V{"a", "bb"}));
  EXPECT_EQ(records("a\nlast without end"), (V{"a", "last without end"}));
  EXPECT_EQ(records("a\n\n"), (V{"a", ""}));
  EXPECT_EQ(records(""), V{});
  EXPECT_EQ(records("only\rCR\r"), (V{"only\rCR"}));
  EXPECT_EQ(records(std::string("nul\0byte\n", 9)), (V{std::string("nul\0byte", 8)}));
  std::string longer(100000, 'x');
  EXPECT_EQ(records(longer + "\n" + "y\n", 16), (V{longer, "y"}));
}

TEST(LineReader, LastRecordStaysReadableAfterTheBufferMoves) {
  // Blocks of 8 bytes: every few records the buffer is refilled and moved.
  std::string bytes;
  std::vector<std::string> want;
  for (int k = 0; k < 40; ++k) {
    want.push_back("rec" + std::to_string(k * 37));
    bytes += want.back() + (k % 2 ? "\r\n" : "\n");
  }
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  std::rewind(f);
  LineReader in(dup(fileno(f)), "test", true, 8);
  std::fclose(f);
  std::string_view rec;
  for (const std::string& w : want) {
    ASSERT_EQ(in.next(rec), kStatusOk);
    ASSERT_EQ(rec, w);
    in.at_end();  // may refill the buffer
    EXPECT_EQ(in.last(), w);
  }
  EXPECT_EQ(in.next(rec), kStatusEnd);
  EXPECT_EQ(in.last(), want.back());
}

TEST(LineReader, AFileOfManyBlocksIsReadThroughOneBufferOfThePool) {
  // 3.5 blocks of lines of many lengths: lines cross every block boundary.
  std::string bytes;
  std::vector<std::string> want;
  for (int k = 0; bytes.size() < LineReader::kBlock * 7 / 2; ++k) {
    want.push_back(std::string(static_cast<std::size_t>(k * 7919 % 300), 'a' + k % 26) +
                   std::to_string(k));
    bytes += want.back() + (k % 3 ? "\r\n" : "\n");
  }
  BufferPool& pool = BufferPool::blocks();
  const std::size_t made = pool.made();
  {
    EXPECT_EQ(records(bytes, LineReader::kBlock), want);
    EXPECT_LE(pool.made(), made + 1);  // one block, taken from the pool
  }
  EXPECT_EQ(pool.free(), pool.made());  // and given back
}

TEST(LineReader, LinesOfAnyLengthAcrossPageSizedBlocks) {
  // The start of a line read in part is kept at the page offset of the next
  // read, or at the front where that leaves less than a page: lines from
  // empty to longer than a block, so that both happen and the buffer grows.
  for (std::size_t block : {std::size_t{4096}, std::size_t{8192}, std::size_t{12288}}) {
    std::string bytes;
    std::vector<std::string> want;
    for (int k = 0; k < 600; ++k) {
      const std::size_t len = k % 50 == 7 ? 9000 + static_cast<std::size_t>(k) : k * 4111 % 5000;
      want.push_back(std::string(len, static_cast<char>('a' + k % 26)) + std::to_string(k));
      bytes += want.back() + (k % 4 ? "\n" : "\r\n");
    }
    EXPECT_EQ(records(bytes, block), want) << "blocks of " << block;
    EXPECT_EQ(records(bytes.substr(0, bytes.size() - 1), block), want) << "no last line feed";
  }
}

}  // namespace
}  // namespace zarvo::io

namespace zarvo::io {
namespace {

// A signal that came while the run was busy ends the run at the next read,
// before that read could wait for input that may never come. The pipe is
// non-blocking so that a missing check fails the test instead of hanging it.
TEST(LineReaderInterrupt, ASignalThatCameEarlierEndsTheRunBeforeTheReadWaits) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  LineReader console(fds[0], "console input", true);
  g_interrupt_signal = SIGINT;
  std::string_view line;
  try {
    console.next(line);
    ADD_FAILURE() << "the read went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, 130);
    EXPECT_EQ(end.text, "zarvo: interrupted by SIGINT");
  }
  g_interrupt_signal = 0;
  close(fds[1]);
}

}  // namespace
}  // namespace zarvo::io
