/*
 * Checks field lists by writing records to memory and comparing them byte for byte, line ends
 * included. The cases cover text alignment, unrolled groups, both ways of running out, text
 * variables and malformed lists.
 */
#include "textio/fixed_field.h"

#include <gtest/gtest.h>

#include "base/run_end.h"

namespace zarvo::textio {
namespace {

// Returns a copy, since the contents belong to the local `out`.
std::string write(std::string_view list, std::initializer_list<Field> items) {
  io::Out out;
  write_fixed(out, FieldList(list), items);
  return std::string(out.contents());
}

TEST(FixedField, TextFields) {
  EXPECT_EQ(write("(A12)", {"05AB001"}), "     05AB001\r\n");
  EXPECT_EQ(write("(A40)", {std::string(42, 'x')}), std::string(40, 'x') + "\r\n");
  // Trailing blanks count as text: 19 characters in A20 leave one blank in front.
  EXPECT_EQ(write("(A20)", {":SampleTime        "}), " :SampleTime        \r\n");
  EXPECT_EQ(write("(A)", {"as long as it is"}), "as long as it is\r\n");
}

TEST(FixedField, RepeatsGroupsAndSkips) {
  // 20 blanks then three F12.3 fields: 56 columns.
  EXPECT_EQ(write("(20X, 9999(F12.3))", {1.0f, -1.0f, 12.5f}),
            std::string(20, ' ') + "       1.000      -1.000      12.500\r\n");
  EXPECT_EQ(write("(\"Error:  \", A7, 3I5)", {"05AB001", int32_t{1985}, int32_t{7}, int32_t{14}}),
            "Error:  05AB001 1985    7   14\r\n");
  // A skip that no output follows adds nothing.
  EXPECT_EQ(write("(20X, 9999(F12.3))", {}), "\r\n");
  EXPECT_EQ(write("(A3, 5X)", {"abc"}), "abc\r\n");
}

TEST(FixedField, ItemsRunOutAfterTheLiteralsBeforeTheNextField) {
  EXPECT_EQ(write("(\"Flow_\", A7, \".csv\")", {"05AB001"}), "Flow_05AB001.csv\r\n");
  EXPECT_EQ(write("(A7, A18)", {"05AB001"}), "05AB001\r\n");
  // The first "-" is written because the walk stops only at the I2 that has no item.
  EXPECT_EQ(write("(I4, \"-\", I2, \"-\", I2)", {int32_t{2005}}), "2005-\r\n");
}

TEST(FixedField, ListRunsOutAndStartsAgainAtItsLastGroup) {
  // The first record takes three items; restarts begin at 2(I3), so A2 never meets a number.
  EXPECT_EQ(
      write("(A2, 2(I3))", {"ab", int32_t{1}, int32_t{2}, int32_t{3}, int32_t{4}, int32_t{5}}),
      "ab  1  2\r\n  3  4\r\n  5\r\n");
  // Without a group the restart point stays 0, the whole list.
  EXPECT_EQ(write("(I2)", {int32_t{1}, int32_t{2}}), " 1\r\n 2\r\n");
}

TEST(FixedField, IntoATextVariable) {
  Text<512> line;
  write_fixed(line, FieldList("(A12, I4, A12)"),
              {"..\\..\\resrl\\", int32_t{2005}, "0101_rel.tb0"});
  EXPECT_EQ(line.up_to_blank(), "..\\..\\resrl\\20050101_rel.tb0");
  // 12 + 4 + 12 characters fill the first 28 places.
  EXPECT_EQ(line.view().substr(28), std::string(512 - 28, ' '));
  write_fixed(line, FieldList("(A12, I4, A12)"), {"..\\..\\resrl\\", int32_t{999}, "0101_rel.tb0"});
  // I4 writes 999 with a leading blank, which is where up_to_blank() stops.
  EXPECT_EQ(line.up_to_blank(), "..\\..\\resrl\\");  // a year below 1000 names the folder
}

TEST(FixedField, MalformedListsAreRefused) {
  // In turn: no closing parenthesis, an unknown descriptor, and an F without decimals.
  EXPECT_THROW(FieldList("(A12"), RunEnd);
  EXPECT_THROW(FieldList("(Q3)"), RunEnd);
  EXPECT_THROW(FieldList("(F12)"), RunEnd);
}

}  // namespace
}  // namespace zarvo::textio
