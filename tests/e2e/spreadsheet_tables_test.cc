// Rules tables as spreadsheets save them (semicolons and decimal commas,
// every cell quoted), end to end: each reads as the same table written
// plainly, on the console, in the run log and in every yearly file; a row
// that still does not read is named in the user's words.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// The plain table, and each cell of it, for the other forms.
const std::vector<std::vector<std::string>> kCells = {
    {"x", "y", "sta_no", "station", "coeff1", "coeff2", "coeff3", "coeff4", "coeff5", "init_elev",
     "datum", "depth"},
    {"-94.5523", "49.7631", "1", "05PE006", "0", "0", "0", "0", "0", "322.25", "318.5", "12.0"},
    {"-95.8807", "50.145", "3", "05PF063", "42.5", "1.6", "0.75", "0.125", "10.0", "254.8", "250.0",
     "6.0"},
    {"-97.1234", "49.8765", "4", "05OJ010", "0", "0", "0", "0", "0", "231.0", "229.5", "4.25"},
};

// The table with each cell written by `cell` and joined by `separator`,
// then `tail` (what a spreadsheet leaves below a table).
std::string table_in(const std::string& separator, std::string (*cell)(const std::string&),
                     const std::vector<std::string>& tail = {}) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& row : kCells) {
    std::string line;
    for (const std::string& c : row) line += (line.empty() ? "" : separator) + cell(c);
    lines.push_back(line);
  }
  lines.insert(lines.end(), tail.begin(), tail.end());
  return crlf(lines);
}

std::string as_is(const std::string& c) { return c; }
std::string decimal_comma(const std::string& c) {
  std::string s = c;
  if (std::size_t dot = s.find('.'); dot != std::string::npos && c != "sta_no") s[dot] = ',';
  return s;
}
std::string quoted(const std::string& c) { return "\"" + c + "\""; }
std::string quoted_decimal_comma(const std::string& c) { return quoted(decimal_comma(c)); }

// A daily-flow export of 2001 for one station.
std::string daily_export(const std::string& id) {
  std::vector<std::string> lines = {"Daily Discharge (m3/s) (PARAM = 1) - " + id,
                                    " ID,PARAM,Date,Flow,SYM"};
  for (int d = 1; d <= 365; ++d) {
    int32_t month = 0, day = 0;
    run_calendar::date_of_day(2001, d, month, day);
    char line[80];
    std::snprintf(line, sizeof line, "%s,1,2001/%02d/%02d,%d.25,", id.c_str(), month, day, d);
    lines.push_back(line);
  }
  return crlf(lines);
}

struct Outcome {
  RunResult run;
  std::string log, tb0, pt2;
};

Outcome run_on(const std::string& table) {
  static const std::regex creation(":CreationDate +[0-9 :-]+\r\n");
  Project p;
  p.write("lake_rules.csv", table);
  p.write("05PE006_Daily_Flow_ts.csv", daily_export("05PE006"));
  p.write("Flow_05OJ010.csv", "Date,Flow\r\n2001-03-01,7.5\r\n");
  Outcome o;
  o.run = p.run(answers(2001, 2001));
  // Standard error names the project's folder: each run's own.
  const std::string here = shown_path(p.wsc());
  for (std::size_t at; (at = o.run.err.find(here)) != std::string::npos;)
    o.run.err.replace(at, here.size(), "<wsc>");
  o.log = p.read("Zarvo_info.txt");
  if (p.exists(p.root() / "resrl/20010101_rel.tb0"))
    o.tb0 = std::regex_replace(p.read(p.root() / "resrl/20010101_rel.tb0"), creation, "<date>");
  if (p.exists(p.root() / "level/20010101_ill.pt2"))
    o.pt2 = std::regex_replace(p.read(p.root() / "level/20010101_ill.pt2"), creation, "<date>");
  return o;
}

TEST(SpreadsheetTables, EachFormReadsAsThePlainTable) {
  const Outcome plain = run_on(table_in(",", as_is));
  ASSERT_EQ(plain.run.status, 0) << plain.run.err;
  ASSERT_FALSE(plain.tb0.empty());
  ASSERT_FALSE(plain.pt2.empty());
  struct Case {
    const char* what;
    std::string table;
  };
  const Case cases[] = {
      {"semicolons and decimal commas", table_in(";", decimal_comma)},
      {"every cell quoted", table_in(",", quoted)},
      {"every cell quoted, semicolons and decimal commas", table_in(";", quoted_decimal_comma)},
      {"semicolons and decimal points", table_in(";", as_is)},
      {"semicolons, and rows of empty cells below the table",
       table_in(";", decimal_comma, {";;;;;;;;;;;", ";;;;;;;;;;;"})},
      {"every cell quoted, and rows of empty quoted cells below the table",
       table_in(",", quoted, {"\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = run_on(c.table);
    EXPECT_EQ(o.run.status, 0);
    EXPECT_EQ(o.run.out, plain.run.out);
    EXPECT_EQ(o.run.err, plain.run.err);
    EXPECT_EQ(o.log, plain.log);
    EXPECT_EQ(o.tb0, plain.tb0);
    EXPECT_EQ(o.pt2, plain.pt2);
  }
}

// A row that does not read in the table's form: the note says why in the
// terms of the spreadsheet, not of the free-form values.
TEST(SpreadsheetTables, ARowThatDoesNotReadIsNamedInTheUsersWords) {
  const std::string plain_row1 = "-94.5523,49.7631,1,05PE006,0,0,0,0,0,322.25,318.5,12.0";
  const std::string semicolon_row1 = "-94,5523;49,7631;1;05PE006;0;0;0;0;0;322,25;318,5;12";
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::string note;
  };
  const Case cases[] = {
      {"a plain table with a row of semicolons",
       {plain_row1, "-95,8807;50,145;3;05PF063;42,5;1,6;0,75;0,125;10;254,8;250;6"},
       "row 2 of <table> (line 3) cannot be read: this row uses semicolons and decimal commas "
       "between its values, as a spreadsheet saves a table in a French locale, but the table's "
       "first row does not, so the table is read as values separated by commas and the row does "
       "not read ('8807;50' is not a number)"},
      {"a plain table with a quoted number",
       {plain_row1, "-95.8807,\"50.145\",3,05PF063,42.5,1.6,0.75,0.125,10,254.8,250,6"},
       "row 2 of <table> (line 3) cannot be read: value 2 (y), \"50.145\", is quoted: a value in "
       "quotes is a text, not a number, and the table's first row holds its numbers without "
       "quotes"},
      {"a semicolon table with a row of commas",
       {semicolon_row1, "-95.8807,50.145,3,05PF063,42.5,1.6,0.75,0.125,10,254.8,250,6"},
       "row 2 of <table> (line 3) cannot be read: this row holds no semicolon between its "
       "values, while the table's first row uses semicolons, as a spreadsheet saves a table in a "
       "French locale ('-95.8807,50.145,3,05PF063,42.5,1.6,0.75,0.125,10,254.8,250,6' is not a "
       "number)"},
      {"a semicolon table with a word for a number",
       {semicolon_row1, "-95,8807;50,145;3;05PF063;42,5;un;0,75;0,125;10;254,8;250;6"},
       "row 2 of <table> (line 3) cannot be read: value 6 (coefficient 2): 'un' is not a "
       "number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    std::vector<std::string> lines = {"x;y;sta_no;station;c1;c2;c3;c4;c5;c6;c7;c8"};
    lines.insert(lines.end(), c.rows.begin(), c.rows.end());
    p.write("lake_rules.csv", crlf(lines));
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.specified_err, "Zarvo aborted at line 264\r\n");
    std::string note = c.note;
    note.replace(note.find("<table>"), 7, shown_path(p.wsc() / "lake_rules.csv"));
    ASSERT_FALSE(r.notes.empty()) << r.err;
    EXPECT_EQ(r.notes[0], note);
  }
}

// A row of empty cells before a lake would shift the numbers of the lakes
// after it, in a spreadsheet's form as in the plain one.
TEST(SpreadsheetTables, ARowOfEmptyCellsBeforeALakeStopsTheRun) {
  Project p;
  p.write("lake_rules.csv", crlf({"x;y;sta_no;station;c1;c2;c3;c4;c5;c6;c7;c8", ";;;;;;;;;;;",
                                  "-94,5523;49,7631;1;05PE006;0;0;0;0;0;322,25;318,5;12"}));
  RunResult r = p.run(answers(2001, 2001));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.specified_err, "");
  ASSERT_FALSE(r.notes.empty()) << r.err;
  EXPECT_EQ(r.notes[0], "line 2 of " + shown_path(p.wsc() / "lake_rules.csv") +
                            " is a row of empty fields (empty cells only) before the lake of line "
                            "3: it would be read as a lake at 0,0 without a station, and the lakes "
                            "after it would take other numbers; no yearly file was touched");
}

}  // namespace
}  // namespace zarvo::test
