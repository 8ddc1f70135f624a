// The station files of both passes, end to end with the real binary.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// Three lakes with stations 01AA001 to 01AA003. Lake k takes column k of the release file and unit
// 100 + k, so the log shows units 101 and 103 for lakes 1 and 3. The tests write this table beside
// a chosen set of station files, run the program once, and compare the release file, the log and
// the console text with what the two passes must leave: the exports are read first, then the
// supplementary files fill the days still at -1.0.
const std::string kTable =
    rules_table({"-70.1,45.1,1,01AA001,0,0,1,1,1,10,9,1", "-70.2,45.2,2,01AA002,0,0,2,2,2,20,19,2",
                 "-70.3,45.3,3,01AA003,0,0,3,3,3,30,29,3"});

// Days 5, 6 and 7 must stay at -1.000: their lines carry parameter 2, another station, and an
// identifier whose quotes keep it from matching. Day 8 must become 88.000, because the identifier
// is compared on its first seven characters. The blank line and the notice at the end must pass
// without stopping the run.
const std::string kExport = crlf({
    "\" Daily Discharge (m3/s) - station 01AA001\"",
    " ID,PARAM,Date,Flow,SYM",
    "01AA001,1,2001/01/01,10.5,B",
    "01AA001,1,2001/01/02,,",  // empty value: -1.0
    "01AA001,1,2001/01/03,30,",
    "01AA001,1,2001/01/03,31,",  // a later line overwrites
    "01AA001,1,2001/01/04,40,",
    "01AA001,1,2001/01/04,,E",      // also with -1.0
    "01AA001,2,2001/01/05,6.234,",  // a water level, not a discharge
    "01AA002,1,2001/01/06,99,",     // another station
    "01AA001,1,2000/12/31,1,",      // years outside the run
    "01AA001,1,2002/01/01,1,",
    "\"01AA001\",1,2001/01/07,77,",  // a quoted identifier
    "01AA0012,1,2001/01/08,88,",     // a longer identifier with the same 7 characters
    "",
    "DISCLAIMER",
    "\"NOTICE: provided AS-IS, without warranty, of any kind\"",
});

// The outcome depends on what the export leaves behind. Day 4 is a gap here although the export
// gave it 40, because the export's last line for that day was empty and put -1.0 back.
const std::string kSupplementary = crlf({
    "ID,Date,Flow",
    "01AA001,2001-01-01,500",  // the day has a value: not stored
    "01AA001,2001-01-02,20",   // a gap: filled
    "01AA001,2001-01-02,21",   // no longer a gap
    "01AA001,2001-01-04,-3",   // the minus sign makes the value empty: -1.0
    "01AA001,2001-01-04,44",   // still a gap: filled
    "01AA001,2001-01-09,9",
});

// A supplementary file may write its dates as the export does (YYYY/MM/DD);
// a year that does not decode writes the decode-error record.
const std::string kSlashDates =
    crlf({"ID,Date,Flow", "01AA003,2001/01/10,5", "01AA003,abc-01-01,6"});

// Value of output position j on day d of a release file.
std::string cell(const std::string& tb0, int d, int j) {
  std::vector<std::string> lines = lines_of(tb0);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind(":endHeader", 0) != 0) ++at;
  // `at` is the index of the :endHeader line, so day 1 is the line right after it. The checked
  // at() throws if the file has no such row, for instance when the release file was written
  // without rows, so the test fails instead of reading past the end.
  const std::string& row = lines.at(at + static_cast<std::size_t>(d));
  // Twenty characters come before the first column, and each column is 12 wide: position 3 starts
  // at 20 + 12 * 2 = 44 and ends at 55.
  return row.substr(20 + 12 * static_cast<std::size_t>(j - 1), 12);
}

// Pads on the left to the column width of 12, so "10.500" gets six spaces and can be compared with
// a cell as it stands. The text must not exceed 12 characters, since the unsigned subtraction
// would wrap to a huge count.
std::string value(const char* v) { return std::string(12 - std::string(v).size(), ' ') + v; }

// Lake 2 gets no station file, so its column shows what a lake without data looks like. Lake 3 has
// a supplementary file but no export, which proves that the second pass does not depend on the
// first having found a file.
void write_fixture(const Project& p) {
  p.write("lake_rules.csv", kTable);
  p.write("01AA001_Daily_Flow_ts.csv", kExport);
  p.write("Flow_01AA001.csv", kSupplementary);
  p.write("Flow_01AA003.csv", kSlashDates);
}

// Follows one fixture through both passes: the release file shows the final values, while the log
// shows the intermediate ones, such as 30 before 31 on day 3.
TEST(StationFlows, TwoPassesOverwriteThenFillGaps) {
  Project p;
  write_fixture(p);
  RunResult r = p.run(answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.specified_err;
  std::string tb0 = p.read(p.root() / "resrl" / "20010101_rel.tb0");
  // Lake 1 on days 1 to 10. Days 1, 3 and 8 come from the export, days 2, 4 and 9 from the
  // supplementary file, and the others have no usable value in either.
  const char* lake1[] = {"10.500", "20.000", "31.000", "44.000", "-1.000",
                         "-1.000", "-1.000", "88.000", "9.000",  "-1.000"};
  for (int d = 1; d <= 10; ++d) {
    EXPECT_EQ(cell(tb0, d, 1), value(lake1[d - 1])) << "day " << d;
    EXPECT_EQ(cell(tb0, d, 2), value("-1.000")) << "day " << d;
    // Day 10 comes from the line dated 2001/01/10. The line after it, whose year is abc, must not
    // change the value to 6.
    EXPECT_EQ(cell(tb0, d, 3), value(d == 10 ? "5.000" : "-1.000")) << "day " << d;
  }
  EXPECT_EQ(lines_of(tb0).size(), 36u + 365u);  // the header with its blocks, 365 rows

  std::vector<std::string> log = lines_of(p.read("Zarvo_info.txt"));
  // Export values are logged as they are stored, before later lines replace them, so days 3 and 4
  // appear twice. Skipped lines leave no record, and neither do the values filled in by the second
  // pass. The Error record for the date abc-01-01 shows 2001 1 10, the date of the line before it.
  std::vector<std::string> want = {
      " Opened unit=         101  filename=01AA001_Daily_Flow_ts.csv     ",
      "           1   2001           1           1   10.50000    ",
      "           1   2001           2           1  -1.000000    ",
      "           1   2001           3           1   30.00000    ",
      "           1   2001           3           1   31.00000    ",
      "           1   2001           4           1   40.00000    ",
      "           1   2001           4           1  -1.000000    ",
      "           1   2001           8           1   88.00000    ",
      " Opened unit=         101  filename=Flow_01AA001.csv              ",
      " Closed unit=         101  filename=Flow_01AA001.csv                        ",
      " Opened unit=         103  filename=Flow_01AA003.csv              ",
      "Error:  01AA003 2001    1   10",
      " Closed unit=         103  filename=Flow_01AA003.csv                        ",
      " " + std::string(45, '~'),
  };
  // The comparison starts after the first four log lines. This check must come first, because the
  // iterators built below would run past the end of a shorter log.
  ASSERT_GT(log.size(), 4u + want.size());
  EXPECT_EQ(
      std::vector<std::string>(log.begin() + 4, log.begin() + 4 + static_cast<long>(want.size())),
      want);

  EXPECT_TRUE(
      has_lines(r.out, {" Opened unit=         101  filename=01AA001_Daily_Flow_ts.csv     ",
                        " ng =           3", " is this ok?"}));
  // Pins the order on the console: the pause comes after the exports and before the first
  // supplementary file is opened. The prompt ends in a bare line feed, unlike the line before it,
  // so it is matched as raw text.
  EXPECT_NE(r.out.find(" is this ok?\r\nHit enter to continue\n Opened unit=         101  "
                       "filename=Flow_01AA001.csv"),
            std::string::npos);
  EXPECT_TRUE(has_lines(
      r.out, {" Closed unit=         103  filename=Flow_01AA003.csv                        ",
              " ng =           3", " is this ok?", ""}));
}

// With y as the first answer the first pass reads no export, but the question and the pause
// remain, so the scripted input still needs its final empty line.
TEST(StationFlows, NaturalFlowsOpenNoExportFileButStillPause) {
  Project p;
  write_fixture(p);
  RunResult r = p.run("y\n2001\n2001\n1\n\n");
  ASSERT_EQ(r.status, 0) << r.specified_err;
  EXPECT_EQ(r.out.find("_Daily_Flow_ts.csv"), std::string::npos);
  EXPECT_NE(r.out.find(" ng =           3\r\n is this ok?\r\nHit enter to continue\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Closed unit=         101  filename=Flow_01AA001.csv"), std::string::npos);
  std::string tb0 = p.read(p.root() / "resrl" / "20010101_rel.tb0");
  // The supplementary file was read, yet the release file ends at its header. The level file is
  // still complete, with one row for each of the three lakes after its 28 header lines.
  EXPECT_EQ(lines_of(tb0).back(), ":endHeader                              ");
  EXPECT_EQ(lines_of(p.read(p.root() / "level" / "20010101_ill.pt2")).size(), 28u + 3u);
}

// An empty value and a negative one both count as -1.0, so this station has lines but no value.
// The release file then ends at :endHeader rather than holding 365 rows of -1.000.
TEST(StationFlows, NoUsableValueLeavesTheReleaseFileWithoutRows) {
  Project p;
  p.write("lake_rules.csv", kTable);
  p.write("01AA002_Daily_Flow_ts.csv",
          crlf({"h", "01AA002,1,2001/01/01,,", "01AA002,1,2001/01/02,-4,"}));
  RunResult r = p.run(answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.specified_err;
  EXPECT_EQ(lines_of(p.read(p.root() / "resrl" / "20010101_rel.tb0")).back(),
            ":endHeader                              ");
}

TEST(StationFlows, BadLinesStopTheRunBeforeAnyOutput) {
  struct Case {
    const char* line;
    const char* says;
  };
  // The last line of the file is the faulty one, which matters for the two "end of file" cases:
  // with the value missing, the reader goes on to a next line that does not exist. In kExport the
  // second comma of "2001/01/02,," closes the value, so that line reads as empty instead. Month 13
  // and day 0 do read as numbers and fail later, when they are used as an index.
  const Case cases[] = {
      {"01AA001,1,2001-01-05,3",
       "01AA001_Daily_Flow_ts.csv (unit 101), line 3: '2001-01-05' is not a whole number"},
      {"01AA001,1,99999/01/05,3", "line 3: '99999' is out of range for a 2-byte integer"},
      {"01AA001,1,2001/01/05", "line 3: end of file"},
      {"01AA001,1,2001/01/05,", "line 3: end of file"},
      {"01AA001,1,2001/13/01,3", "line 3: index 13 of S_DAY is out of range 1 to 12 (month 13)"},
      {"01AA001,1,2001/01/00,3",
       "line 3: index 0 of OUTARRAY is out of range 1 to 8784 (day of the year of day 0)"},
  };
  for (const Case& c : cases) {
    Project p;
    p.write("lake_rules.csv", kTable);
    p.write("01AA001_Daily_Flow_ts.csv", crlf({"title", "header", c.line}));
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_NE(r.specified_err.find(c.says), std::string::npos) << r.specified_err;
    // The error must be a single line, and the missing release file shows that the run stopped
    // before writing its yearly output.
    EXPECT_EQ(lines_of(r.specified_err).size(), 1u);
    EXPECT_FALSE(p.exists(p.root() / "resrl" / "20010101_rel.tb0"));
  }
  // Outside the run's years a bad month is never looked at.
  Project p;
  p.write("lake_rules.csv", kTable);
  p.write("01AA001_Daily_Flow_ts.csv", crlf({"title", "01AA001,1,1999/13/01,3"}));
  EXPECT_EQ(p.run(answers(2001, 2001)).status, 0);
}

TEST(StationFlows, AThousandLakesExceedTheFileNameTable) {
  std::vector<std::string> rows;
  // The identifiers run from S100001 to S101000, so they are distinct and seven characters long.
  // One lake more than the table's 999 places is enough to reach index 1000.
  for (int k = 1; k <= 1000; ++k)
    rows.push_back("1,2,3,S" + std::to_string(100000 + k) + ",0,0,0,0,0,1,1,1");
  Project p;
  p.write("lake_rules.csv", rules_table(rows));
  RunResult r = p.run(answers(2001, 2001));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.specified_err.find("FLN: index 1000 is out of range 1 to 999"), std::string::npos)
      << r.specified_err;
}

TEST(StationFlows, RealSurveyFiles) {
  // A web download (two byte-order marks, a title, water-level rows after
  // the flows) and an explorer export (a footer with a quoted notice).
  Project p;
  p.write("lake_rules.csv", rules_table({"-80.33,43.42,1,02GA047,0,0,0,0,0,1,1,1",
                                         "-79.9,47.5,2,04JD005,0,0,0,0,0,1,1,1"}));
  // The name differs in case from the one used for the other station, and the values checked below
  // show that the file is found all the same.
  p.write("02GA047_daily_flow_ts.CSV",
          read_file(fs::path(ZARVO_TEST_DATA) / "wsc/wateroffice/02GA047.csv"));
  p.write("04JD005_Daily_Flow_ts.csv",
          read_file(fs::path(ZARVO_TEST_DATA) / "wsc/ecde/04JD005_Daily_Flow_ts.csv"));
  RunResult r = p.run(answers(2003, 2004));
  ASSERT_EQ(r.status, 0) << r.specified_err;
  std::string y2003 = p.read(p.root() / "resrl" / "20030101_rel.tb0");
  EXPECT_EQ(cell(y2003, 1, 1), value("2.290"));  // the level of that day is 0.616
  EXPECT_EQ(cell(y2003, 2, 1), value("2.180"));
  EXPECT_EQ(cell(y2003, 365, 1), value("21.400"));
  std::string y2004 = p.read(p.root() / "resrl" / "20040101_rel.tb0");
  // 2004 is a leap year, so its file has one row more than a 2003 file would; the header stays at
  // 36 lines.
  EXPECT_EQ(lines_of(y2004).size(), 36u + 366u);
  std::string export_text =
      read_file(fs::path(ZARVO_TEST_DATA) / "wsc/ecde/04JD005_Daily_Flow_ts.csv");
  std::size_t at = export_text.find("04JD005,1,2004/02/29,");
  ASSERT_NE(at, std::string::npos);
  // The text searched for is 21 characters long, so the flow starts at `at + 21` and runs to the
  // next comma. Day 60 is 31 + 29, the 29th of February. Comparing as numbers ignores the padding
  // and trailing zeros of the cell.
  std::string v = export_text.substr(at + 21, export_text.find(',', at + 21) - at - 21);
  EXPECT_EQ(std::stod(cell(y2004, 60, 2)), std::stod(v));
}

TEST(StationFlows, SupplementaryDatesInTheExportsFormLandOnTheirDays) {
  Project p;
  p.write("lake_rules.csv", rules_table({"-70.1,45.1,1,05AA008,0,0,1,1,1,10,9,1"}));
  // Both forms may be mixed in one file, and 1996/1/3 shows that month and day need no leading
  // zero. A year of two digits, as in 96/01/04, is passed over, so day 4 stays at -1.000.
  p.write("Flow_05AA008.csv", crlf({
                                  "ID,Date,Flow",
                                  "05AA008,1996/01/01,12.5",  // the export's form
                                  "05AA008,1996/1/3,3",
                                  "05AA008,1/1/1996,99",  // no form read: passed over
                                  "05AA008,1996-01-02,7", "05AA008,96/01/04,8",
                                  "05AA008,1996/01/01,50",  // the day has a value
                              }));
  RunResult r = p.run(answers(1996, 1996));
  ASSERT_EQ(r.status, 0) << r.specified_err;
  const std::string tb0 = p.read(p.root() / "resrl" / "19960101_rel.tb0");
  const char* want[] = {"12.500", "7.000", "3.000", "-1.000", "-1.000"};
  for (int d = 1; d <= 5; ++d) EXPECT_EQ(cell(tb0, d, 1), value(want[d - 1])) << "day " << d;
  const std::string file = shown_path(p.wsc() / "Flow_05AA008.csv");
  EXPECT_EQ(r.warnings,
            std::vector<std::string>(
                {file + ": line 4 has the date 1/1/1996, which is neither YYYY-MM-DD nor "
                        "YYYY/MM/DD: the line was passed over; 1 more line of the file alike",
                 "lake 1 (05AA008): " + file +
                     ": 2 of 6 lines of 05AA008 have dates that do not read as YYYY-MM-DD or "
                     "YYYY/MM/DD (line 4: '1/1/1996') and were passed over",
                 "363 of 366 lake-days in 1996 (99.2%) have no value (-1.000 in the release "
                 "files); --report DIR shows where"}));
}

TEST(StationFlows, AValueFollowedByDigitsAloneIsWarnedAboutFileByFile) {
  // 21 lakes, each with a decimal comma in its export; the first also a
  // thousands separator, and one in its supplementary file.
  std::vector<std::string> rows;
  Project p;
  for (int k = 1; k <= 21; ++k) {
    const std::string id = "05PE" + std::to_string(100 + k);
    rows.push_back("-70.1,45.1," + std::to_string(k) + "," + id + ",0,0,1,1,1,10,9,1");
    // The comma in 91,8 splits the value, so the flow reads as 91 and the 8 lands in the symbol's
    // field. Digits alone in that field are what triggers the warning.
    std::vector<std::string> lines = {"h", id + ",1,2004/01/01,4.5,B", id + ",1,2004/01/02,91,8,E"};
    if (k == 1) lines.push_back(id + ",1,2004/01/03,1,250,");
    p.write(id + "_Daily_Flow_ts.csv", crlf(lines));
  }
  p.write("Flow_05PE101.csv", crlf({"ID,Date,Flow", "05PE101,2004-01-04,7,5"}));
  p.write("lake_rules.csv", rules_table(rows));
  RunResult r = p.run(answers(2004, 2004));
  ASSERT_EQ(r.status, 0) << r.specified_err;
  // The values stay as the specified reading gives them.
  const std::string tb0 = p.read(p.root() / "resrl" / "20040101_rel.tb0");
  EXPECT_EQ(cell(tb0, 2, 1), value("91.000"));
  EXPECT_EQ(cell(tb0, 3, 1), value("1.000"));
  EXPECT_EQ(cell(tb0, 4, 1), value("7.000"));
  // Lake 21 is read like the others, although its file is past the number of files that get a
  // warning of their own.
  EXPECT_EQ(cell(tb0, 2, 21), value("91.000"));
  std::vector<std::string> want;
  const std::string says =
      "has a value followed by a field of digits alone (%s): only the part before the comma "
      "is read (a decimal comma or a thousands separator is not read as one); write values "
      "with a decimal point and no separator";
  // Builds the expected warning for one file by putting the text as seen, such as 91,8, in place
  // of %s.
  auto text = [&](const std::string& file, int line, const std::string& seen) {
    std::string s = says;
    s.replace(s.find("%s"), 2, seen);
    return shown_path(p.wsc() / file) + ": line " + std::to_string(line) + " " + s;
  };
  // Files are warned about in reading order, exports before supplementary files. With 21 exports
  // and one supplementary file, 22 files are affected: 20 are named and the last line counts the
  // other 2.
  want.push_back(text("05PE101_Daily_Flow_ts.csv", 3, "91,8") + "; 1 more line of the file alike");
  for (int k = 2; k <= 20; ++k)
    want.push_back(text("05PE" + std::to_string(100 + k) + "_Daily_Flow_ts.csv", 3, "91,8"));
  // The 21st export and the supplementary file are past the first 20 files.
  want.push_back("2 more station files with values followed by a field of digits alone");
  // Guards the range built next. Warnings of other kinds may follow these and are not compared.
  ASSERT_GE(r.warnings.size(), want.size());
  const std::vector<std::string> got(r.warnings.begin(),
                                     r.warnings.begin() + static_cast<long>(want.size()));
  EXPECT_EQ(got, want);
}

TEST(StationFlows, AnUnreadableWaterLevelRowStopsEveryRunThatReadsTheExport) {
  // Read for its flows or for its water levels alone, the export's line that
  // cannot be read ends the run the same way, before any yearly file.
  const std::vector<std::vector<std::string>> runs = {
      {"--recorded"},
      {"--recorded", "--initial-levels", "recorded"},
      {"--natural", "--initial-levels", "recorded"}};
  for (const std::vector<std::string>& options : runs) {
    Project p;
    p.write("lake_rules.csv", kTable);
    p.write("01AA001_Daily_Flow_ts.csv", crlf({"ID,PARAM,Date,Flow,SYM", "01AA001,1,2001/01/01,5,",
                                               "01AA001,2,2001/01/01,abc,"}));
    std::vector<std::string> argv = {ZARVO_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    for (const char* o : {"--first-year", "2001", "--last-year", "2001", "--table", "1", "-q"})
      argv.push_back(o);
    RunResult r = run_program(argv, p.wsc(), "");
    const std::string run = options.back();
    EXPECT_EQ(r.status, 2) << run;
    EXPECT_EQ(r.specified_err,
              "zarvo: 01AA001_Daily_Flow_ts.csv (unit 101), line 3: 'abc' is not a number\r\n")
        << run;
    // The error gives the bare file name and the unit, while the note gives the full path and the
    // form the line should have.
    EXPECT_EQ(r.notes, std::vector<std::string>({"line 3 of " +
                                                 shown_path(p.wsc() / "01AA001_Daily_Flow_ts.csv") +
                                                 " cannot be read as ID,PARAM,YYYY/MM/DD,FLOW,"
                                                 "SYMBOL: correct that line or delete it, and run "
                                                 "again"}))
        << run;
    EXPECT_TRUE(r.warnings.empty()) << run;
    EXPECT_FALSE(p.exists(p.root() / "resrl" / "20010101_rel.tb0")) << run;
    EXPECT_FALSE(p.exists(p.root() / "level" / "20010101_ill.pt2")) << run;
  }
}

TEST(StationFlows, UnicodeAndCarriageReturnOnlyFilesAreNamedForWhatTheyAre) {
  Project p;
  p.write("lake_rules.csv", rules_table({"-70.1,45.1,1,01AA001,0,0,1,1,1,10,9,1",
                                         "-70.2,45.2,2,01AA002,0,0,2,2,2,20,19,2"}));
  // As a spreadsheet saves "Unicode text" (UTF-16, little-endian with its
  // mark), and with the line ends of old Mac programs.
  std::string utf16 = "\xFF\xFE";
  for (char c : crlf({"ID,PARAM,Date,Flow,SYM", "01AA001,1,2001/01/01,5,"})) {
    utf16 += c;
    utf16 += '\0';
  }
  p.write("01AA001_Daily_Flow_ts.csv", utf16);
  p.write("01AA002_Daily_Flow_ts.csv", "ID,PARAM,Date,Flow,SYM\r01AA002,1,2001/01/01,5,\r");
  RunResult r = p.run(answers(2001, 2001));
  // Neither file yields a value, but that does not fail the run; the user learns of it through the
  // warnings.
  ASSERT_EQ(r.status, 0) << r.specified_err;
  // The seventh character of the identifier, its last digit, selects the lake number, so this
  // helper suits these two stations and no others.
  auto daily = [&](const char* id) {
    return "lake " + std::string(id[6] == '1' ? "1" : "2") + " (" + id +
           "): its station files gave no value in 2001: " +
           shown_path(p.wsc() / (std::string(id) + "_Daily_Flow_ts.csv")) + ": no line of " + id +
           " as read: ";
  };
  // No Flow_ file was written for either lake, so each warning must end by saying that it was not
  // found.
  auto supplementary = [&](const char* id) {
    return "; " + shown_path(p.wsc() / ("Flow_" + std::string(id) + ".csv")) + " not found";
  };
  ASSERT_GE(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0], daily("01AA001") +
                               "the file is UTF-16 text (two bytes to a character), which zarvo "
                               "does not read; save it as CSV in UTF-8 or ANSI (not \"Unicode\")" +
                               supplementary("01AA001"));
  EXPECT_EQ(r.warnings[1],
            daily("01AA002") +
                "its lines end in a carriage return alone (CR, as old Mac programs save them), so "
                "the whole file reads as one line, its header; save it with CR LF or LF line ends" +
                supplementary("01AA002"));
}

}  // namespace
}  // namespace zarvo::test
