// The rules table, the sub-basin lake list, the coordinate system and the
// daily series, end to end with the real binary.
#include <gtest/gtest.h>

#include <regex>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// Row k holds values computed from k: x is -70 - 0.1k, y is 45 + 0.1k, then two zeros, k three
// times, 10k, 10k - 1 and k. log_record() rebuilds its text from the same formulas, and the "Last
// line read:" constants repeat the figures, so a changed value here has to change there too.
const std::string kRow1 = "-70.1,45.1,1,01AA001,0,0,1,1,1,10,9,1";
const std::string kRow2 = "-70.2,45.2,2,01AA002,0,0,2,2,2,20,19,2";
const std::string kRow3 = "-70.3,45.3,3,01AA003,0,0,3,3,3,30,29,3";
const std::string kHeader =
    "x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,init_elev,datum,depth";

// Log records of the rows above.
std::string log_record(int k) {
  // The identifier is the literal 01AA00 followed by k, so k must be a single digit. The first
  // coefficient is fixed text because the log writes it in exponent form, while the second, also
  // zero, goes through the %12.3f fields. For k = 2 the record has -70.200, 45.200, 01AA002,
  // 0.000E+00, 0.000, three times 2.000, then 20.000, 19.000 and 2.000.
  char buf[200];
  std::snprintf(
      buf, sizeof buf,
      "%12.3f%12.3f     01AA00%d      0.000E+00%12.3f%12.3f%12.3f%12.3f%12.3f%12.3f%12.3f",
      -70.0 - 0.1 * k, 45.0 + 0.1 * k, k, 0.0, 1.0 * k, 1.0 * k, 1.0 * k, 10.0 * k, 10.0 * k - 1,
      1.0 * k);
  return buf;
}

// The console lines of a failed row: the empty record, the messages and
// "Last line read:" followed by the lake before (or an empty record).
std::vector<std::string> failure_lines(const std::vector<std::string>& last_lake) {
  // The trailing blanks count, since whole lines are compared: the 14 characters of the file name
  // and 36 blanks make a field of 50.
  std::vector<std::string> lines = {"", " Error reading  lake_rules.csv" + std::string(36, ' '),
                                    " Prossible cause: missing coefficient values",
                                    " Last line read:"};
  lines.insert(lines.end(), last_lake.begin(), last_lake.end());
  return lines;
}

// "Last line read:" of rows 1 and 3: x, y, the identifier, coefficients.
const std::vector<std::string> kLastLake1 = {
    "  -70.10000       45.10000     01AA001  0.0000000E+00  0.0000000E+00",
    "   1.000000       1.000000       1.000000       10.00000       9.000000    ",
    "   1.000000    "};
const std::vector<std::string> kLastLake3 = {
    "  -70.30000       45.30000     01AA003  0.0000000E+00  0.0000000E+00",
    "   3.000000       3.000000       3.000000       30.00000       29.00000    ",
    "   3.000000    "};

TEST(RulesTable, TablesThatRead) {
  struct Case {
    const char* what;
    std::string table;
    int lakes;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"plain", crlf({kHeader, kRow1, kRow2}), 2, {" Lake rules:", log_record(1), log_record(2)}},
      {"blank lines anywhere",
       crlf({kHeader, "", kRow1, "   ", "", kRow2, "", ""}),
       2,
       {" Lake rules:", log_record(1), log_record(2)}},
      {"extra values ignored",
       crlf({kHeader, kRow1 + ",99,98", kRow2}),
       2,
       {" Lake rules:", log_record(1), log_record(2)}},
      {"identifier quoted, long, short",
       crlf({kHeader, "1,2,3,'01 A,B',0,0,0,0,0,0,0,0", "1,2,3,01AB0012345,0,0,0,0,0,0,0,0",
             "1,2,3,\"X\",0,0,0,0,0,0,0,0"}),
       3,
       {" Lake rules:",
        "       1.000       2.000     01 A,B       0.000E+00       0.000       0.000       0.000"
        "       0.000       0.000       0.000       0.000",
        "       1.000       2.000     01AB001      0.000E+00       0.000       0.000       0.000"
        "       0.000       0.000       0.000       0.000",
        "       1.000       2.000     X            0.000E+00       0.000       0.000       0.000"
        "       0.000       0.000       0.000       0.000"}},
  };
  for (const Case& c : cases) {
    Project p;
    p.write("lake_rules.csv", c.table);
    RunResult r = p.run(answers(2001, 2000));  // no year: no yearly file
    ASSERT_EQ(r.status, 1) << c.what << r.specified_err;
    EXPECT_TRUE(has_lines(
        r.out, {" no locations found =" + std::string(11 - std::to_string(c.lakes).size(), ' ') +
                " " + std::to_string(c.lakes)}))
        << c.what;
    EXPECT_EQ(p.read("Zarvo_info.txt"), crlf(c.log)) << c.what;
  }
}

TEST(RulesTable, EchoOfTheHeaderAndOfEachRow) {
  Project p;
  p.write("lake_rules.csv", crlf({"\"first value, quoted\",y", kRow1}));
  RunResult r = p.run(answers(2001, 2000));  // no year: no yearly file
  ASSERT_EQ(r.status, 1) << r.specified_err;
  std::string header = "first value, quoted";
  EXPECT_TRUE(has_lines(
      r.out, {" lake_count           1", " " + header + std::string(60 - header.size(), ' '),
              "  -70.10000       45.10000               1 01AA001  0.0000000E+00  0.0000000E+00",
              "   1.000000       1.000000       1.000000       10.00000       9.000000    ",
              "   1.000000    "}));
}

// The run's one scratch text (LINE) keeps what it held when a free-form
// read into it finds an empty first value: a header that begins with a comma
// echoes the first value of the table's last row, which counting the lakes
// read into it last.
TEST(RulesTable, AHeaderWithAnEmptyFirstValueEchoesWhatTheScratchTextHeld) {
  Project p;
  p.write("lake_rules.csv", crlf({",y,z", kRow1, kRow2}));
  RunResult r = p.run(answers(2001, 2000));  // no year: no yearly file
  ASSERT_EQ(r.status, 1) << r.specified_err;
  EXPECT_TRUE(has_lines(r.out, {" lake_count           2", " -70.2" + std::string(55, ' ')}));
}

TEST(RulesTable, RowsThatCannotBeRead) {
  struct Case {
    const char* what;
    std::string table;
    std::vector<std::string> last_lake;
    int logged;  // lake records in the run log
  };
  const std::vector<Case> cases = {
      {"one value too few: the next lake is lost, the last meets the end",
       crlf({kHeader, kRow1, "-70.2,45.2,2,01AA002,0,0,2,2,2,20,19", kRow3,
             "-70.4,45.4,4,01AA004,0,0,4,4,4,40,39,4"}),
       {"  -70.40000       45.40000     01AA004  0.0000000E+00  0.0000000E+00",
        "   4.000000       4.000000       4.000000       40.00000       39.00000    ",
        "   4.000000    "},
       3},
      {"text in a number position", crlf({kHeader, kRow1, "-70.2,abc,2,01AA002,0,0,2,2,2,20,19,2"}),
       kLastLake1, 1},
      {"no station number", crlf({kHeader, kRow1, "-70.2,45.2,01AA002,0,0,2,2,2,20,19,2,5"}),
       kLastLake1, 1},
      {"blank first record", crlf({"", kHeader, kRow1, kRow2, kRow3}), kLastLake3, 3},
      {"the first row fails", crlf({kHeader, "x,y"}), {""}, 0},
      {"one value too few in the last row, before rows of empty fields: it meets the end there",
       crlf({kHeader, kRow1, "-70.2,45.2,2,01AA002,0,0,2,2,2,20,19", ",,,,,,,,,,,,"}), kLastLake1,
       1},
  };
  for (const Case& c : cases) {
    Project p;
    p.write("lake_rules.csv", c.table);
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.specified_err, "Zarvo aborted at line 264\r\n") << c.what;
    std::vector<std::string> want = failure_lines(c.last_lake);
    std::vector<std::string> got = lines_of(r.out);
    ASSERT_GE(got.size(), want.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<long>(want.size()), got.end()), want)
        << c.what;
    std::vector<std::string> log = {" Lake rules:"};
    for (int k = 1; k <= c.logged; ++k)
      log.push_back(lines_of(p.read("Zarvo_info.txt"))[static_cast<std::size_t>(k)]);
    EXPECT_EQ(lines_of(p.read("Zarvo_info.txt")), log) << c.what;
  }
}

// The rows of empty fields that a spreadsheet leaves below a table (commas,
// with or without blanks) are no lakes: the run is the one of the table
// without them, on the console, in the run log and in every yearly file.
TEST(RulesTable, RowsOfEmptyFieldsAfterTheLastLakeAreNoLakes) {
  auto yearly = [](const Project& p, const char* file) {
    static const std::regex creation(":CreationDate +[0-9 :-]+\r\n");
    return std::regex_replace(p.read(p.root() / file), creation, ":CreationDate <clock>\r\n");
  };
  Project reference;
  reference.write("lake_rules.csv", crlf({kHeader, kRow1, kRow2}));
  RunResult want = reference.run(answers(2001, 2001));
  ASSERT_EQ(want.status, 0) << want.err;
  const std::vector<std::string> tails[] = {
      {",,,,,,,,,,,,"},
      {",,,,,,,,,,,,", ",,,,,,,,,,,,", "", ",,,,,,,,,,,,,,,,,,,,"},
      {" , , , , , , , , , , , ", "   ", ",,"},
  };
  for (const std::vector<std::string>& tail : tails) {
    SCOPED_TRACE(tail[0]);
    std::vector<std::string> lines{kHeader, kRow1, kRow2};
    lines.insert(lines.end(), tail.begin(), tail.end());
    Project p;
    p.write("lake_rules.csv", crlf(lines));
    RunResult r = p.run(answers(2001, 2001));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want.out);
    // The same warnings, of the other folder.
    std::string err = r.err;
    const std::string here = shown_path(p.wsc()), there = shown_path(reference.wsc());
    for (std::size_t at; (at = err.find(here)) != std::string::npos;)
      err.replace(at, here.size(), there);
    EXPECT_EQ(err, want.err);
    EXPECT_EQ(p.read("Zarvo_info.txt"), reference.read("Zarvo_info.txt"));
    for (const char* file : {"resrl/20010101_rel.tb0", "level/20010101_ill.pt2"})
      EXPECT_EQ(yearly(p, file), yearly(reference, file)) << file;
  }
}

// An empty row before a lake would shift the numbers of the lakes after it:
// the run stops before it reads a station file, with a note; a table of
// empty rows alone holds no lake.
TEST(RulesTable, ARowOfEmptyFieldsBeforeALakeStopsTheRun) {
  struct Case {
    std::vector<std::string> rows;
    std::string note;
  };
  const Case cases[] = {
      {{kRow1, ",,,,,,,,,,,,", "", kRow2},
       "line 3 of <table> is a row of empty fields (commas only) before the lake of line 5: it "
       "would be read as a lake at 0,0 without a station, and the lakes after it would take other "
       "numbers; no yearly file was touched"},
      {{" , , ,", kRow1},
       "line 2 of <table> is a row of empty fields (commas only) before the lake of line 3: it "
       "would be read as a lake at 0,0 without a station, and the lakes after it would take other "
       "numbers; no yearly file was touched"},
      {{",,,,,,,,,,,,", ",,,,,,,,,,,,"},
       "<table> holds no lake: there is no row with a value (rows of empty fields are no lakes) "
       "after its header line; no yearly file was touched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Project p;
    std::vector<std::string> lines{kHeader};
    lines.insert(lines.end(), c.rows.begin(), c.rows.end());
    p.write("lake_rules.csv", crlf(lines));
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.specified_err, "");  // no stop message of its own: the note says it
    std::string note = c.note;
    note.replace(note.find("<table>"), 7, shown_path(p.wsc() / "lake_rules.csv"));
    ASSERT_FALSE(r.notes.empty()) << r.err;
    EXPECT_EQ(r.notes[0], note);
    EXPECT_EQ(r.out.find(" Opened unit=         101"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(p.root() / "level"));
  }
}

TEST(RulesTable, TablesWithoutAnyRecordEndWithAReadError) {
  // A file of no bytes and one of blank records only must end alike, with status 2 and a message
  // naming the file and unit, unlike the status 1 of a row that fails.
  for (const std::string table : {"", "\r\n   \r\n\r\n"}) {
    Project p;
    p.write("lake_rules.csv", table);
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.specified_err.find("lake_rules.csv (unit 99)"), std::string::npos)
        << r.specified_err;
    EXPECT_NE(r.specified_err.find("end of file"), std::string::npos) << r.specified_err;
  }
}

// A run over a table of the given rows with a sub-basin list.
RunResult run_with_list(Project& p, const std::string& list) {
  // The table always has three lakes, so valid entries are 1 to 3 and a list can hold at most
  // three of them.
  p.write("lake_rules.csv", crlf({kHeader, kRow1, kRow2, kRow3}));
  p.write("sub_basin_lakes.txt", list);
  return p.run(answers(2001, 2001));
}

// The list decides both which lakes are written and their order, and a lake may be repeated. Blank
// lines are skipped, only the first value of a record counts ("2 3" is lake 2 alone), and lines
// may end in LF or CRLF.
TEST(SubBasinList, ChoosesAndOrdersTheLakes) {
  struct Case {
    const char* list;
    std::vector<std::string> console;
    std::string names;  // the column names of the release file
  };
  const std::string e = "           ";  // an entry echo is an I12 field
  const Case cases[] = {
      {"3\r\n1\r\n", {e + "3", e + "1", " lake_count           2"}, "     01AA003     01AA001"},
      {"2\n\n   \n2\n", {e + "2", e + "2", " lake_count           2"}, "     01AA002     01AA002"},
      {"2 3\r\n", {e + "2", " lake_count           1"}, "     01AA002"},
      {"1\n2\n3\n",
       {e + "1", e + "2", e + "3", " lake_count           3"},
       "     01AA001     01AA002     01AA003"},
  };
  for (const Case& c : cases) {
    Project p;
    RunResult r = run_with_list(p, c.list);
    ASSERT_EQ(r.status, 0) << c.list << r.specified_err;
    EXPECT_TRUE(has_lines(r.out, c.console)) << c.list;
    std::string tb0 = p.read(p.root() / "resrl" / "20010101_rel.tb0");
    EXPECT_TRUE(has_lines(tb0, {"   :ColumnName      " + c.names})) << c.list;
  }
}

TEST(SubBasinList, EntriesThatAreNoLakeOfTheTableStopTheRun) {
  struct Case {
    const char* list;
    const char* err;
    const char* last_console;  // the echo of the refused entry, or of the one before
  };
  const Case cases[] = {
      {"1\n0\n",
       "sub_basin_lakes.txt, line 2: entry 0 is not a lake of the rules table; lake numbers are 1 "
       "to 3",
       "           0"},
      {"4\n",
       "sub_basin_lakes.txt, line 1: entry 4 is not a lake of the rules table; lake numbers are 1 "
       "to 3",
       "           4"},
      {"1\n2\n3\n\n2\n",
       "sub_basin_lakes.txt, line 5: entry 2 is one more entry than the 3 lakes of the rules "
       "table; lake numbers are 1 to 3",
       "           2"},
      {"1\nthree\n",
       "sub_basin_lakes.txt, line 2: 'three' is not a whole number (an entry is a lake number); "
       "lake numbers are 1 to 3",
       "           1"},
      {"1\n,2\n",
       "sub_basin_lakes.txt, line 2: the record's first value is empty; lake numbers are 1 to 3",
       "           1"},
  };
  for (const Case& c : cases) {
    Project p;
    RunResult r = run_with_list(p, c.list);
    EXPECT_EQ(r.status, 1) << c.list;
    EXPECT_EQ(r.specified_err, std::string(c.err) + "\r\n");
    EXPECT_EQ(lines_of(r.out).back(), c.last_console) << c.list;
    // Even the "Lake rules:" title is absent, so the list is checked before the first log record
    // is written.
    EXPECT_EQ(p.read("Zarvo_info.txt"), "");  // nothing was read or written after it
  }
}

TEST(CoordinateSystem, AskedOnlyWhenTheFirstLakeIsNotLatLong) {
  struct Case {
    const char* first_y;
    const char* answer;  // empty: no question
    std::string projection;
  };
  // Both limits, 90 and -90, still count as LatLong. The projection is 10 characters wide: shorter
  // answers are filled with blanks, CARTESIAN_X loses its last letter, and the case of the letters
  // is kept.
  const Case cases[] = {
      {"45.3", "", "LatLong   "},
      {"90.0", "", "LatLong   "},
      {"-90.0", "", "LatLong   "},
      {"5523000", "UTM", "UTM       "},
      {"5523000", "utm", "utm       "},
      {"-90.5", "CARTESIAN_X", "CARTESIAN_"},
      {"5523000", "'my grid'", "my grid   "},
  };
  for (const Case& c : cases) {
    Project p;
    // Only y of the first lake may decide: x is 600000 in every case, even those taken as LatLong,
    // and the second lake has ordinary degrees throughout.
    p.write("lake_rules.csv",
            crlf({kHeader, std::string("600000,") + c.first_y + ",1,01AA001,0,0,0,0,0,1,1,1",
                  "-70.2,45.2,2,01AA002,0,0,2,2,2,20,19,2"}));
    // The coordinate answer goes in before the final empty line, with an empty line of its own
    // ahead of it. It is added only where the question is expected.
    std::string input = "n\n\n2001\n2001\n1\n";
    if (*c.answer) input += std::string("\n") + c.answer + "\n";
    input += "\n";
    RunResult r = p.run(input);
    ASSERT_EQ(r.status, 0) << c.first_y << r.specified_err;
    bool asked = r.out.find("So what is it?") != std::string::npos;
    EXPECT_EQ(asked, *c.answer != '\0') << c.first_y;
    if (asked) {
      EXPECT_TRUE(
          has_lines(r.out, {" Coors system = not LatLong", " So what is it?  UTM/PS/CART/LC"}));
      EXPECT_NE(r.out.find(" ysta(1) = "), std::string::npos);
    }
    std::string tb0 = p.read(p.root() / "resrl" / "20010101_rel.tb0");
    EXPECT_TRUE(has_lines(tb0, {":Projection         " + c.projection})) << c.answer;
  }
}

// A rules table of n lakes without station files.
std::string many_lakes(int n) {
  // Adding k to 100000 gives every lake a distinct identifier of 7 characters, the width the table
  // reader keeps: lake 300 is L100300.
  std::vector<std::string> rows;
  for (int k = 1; k <= n; ++k)
    rows.push_back("-70.5,45.5," + std::to_string(k) + ",L" + std::to_string(100000 + k) +
                   ",0,0,0,0,0,1,1,1");
  return rules_table(rows);
}

// The memory such a run takes is measured by bench/run, which prints the
// peak against its bound; here the run must simply reach its end.
TEST(DailySeries, ACenturyOfThreeHundredLakesRunsToTheEnd) {
  Project p;
  p.write("lake_rules.csv", many_lakes(300));
  RunResult r = p.run(answers(1901, 2000), 300);
  ASSERT_EQ(r.status, 0) << r.specified_err;
  // The release file of the first year and the level file of the last show that the run went
  // through the whole range, 36525 days for each of 300 lakes.
  EXPECT_TRUE(p.exists(p.root() / "resrl" / "19010101_rel.tb0"));
  EXPECT_TRUE(p.exists(p.root() / "level" / "20000101_ill.pt2"));
}

// The last year, 2000000000, still fits a 32-bit integer, so the range itself can be read. The
// days do not fit in memory: about 7.3e11 for each of 500 lakes, some 3.7e14 values. The run has
// to end with its own message and status 1.
TEST(DailySeries, AYearRangeTooLargeForMemoryStops) {
  Project p;
  p.write("lake_rules.csv", many_lakes(500));
  RunResult r = p.run(answers(1, 2000000000));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.specified_err, "Warning: error with allocation of outarray \r\n");
}

}  // namespace
}  // namespace zarvo::test
