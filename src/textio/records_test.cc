/*
 * Checks how LineReader splits bytes into records across line ends and small read blocks. The
 * helper reads them back from a temporary file until the status is no longer OK, then checks that
 * the end of input was the reason.
 */
#include "textio/records.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace zarvo::textio {
namespace {

// The records of a byte string, read through a pipe in small blocks.
std::vector<std::string> records(const std::string& bytes, std::size_t block = 4) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  std::rewind(f);
  // dup gives the reader a descriptor that outlives fclose; it shares the file offset, hence the
  // rewind.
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
  // A carriage return inside a record is data; one in last place is dropped even without a line
  // feed.
  EXPECT_EQ(records("only\rCR\r"), (V{"only\rCR"}));
  EXPECT_EQ(records(std::string("nul\0byte\n", 9)), (V{std::string("nul\0byte", 8)}));
  std::string longer(100000, 'x');
  EXPECT_EQ(records(longer + "\n" + "y\n", 16), (V{longer, "y"}));
}

}  // namespace
}  // namespace zarvo::textio
