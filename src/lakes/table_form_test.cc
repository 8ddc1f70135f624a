/*
 * Checks how a table's form is told from its first row, how lines are rewritten into the plain
 * form, and how records read ahead are given back. The first two tests run the free functions over
 * arrays of cases. The last one drives TableRecords over text held in memory, first to its end and
 * then into a forced read error, since its constructor has already consumed records before next is
 * called.
 */
#include "lakes/table_form.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/text_lines.h"

namespace zarvo::lakes {
namespace {

using test::TextLines;

TEST(TableForm, TheFirstRowTellsTheForm) {
  struct Case {
    const char* row;
    TableForm form;
  } cases[] = {
      {"-94.5,49.7,1,05PE006,0,0,0,0,0,322.25,318.5,12", TableForm::kPlain},
      {"-94.5 49.7 1 '05PE006' 0 0 0 0 0 322.25 318.5 12", TableForm::kPlain},
      {"-94.5,49.7,1,\"05;PE\",0,0,0,0,0,322.25,318.5,12", TableForm::kPlain},
      // Plain rows that do not read stay plain: their failure is their own.
      {"-94.5,abc,1,05PE006,0,0,0,0,0,322.25,318.5,12", TableForm::kPlain},
      {"-94.5,49.7,1,05PE006,0,0,0,0,0,322.25,318.5,12;", TableForm::kPlain},
      {"-94.5,49.7,1,05PE006", TableForm::kPlain},  // short: it reads on
      {"-94,5;49,7;1;05PE006;0;0;0;0;0;322,25;318,5;12", TableForm::kSemicolons},
      {"1;2;3;05PE006;0;0;0;0;0;3;4;5", TableForm::kSemicolons},
      {"\"-94,5\";\"49,7\";\"1\";\"05PE006\"", TableForm::kSemicolons},
      {"\"-94.5\",\"49.7\",\"1\",\"05PE006\",\"0\"", TableForm::kQuoted},
      {"\"-94,5\",\"49,7\",1,05PE006,0", TableForm::kQuoted},  // decimal commas in quotes
  };
  // The row is printed with a mismatch because the loop goes on after one, and the line number
  // alone would not tell which case failed.
  for (const Case& c : cases) EXPECT_EQ(form_of_row(c.row), c.form) << c.row;
}

TEST(TableForm, LinesAreWrittenInThePlainForm) {
  struct Case {
    const char* line;
    TableForm form;
    const char* plain;
  } cases[] = {
      {"-94,5; 49,7 ;1;05PE006;;1,5E3", TableForm::kSemicolons, "-94.5,49.7,1,\"05PE006\",,1.5E3"},
      {"\"-94,5\";\"a \"\"b\"\"; c\";\"\"", TableForm::kSemicolons, "-94.5,\"a \"\"b\"\"; c\","},
      {";;;", TableForm::kSemicolons, ",,,"},
      {"\"-94.5\",\"x, y\",\"3*0\",\"/\"", TableForm::kQuoted, "-94.5,\"x, y\",\"3*0\",\"/\""},
      {"1,2.5.6,1.000,5", TableForm::kQuoted, "1,\"2.5.6\",1.000,5"},
      {"a b,'c'", TableForm::kPlain, "a b,'c'"},
  };
  for (const Case& c : cases) EXPECT_EQ(as_plain_line(c.line, c.form), c.plain) << c.line;
}

// The records read ahead to the first row come back in their order, with
// their lines, and so does a record that could not be read among them.
TEST(TableForm, RecordsReadAheadComeBackInOrder) {
  TextLines text("x;y\n\n;;;\n-1,5;2\n3;4\n", "t");
  TableRecords records(text);
  EXPECT_EQ(records.form(), TableForm::kSemicolons);
  std::vector<std::string> got;
  std::vector<long> lines;
  std::string_view record;
  while (records.next(record) == io::kStatusOk) {
    // Copied, because the view may point into a buffer that the next call rewrites.
    got.emplace_back(record);
    lines.push_back(records.line());
  }
  // The header is rewritten like any row, its cells becoming quoted texts; the four empty cells of
  // ;;; leave three commas.
  EXPECT_EQ(got, (std::vector<std::string>{"\"x\",\"y\"", "", ",,,", "-1.5,2", "3,4"}));
  EXPECT_EQ(lines, (std::vector<long>{1, 2, 3, 4, 5}));
  // The call that met the end returned before storing anything, so the last good record still
  // stands, unrewritten.
  EXPECT_EQ(records.last_as_written(), "3;4");

  TextLines failing("h\n\nrow\n", "t");
  // The error stops the reading ahead before a row with a value is seen, so the form stays plain.
  // The error is held in its place after h and comes out of the second next.
  failing.fail_at(2, EIO);
  TableRecords ahead(failing);
  EXPECT_EQ(ahead.form(), TableForm::kPlain);
  EXPECT_EQ(ahead.next(record), io::kStatusOk);
  EXPECT_EQ(record, "h");
  EXPECT_EQ(ahead.next(record), EIO);
  EXPECT_EQ(ahead.line(), 1);
}

}  // namespace
}  // namespace zarvo::lakes
