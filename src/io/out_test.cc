/*
 * Runs terminal_text() over a table of byte strings and compares each result with the exact text
 * expected.
 */
#include "io/out.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvo::io {
namespace {

TEST(TerminalText, KeepsRecordEndsAndPrintableTextAndShowsEveryOtherByte) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  // Of two carriage returns before a line feed only the second is kept, the first becoming \x0D;
  // the string holding \x00 is given its length, 6, or it would stop at that byte.
  const Case cases[] = {
      {" a record\r\n", " a record\r\n"},
      {"Hit enter to continue\n", "Hit enter to continue\n"},
      {" \x1b]0;owned\x07\r\n", " \\x1B]0;owned\\x07\r\n"},
      {" a\rzarvo: b\r\n", " a\\x0Dzarvo: b\r\n"},
      {" a\r\r\n", " a\\x0D\r\n"},
      {" cut\r", " cut\\x0D"},  // no line feed follows: not a record end
      {std::string(" \x00\x7f\x9b\xc5\x81", 6), " \\x00\\x7F\\x9B\\xC5\\x81"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(terminal_text(c.bytes), c.shown) << c.shown;
}

}  // namespace
}  // namespace zarvo::io
