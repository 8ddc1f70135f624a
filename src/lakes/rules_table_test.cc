#include "lakes/rules_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "lakes/lake_table.h"
#include "port/platform.h"
#include "support/text_lines.h"

namespace zarvo::lakes {
namespace {

using test::TextLines;

const std::string kPath = "lake_rules.csv";
const char* kHeader = "x,y,sta,id,c1,c2,c3,c4,c5,c6,c7,c8\n";
const char* kRow1 = "-98.5,51.25,1,05LE006,1,2,3,4,5,6.5,7,8\n";
const char* kRow2 = "-99,52,2,05LE007,0,0,1,1,1,250,240,9.5\n";

// How `body` ended the run (status 0 when it did not).
RunEnd ending_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunEnd& end) {
    return end;
  }
  return {0, "", ""};
}

// The events of the reading pass, one text each.
struct Events final : TableEvents {
  std::vector<std::string> said;
  void header_read(const Line& first_value) override {
    said.push_back("header " + std::string(first_value.trimmed()));
  }
  void lake_read(const LakeTable& table, int32_t k, int32_t STA_NO) override {
    said.push_back(row("lake", table, k, STA_NO));
  }
  void lake_unreadable(const LakeTable& table, int32_t k, int32_t STA_NO) override {
    said.push_back(row("unreadable", table, k, STA_NO));
  }
  static std::string row(const char* what, const LakeTable& table, int32_t k, int32_t STA_NO) {
    std::size_t i = LakeTable::at(k);
    return std::string(what) + " " + std::to_string(k) + " " + std::to_string(STA_NO) + " " +
           std::string(table.IDSTA[i].trimmed()) + " line " + std::to_string(table.row_line[i]);
  }
};

// Both passes over `text`, as a run makes them.
struct BothPasses {
  RowCount count;
  LakeTable table;
  Events events;
  explicit BothPasses(const std::string& text) {
    TextLines first(text, kPath);
    count = count_lakes(first, kPath);
    table = create_lake_table(count.lakes);
    TextLines second(text, kPath);
    read_lake_table(second, kPath, count, table, events);
  }
};

TEST(RulesTableCount, CountsTheRowsThatHoldAValue) {
  struct Case {
    const char* text;
    int32_t lakes;
    long last_line;
    int32_t empty_rows;
  } cases[] = {
      {"h\n1,2\n3,4\n", 2, 3, 0},
      {"h\r\n1,2\r\n3,4", 2, 3, 0},         // CR LF ends, no end after the last
      {"h\n\n1,2\n   \n3,4\n\n", 2, 5, 0},  // blank lines are passed over
      {"h\n1,2\n, ,\n,,,\n", 1, 2, 2},      // rows of empty fields after the last lake
      {"h\n", 0, 0, 0},
      {"h\n,,\n", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLines table(c.text, kPath);
    RowCount count = count_lakes(table, kPath);
    EXPECT_EQ(count.lakes, c.lakes);
    EXPECT_EQ(count.last_line, c.last_line);
    EXPECT_EQ(count.empty_rows, c.empty_rows);
  }
}

TEST(RulesTableCount, ARowOfEmptyFieldsBeforeALakeStopsTheRun) {
  TextLines table("h\n1,2\n,,\n\n3,4\n", kPath);
  RunEnd end = ending_of([&] { count_lakes(table, kPath); });
  EXPECT_EQ(end.status, kExitStop);
  EXPECT_EQ(end.text, "");
  EXPECT_NE(end.note.find("line 3 of " + port::absolute_path(kPath) +
                          " is a row of empty fields (commas only) before the lake of line 5"),
            std::string::npos)
      << end.note;
}

TEST(RulesTableCount, AnEmptyTableOrOneThatCannotBeReadIsAnError) {
  TextLines empty("", kPath);
  RunEnd end = ending_of([&] { count_lakes(empty, kPath); });
  EXPECT_EQ(end.status, kExitError);
  EXPECT_EQ(end.text, "zarvo: lake_rules.csv: end of file");
  EXPECT_EQ(end.note, port::absolute_path(kPath) +
                          " is empty or holds blank lines only: a rules table holds a header "
                          "line, then one row per lake");
  TextLines unreadable("h\n1,2\n3,4\n", kPath);
  unreadable.fail_at(3, EIO);
  end = ending_of([&] { count_lakes(unreadable, kPath); });
  EXPECT_EQ(end.status, kExitError);
  EXPECT_NE(end.text.find("lake_rules.csv, line 3: read failed"), std::string::npos) << end.text;
}

// The rows' first values are read into one text: the last one that was not
// empty is what a header without a first value shows.
TEST(RulesTableCount, LeavesTheLastFirstValueThatWasNotEmpty) {
  struct Case {
    const char* text;
    const char* first_value;
  } cases[] = {
      {"h\nA,1\nB,2\n", "B"},
      {"h\nA,1\nB,2\n,,\n", "B"},  // the empty row after the lakes leaves it
      {"h\nA,1\n,2\n", "A"},       // so does a lake with an empty first value
  };
  for (const Case& c : cases) {
    TextLines table(c.text, kPath);
    EXPECT_EQ(count_lakes(table, kPath).first_value.trimmed(), c.first_value) << c.text;
  }
  TextLines header_only("h\n", kPath);
  EXPECT_EQ(count_lakes(header_only, kPath).first_value.view(), Line().view());
}

TEST(RulesTableRead, FillsEveryLakeAndTellsEachRowInTurn) {
  BothPasses run(std::string(kHeader) + kRow1 + "\n" + kRow2);
  EXPECT_EQ(run.events.said, (std::vector<std::string>{"header x", "lake 1 1 05LE006 line 2",
                                                       "lake 2 2 05LE007 line 4"}));
  const LakeTable& t = run.table;
  EXPECT_EQ(t.XSTA, (std::vector<float>{-98.5f, -99.0f}));
  EXPECT_EQ(t.YSTA, (std::vector<float>{51.25f, 52.0f}));
  const float coefficients[2][8] = {{1, 2, 3, 4, 5, 6.5f, 7, 8}, {0, 0, 1, 1, 1, 250, 240, 9.5f}};
  for (int c = 1; c <= 8; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(t.coeff(c), (std::vector<float>{coefficients[0][c - 1], coefficients[1][c - 1]}));
  }
}

TEST(RulesTableRead, AHeaderWithAnEmptyFirstValueShowsTheCountsLastFirstValue) {
  BothPasses run(std::string(",y,sta\n") + kRow1 + kRow2 + ",,,\n");
  ASSERT_FALSE(run.events.said.empty());
  EXPECT_EQ(run.events.said[0], "header -99");
}

TEST(RulesTableRead, ARowThatCannotBeReadStopsTheRunAfterTellingIt) {
  const std::string table = port::absolute_path(kPath);
  const std::string each_row =
      "\neach row holds twelve values separated by commas: x, y, the station number, the "
      "station identifier and coefficients 1 to 8; correct the row and run again";
  struct Case {
    std::string text;
    std::vector<std::string> said;
    std::string note;
  } cases[] = {
      // The last row short of a value: its read meets the end of the table.
      {std::string(kHeader) + kRow1 + "-99,52,2,05LE007,0,0,1,1,1,250,240\n",
       {"header x", "lake 1 1 05LE006 line 2", "unreadable 2 2 05LE007 line 3"},
       "the table ends before the twelve values of row 2 are read: a row before it lacks a "
       "value (" +
           table + ")" + each_row},
      // A short row reads on into the rows of empty fields after the last
      // lake, which are not there: it meets the end of the table too.
      {std::string(kHeader) + "-99,52,2,05LE007,0,0,1,1,1,250,240\n,,,\n",
       {"header x", "unreadable 1 2 05LE007 line 3"},
       "the table ends before the twelve values of row 1 are read: a row before it lacks a "
       "value (" +
           table + ")" + each_row},
      {std::string(kHeader) + kRow1 + "-99,52,2,05LE007,0,zero,1,1,1,250,240,9\n",
       {"header x", "lake 1 1 05LE006 line 2", "unreadable 2 2 05LE007 line 3"},
       "row 2 of " + table + " (line 3) cannot be read: 'zero' is not a number" + each_row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLines first(c.text, kPath);
    const RowCount count = count_lakes(first, kPath);
    LakeTable lakes = create_lake_table(count.lakes);
    TextLines second(c.text, kPath);
    Events events;
    RunEnd end = ending_of([&] { read_lake_table(second, kPath, count, lakes, events); });
    EXPECT_EQ(end.status, kExitStop);
    EXPECT_EQ(end.text, "Zarvo aborted at line 264");
    EXPECT_EQ(end.note, c.note);
    EXPECT_EQ(events.said, c.said);
  }
}

// The count passes one record for the header, blank or not; the reading
// pass reads the header's first value, which blank lines do not hold.
TEST(RulesTableRead, ATableOfBlankLinesEndsAtTheHeader) {
  TextLines first("\r\n   \r\n\r\n", kPath);
  const RowCount count = count_lakes(first, kPath);
  EXPECT_EQ(count.lakes, 0);
  LakeTable lakes = create_lake_table(0);
  TextLines second("\r\n   \r\n\r\n", kPath);
  Events events;
  RunEnd end = ending_of([&] { read_lake_table(second, kPath, count, lakes, events); });
  EXPECT_EQ(end.status, kExitError);
  EXPECT_EQ(end.text, "zarvo: lake_rules.csv, line 3: end of file");
  EXPECT_TRUE(events.said.empty());
}

TEST(RulesTableRead, ARowThatTheSourceCannotGiveIsAReadError) {
  const std::string text = std::string(kHeader) + kRow1 + kRow2;
  TextLines first(text, kPath);
  const RowCount count = count_lakes(first, kPath);
  LakeTable lakes = create_lake_table(count.lakes);
  TextLines second(text, kPath);
  second.fail_at(3, EIO);
  Events events;
  RunEnd end = ending_of([&] { read_lake_table(second, kPath, count, lakes, events); });
  EXPECT_EQ(end.status, kExitError);
  EXPECT_NE(end.text.find("lake_rules.csv, line 3"), std::string::npos) << end.text;
  // The row is not told: only what was read before it.
  EXPECT_EQ(events.said, (std::vector<std::string>{"header x", "lake 1 1 05LE006 line 2"}));
}

}  // namespace
}  // namespace zarvo::lakes
