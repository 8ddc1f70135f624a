// The coverage warnings and the coverage report, end to end: every gap that
// a run used to leave without a word gives its warning, a complete run gives
// none, and coverage.csv holds the figures counted by hand on small projects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "e2e/harness.h"

namespace zarvo::test {
namespace {

const std::string kHeader =
    "lake,station,year,days,with_value,missing,longest_gap_days,longest_gap_start,A,B,D,E,R,"
    "too_large";

std::string row(const std::string& id, int k) {
  return "-9" + std::to_string(k) + ".5,49.5," + std::to_string(k) + "," + id + ",0,0,0,0,0,1,1,1";
}

// Export lines of every day from `first` to `last` (days of the year, in
// the run's calendar), value 10 + the day, no symbol.
std::vector<std::string> daily_lines(const std::string& id, int year, int first, int last) {
  std::vector<std::string> v;
  for (int d = first; d <= last; ++d) {
    int32_t month = 0, day = 0;
    run_calendar::date_of_day(year, d, month, day);
    char line[80];
    std::snprintf(line, sizeof line, "%s,1,%04d/%02d/%02d,%d.5,", id.c_str(), year, month, day,
                  10 + d);
    v.push_back(line);
  }
  return v;
}

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// zarvo with --warnings (standard error is a pipe here) and piped answers.
RunResult run_warned(const Project& p, int first, int last,
                     std::vector<std::string> extra = {"--warnings"}) {
  std::vector<std::string> argv{ZARVO_BINARY};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return run_program(argv, p.wsc(), answers(first, last));
}

std::string warning(const std::string& text) { return "zarvo: warning: " + text + "\r\n"; }

// The note that ends a run of the years 2002 to 2001.
const std::string kReversedNote =
    "zarvo: note: the first year, 2002, is after the last year, 2001: no yearly file was "
    "written; run again with the earlier year first\r\n";

// `text` with <wsc> standing for the absolute path of the project's WSC_data.
std::string in_dir(std::string text, const Project& p) {
  const std::string dir = shown_path(p.wsc());
  for (std::size_t at; (at = text.find("<wsc>/")) != std::string::npos;)
    text.replace(at, 6, shown_path(p.wsc() / "x").substr(0, dir.size() + 1));
  for (std::size_t at; (at = text.find("<wsc>")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

std::size_t lf_lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

TEST(CoverageReport, TheCsvHoldsTheFiguresCountedByHand) {
  Project p;
  // Lake 1: every day of 2003 to 28 December and of 2004 from 4 January,
  // so a gap of six days across New Year; symbols on a few lines, two of
  // them overwritten by later lines of the same date.
  std::vector<std::string> a = concat({{"Daily Discharge (m3/s) (PARAM = 1) - 01AA001 - FIRST "
                                        "LAKE OUTLET",
                                        " ID,PARAM,Date,Flow,SYM"},
                                       daily_lines("01AA001", 2003, 1, 362),
                                       daily_lines("01AA001", 2004, 4, 366)});
  auto set = [&](const std::string& date, const std::string& line) {
    for (std::string& l : a)
      if (l.find("," + date + ",") != std::string::npos) l = line;
  };
  set("2003/06/01", "01AA001,1,2003/06/01,5.5,B");
  set("2003/06/02", "01AA001,1,2003/06/02,5.5,E");
  set("2004/02/29", "01AA001,1,2004/02/29,5.5,A");
  set("2004/12/31", "01AA001,1,2004/12/31,5.5,R");
  a.push_back("01AA001,1,2003/06/02,6.5,");   // E overwritten: no symbol
  a.push_back("01AA001,1,2004/03/01,6.5,D");  // a symbol added by a later line
  p.write("01AA001_Daily_Flow_ts.csv", crlf(a));
  // Lake 2: no station file. Lake 3: 1 to 10 March 2001 with 5 March empty
  // (B), 1 and 2 March E; the supplementary file fills 5 and 11 March (no
  // symbol) and leaves 3 March, which holds a value.
  p.write(
      "01CC003_Daily_Flow_ts.csv",
      crlf({"h", "01CC003,1,2001/03/01,1.5,E", "01CC003,1,2001/03/02,1.5,E",
            "01CC003,1,2001/03/03,1.5,", "01CC003,1,2001/03/04,1.5,", "01CC003,1,2001/03/05,,B",
            "01CC003,1,2001/03/06,1.5,", "01CC003,1,2001/03/07,1.5,", "01CC003,1,2001/03/08,1.5,",
            "01CC003,1,2001/03/09,1.5,", "01CC003,1,2001/03/10,1.5,"}));
  p.write("Flow_01CC003.csv", crlf({"ID,Date,Flow", "01CC003,2001-03-05,2.5",
                                    "01CC003,2001-03-11,2.5", "01CC003,2001-03-03,9.5"}));
  p.write("lake_rules.csv", rules_table({row("01AA001", 1), row("01BB002", 2), row("01CC003", 3),
                                         row("01DD004", 4)}));
  // Output order 2, 1, 3, 2: lake 2 once, at its first place; lake 4, not
  // written, is not in the report.
  p.write("sub_basin_lakes.txt", "2\r\n1\r\n3\r\n2\r\n");
  RunResult r = run_program({ZARVO_BINARY, "--report", "out/report"}, p.wsc(), answers(2003, 2004));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("out/report/coverage.csv"),
            crlf({kHeader, "2,01BB002,2003,365,0,365,365,2003-01-01,0,0,0,0,0,0",
                  "2,01BB002,2004,366,0,366,366,2004-01-01,0,0,0,0,0,0",
                  "1,01AA001,2003,365,362,3,3,2003-12-29,0,1,0,0,0,0",
                  "1,01AA001,2004,366,363,3,3,2004-01-01,1,0,1,0,1,0",
                  "3,01CC003,2003,365,0,365,365,2003-01-01,0,0,0,0,0,0",
                  "3,01CC003,2004,366,0,366,366,2004-01-01,0,0,0,0,0,0"}));
  // The page: each lake's longest gap over the whole run (lake 1's crosses
  // 1 January; lakes 2 and 3 have no value at all), the lakes without any
  // value named, the station's name from its export's title line.
  std::string page = p.read("out/report/index.html");
  for (const char* cell : {"<td class=\"gap\">6 days, 2003-12-29 to 2004-01-03</td>",
                           "<tr id=\"lake-2\"><td><input type=\"checkbox\" class=\"count\" "
                           "data-u=\"0\"></td><td>2</td><td class=\"station\">01BB002</td>"
                           "<td class=\"name\"></td>",
                           "<td class=\"gap\">731 days, 2003-01-01 to 2004-12-31</td>",
                           "<td class=\"name\">FIRST LAKE OUTLET</td>",
                           "<dd id=\"without-value\">2: <a href=\"#lake-2\">lake 2, 01BB002</a>; "
                           "<a href=\"#lake-3\">lake 3, 01CC003</a></dd>"})
    EXPECT_NE(page.find(cell), std::string::npos) << cell;
  // The years to pick end the console's lines: of the lakes with flows, lake
  // 1 (lakes 2 and 3 have none, and are named).
  EXPECT_TRUE(
      r.out.ends_with("\r\n Every lake with flows has at least 95% of its days with a "
                      "value in 2003-2004 (2 years), the longest such period; left out: "
                      "2 lakes without any flow (lakes 2 and 3).\r\n"))
      << r.out;

  // Over 2001-2004 the longest gaps span years.
  r = run_program({ZARVO_BINARY, "--report", "out/report"}, p.wsc(), answers(2001, 2004));
  ASSERT_EQ(r.status, 0) << r.err;
  page = p.read("out/report/index.html");
  for (const char* lake : {"<tr id=\"lake-1\">", "<tr id=\"lake-2\">", "<tr id=\"lake-3\">"}) {
    const std::size_t row = page.find(lake), gap = page.find("<td class=\"gap\">", row);
    ASSERT_NE(gap, std::string::npos) << lake;
    const std::size_t at = gap + 16;
    const std::string text = page.substr(at, page.find("</td>", at) - at);
    EXPECT_EQ(text, std::string(lake).ends_with("1\">")   ? "730 days, 2001-01-01 to 2002-12-31"
                    : std::string(lake).ends_with("2\">") ? "1461 days, 2001-01-01 to 2004-12-31"
                                                          : "1391 days, 2001-03-12 to 2004-12-31")
        << lake;
  }

  // The same lakes over 2001 and 1900 (a leap year in the run's calendar).
  r = run_program({ZARVO_BINARY, "--report", "out/report"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  // Lake 3: 9 values of the export file and 2 fills: 11 days; the longest
  // gap runs from 12 March (day 71) to 31 December: 295 days.
  EXPECT_EQ(p.read("out/report/coverage.csv"),
            crlf({kHeader, "2,01BB002,2001,365,0,365,365,2001-01-01,0,0,0,0,0,0",
                  "1,01AA001,2001,365,0,365,365,2001-01-01,0,0,0,0,0,0",
                  "3,01CC003,2001,365,11,354,295,2001-03-12,0,0,0,2,0,0"}));
  r = run_program({ZARVO_BINARY, "--report", "out/report"}, p.wsc(), answers(1900, 1900));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(p.read("out/report/coverage.csv").find("2,01BB002,1900,366,0,366,366,1900-01-01,"),
            std::string::npos);
  // Every file replaced whole: no temporary file is left.
  for (const auto& e : fs::recursive_directory_iterator(p.wsc() / "out"))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  EXPECT_TRUE(p.exists("out/report/index.html"));
  EXPECT_TRUE(p.exists("out/report/lakes/part-001.js"));
}

TEST(CoverageWarnings, EverySilentGapIsNamed) {
  struct Case {
    std::string what;
    std::vector<std::string> rules;
    std::vector<std::pair<std::string, std::string>> files;
    int first, last;
    std::vector<std::string> err;  // the warnings, in order
  };
  const std::vector<Case> cases = {
      {"a lake without station files",
       {row("01AA001", 1), row("01BB002", 2)},
       {{"01AA001_Daily_Flow_ts.csv", crlf(concat({{"h"}, daily_lines("01AA001", 2001, 1, 365)}))}},
       2001,
       2001,
       {"lake 2 (01BB002): no station file found in <wsc> (neither 01BB002_Daily_Flow_ts.csv nor "
        "Flow_01BB002.csv); its days in 2001 are -1.000",
        "365 of 730 lake-days in 2001 (50.0%) have no value (-1.000 in the release files); "
        "--report DIR shows where"}},
      {"a file re-saved with M/D/YYYY dates",
       {row("01AA001", 1)},
       {{"01AA001_Daily_Flow_ts.csv",
         crlf({"ID,PARAM,Date,Flow,SYM", "01AA001,1,1/1/2001,8.57,E", "01AA001,1,1/2/2001,9.1,"})}},
       2001,
       2002,
       {"lake 1 (01AA001): its station files gave no value in 2001-2002: "
        "<wsc>/01AA001_Daily_Flow_ts.csv: 2 lines of 01AA001, none in 2001-2002: 2 have dates that "
        "do not read as YYYY/MM/DD (line 2: '1/1/2001' reads as year 1, month 1, day 2001) and "
        "were passed over; <wsc>/Flow_01AA001.csv not found",
        "no lake has a value in 2001-2002: the release files hold their headers only, without "
        "daily rows"}},
      {"a record that ends before the first year, water levels, empty values",
       {row("01AA001", 1), row("01BB002", 2), row("01CC003", 3), row("01DD004", 4)},
       {{"01AA001_Daily_Flow_ts.csv", crlf(concat({{"h"}, daily_lines("01AA001", 2001, 1, 365)}))},
        {"01BB002_Daily_Flow_ts.csv",
         crlf({"h", "01BB002,1,1990/01/01,1.5,", "01BB002,1,1999/12/31,2,"})},
        {"01CC003_Daily_Flow_ts.csv", crlf({"h", "01CC003,2,2001/01/01,301.5,"})},
        {"01DD004_Daily_Flow_ts.csv",
         crlf({"h", "01DD004,1,2001/01/01,,B", "01DD004,1,2001/01/02,,"})},
        {"Flow_01DD004.csv", crlf({"h", "01XX999,2001-01-03,1.5"})}},
       2001,
       2001,
       {"lake 2 (01BB002): its station files gave no value in 2001: "
        "<wsc>/01BB002_Daily_Flow_ts.csv: 2 lines of 01BB002, none in 2001: the record ends in "
        "1999, before 2001; <wsc>/Flow_01BB002.csv not found",
        "lake 3 (01CC003): its station files gave no value in 2001: "
        "<wsc>/01CC003_Daily_Flow_ts.csv: 1 line of 01CC003, none in 2001: 1 is a water-level row "
        "(PARAM 2); <wsc>/Flow_01CC003.csv not found",
        "lake 4 (01DD004): its station files gave no value in 2001: "
        "<wsc>/01DD004_Daily_Flow_ts.csv: 2 lines of 01DD004, 2 in 2001, none with a value; "
        "<wsc>/Flow_01DD004.csv: no line of 01DD004",
        "1095 of 1460 lake-days in 2001 (75.0%) have no value (-1.000 in the release files); "
        "--report DIR shows where"}},
      {"dates that do not read beside values",
       {row("01AA001", 1), row("01BB002", 2)},
       {{"01AA001_Daily_Flow_ts.csv",
         crlf(
             concat({{"h"}, daily_lines("01AA001", 2001, 1, 365), {"01AA001,1,12/31/2001,5.5,"}}))},
        {"01BB002_Daily_Flow_ts.csv",
         crlf({"h", "01BB002,1,1/1/2001,8.5,", "01BB002,1,1/2/2001,9.1,"})},
        {"Flow_01BB002.csv", crlf(concat({{"h", "01BB002,2001-01-01,8.5"}}))}},
       2001,
       2001,
       {"lake 1 (01AA001): <wsc>/01AA001_Daily_Flow_ts.csv: 1 of 366 lines of 01AA001 has a date "
        "that does not read as YYYY/MM/DD (line 367: '12/31/2001' reads as year 12, month 31, day "
        "2001) and was passed over",
        "lake 2 (01BB002): <wsc>/01BB002_Daily_Flow_ts.csv: 2 of 2 lines of 01BB002 have dates "
        "that do not read as YYYY/MM/DD (line 2: '1/1/2001' reads as year 1, month 1, day 2001) "
        "and were passed over",
        "364 of 730 lake-days in 2001 (49.9%) have no value (-1.000 in the release files); "
        "--report DIR shows where"}},
      {"a rules row of empty values after the last lake: no lake",
       {row("01AA001", 1), ",,,,,,,,,,,,"},
       {{"01AA001_Daily_Flow_ts.csv", crlf(concat({{"h"}, daily_lines("01AA001", 2001, 1, 365)}))}},
       2001,
       2001,
       {}},
      {"a rules row without its identifier",
       {row("01AA001", 1), "-97.1,49.8,2,,0,0,0,0,0,254,250,5"},
       {{"01AA001_Daily_Flow_ts.csv", crlf(concat({{"h"}, daily_lines("01AA001", 2001, 1, 365)}))}},
       2001,
       2001,
       {"lake 2 (line 3 of lake_rules.csv) has no station identifier (its fourth value is "
        "empty): it has no station files",
        "365 of 730 lake-days in 2001 (50.0%) have no value (-1.000 in the release files); "
        "--report DIR shows where"}},
      {"a reversed year range",
       {row("01AA001", 1)},
       {},
       2002,
       2001,
       {"the first year, 2002, is after the last year, 2001: no yearly file will be written; "
        "give the earlier year first"}},
      {"a complete run",
       {row("01AA001", 1)},
       {{"01AA001_Daily_Flow_ts.csv", crlf(concat({{"h"},
                                                   daily_lines("01AA001", 2000, 1, 366),
                                                   daily_lines("01AA001", 2001, 1, 365)}))}},
       2000,
       2001,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    p.write("lake_rules.csv", rules_table(c.rules));
    for (const auto& [name, content] : c.files) p.write(name, content);
    // A piped dialogue run says it as a run with options does.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--warnings"}}) {
      RunResult r = run_warned(p, c.first, c.last, extra);
      // A reversed range writes no yearly file: the run fails, with its note.
      const bool reversed = c.first > c.last;
      ASSERT_EQ(r.status, reversed ? 1 : 0) << r.err;
      std::string want;
      for (const std::string& w : c.err) want += warning(in_dir(w, p));
      if (reversed) want += kReversedNote;
      EXPECT_EQ(r.err, want);
    }
  }
}

TEST(CoverageWarnings, PastTwentyLakesOneLineCountsTheRest) {
  Project p;
  std::vector<std::string> rows;
  for (int k = 1; k <= 25; ++k) rows.push_back(row("02AA0" + std::to_string(10 + k), k));
  p.write("lake_rules.csv", rules_table(rows));
  RunResult r = run_warned(p, 2001, 2001);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(r.err);
  ASSERT_EQ(lines.size(), 22u) << r.err;
  EXPECT_EQ(lines[19], "zarvo: warning: " + in_dir("lake 20 (02AA030): no station file found in "
                                                   "<wsc> (neither 02AA030_Daily_Flow_ts.csv nor "
                                                   "Flow_02AA030.csv)",
                                                   p));
  EXPECT_EQ(lines[20],
            "zarvo: warning: 5 more lakes without a station file "
            "(--report DIR lists them all)");
  EXPECT_EQ(lines[21],
            "zarvo: warning: no lake has a value in 2001: the release files hold "
            "their headers only, without daily rows");
  // The report lists every one of them.
  r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(lines_of(r.err)[20].find("(the report lists them all)"), std::string::npos);
  const std::string page = p.read("rep/index.html");
  for (int k = 1; k <= 25; ++k)
    EXPECT_NE(page.find("lake " + std::to_string(k) + " (02AA0" + std::to_string(10 + k) +
                        "): no station file found in "),
              std::string::npos)
        << k;
}

TEST(CoverageWarnings, OnATerminalAsOnAPipe) {
  if (program_under_test() != ZARVO_BINARY) GTEST_SKIP() << "a terminal of this system only";
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1)}));
  RunOptions o;
  o.stderr_terminal = true;
  RunResult r = run_program({ZARVO_BINARY}, p.wsc(), answers(2001, 2001), o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, warning(in_dir("lake 1 (01AA001): no station file found in <wsc> (neither "
                                  "01AA001_Daily_Flow_ts.csv nor Flow_01AA001.csv)",
                                  p)) +
                       warning("no lake has a value in 2001: the release files hold their "
                               "headers only, without daily rows"));
}

TEST(CoverageWarnings, NaturalFlowsWarnOnlyOfTheRulesAndTheYears) {
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1)}));
  RunResult r = run_program({ZARVO_BINARY}, p.wsc(), "y\n2001\n2001\n1\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Said as soon as the years are given, before anything is read.
  r = run_program({ZARVO_BINARY}, p.wsc(), "y\n2002\n2001\n1\n\n");
  EXPECT_EQ(r.err, warning("the first year, 2002, is after the last year, 2001: no yearly "
                           "file will be written; give the earlier year first") +
                       kReversedNote);
}

TEST(CoverageWarnings, AStopInTheYearLoopComesAfterTheWarnings) {
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1)}));
  fs::create_directories(p.root() / "level" / "20010101_ill.pt2");  // a folder in its place
  RunResult r = run_warned(p, 2001, 2001, {"--report", "rep"});
  EXPECT_EQ(r.status, 1);
  const std::string pt2 = shown_path(p.root() / "level" / "20010101_ill.pt2");
  EXPECT_EQ(r.err, warning(in_dir("lake 1 (01AA001): no station file found in <wsc> (neither "
                                  "01AA001_Daily_Flow_ts.csv nor Flow_01AA001.csv)",
                                  p)) +
                       warning("no lake has a value in 2001: the release files hold their "
                               "headers only, without daily rows") +
                       "in write_r2c @ 83\r\n" +
                       "zarvo: note: a folder has the yearly file's name, " + pt2 +
                       ": move it away or rename it\r\n");
  EXPECT_FALSE(p.exists("rep"));
}

TEST(CoverageReport, ALakesPlotIsTheSameWhateverItsOutputPosition) {
  // Lake 1 has a value at the 366th day place of 2001 (32 December, which
  // its export line names): a lake's plot holds its own 366 places, in the
  // lakes' own order or another.
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1), row("01BB002", 2)}));
  p.write("01AA001_Daily_Flow_ts.csv",
          crlf({"h", "01AA001,1,2001/01/05,3.5,", "01AA001,1,2001/12/32,6.5,"}));
  p.write("01BB002_Daily_Flow_ts.csv", crlf({"h", "01BB002,1,2001/01/07,2.5,"}));
  // The part file's line of each lake, by lake number.
  auto plots = [&] {
    std::map<std::string, std::string> by_lake;
    std::istringstream part(p.read("rep/lakes/part-001.js"));
    for (std::string line; std::getline(part, line);)
      if (line.starts_with("{n:"))  // the last ends the call: "}]);", the others "},"
        by_lake[line.substr(0, line.find(','))] = line.substr(0, line.rfind('}') + 1);
    return by_lake;
  };
  RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::map<std::string, std::string> own_order = plots();
  ASSERT_EQ(own_order.size(), 2u);
  p.write("sub_basin_lakes.txt", "2\r\n1\r\n");
  r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(plots(), own_order);
}

TEST(CoverageReport, AReportThatCannotBeWrittenIsNeitherPointedToNorLeftHalfNew) {
  // A report that fails half-way leaves the earlier one whole; the warnings
  // come after the report, and speak of it only when it is there.
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1)}));
  p.write("Flow_01AA001.csv", crlf({"h", "01AA001,2001-01-02,4.5"}));
  auto run_with = [&](const char* flows, const RunOptions& o) {
    return run_program({ZARVO_BINARY, flows, "--first-year", "2001", "--last-year", "2001",
                        "--table", "1", "--report", "rep"},
                       p.wsc(), "", o);
  };
  ASSERT_EQ(run_with("--natural", RunOptions()).status, 0);
  const auto earlier = tree_contents(p.wsc() / "rep");
  p.write("Flow_01AA001.csv", crlf({"h", "01AA001,2001-01-02,4.5", "01AA001,2001-01-03,5.5"}));
  // With natural flows (yearly files without rows) the page, of 15 kB, is
  // the one file past a limit of 8 kB: coverage.csv and the lake's plot
  // data, written before it, stay below.
  if (program_under_test() == ZARVO_BINARY) {
    RunOptions o;
    o.file_size_limit = 8 * 1024;
    RunResult r = run_with("--natural", o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.specified_err, "zarvo: rep/index.html: write failed: File too large\r\n");
    EXPECT_EQ(tree_contents(p.wsc() / "rep"), earlier);
  }
  // A folder of the report that cannot be made at the end of the run (the
  // report's folder is read-only for the run).
  if (program_under_test() == ZARVO_BINARY) {
    fs::remove_all(p.wsc() / "rep" / "lakes");
    RunOptions o;
    o.unprivileged = true;
    o.chown_tree = p.top();
    fs::permissions(p.wsc() / "rep",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    RunResult r = run_with("--recorded", o);
    fs::permissions(p.wsc() / "rep", fs::perms::owner_write, fs::perm_options::add);
    if (r.status == 127 || r.status == 125)
      GTEST_SKIP() << "the program cannot be run as an ordinary user here";
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, warning("363 of 365 lake-days in 2001 (99.5%) have no value (-1.000 in the "
                             "release files); --report DIR shows where") +
                         "zarvo: rep/lakes: cannot create the folder: Permission denied\r\n");
  }
}

TEST(CoverageReport, CountsOfOneAreSingular) {
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1), row("01BB002", 2)}));
  p.write("01AA001_Daily_Flow_ts.csv", crlf({"h", "01AA001,1,2001/01/01,1.5,"}));
  p.write("01BB002_Daily_Flow_ts.csv",
          crlf({"h", "01BB002,2,2001/01/01,301.5,", "01BB002,1,1/2/2001,1.5,"}));
  RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = p.read("rep/index.html");
  EXPECT_NE(page.find("01AA001_Daily_Flow_ts.csv: 1 line of the station, 1 in the run&#39;s "
                      "years; record 2001-2001"),
            std::string::npos);
  EXPECT_NE(page.find("01BB002_Daily_Flow_ts.csv: 2 lines of the station, 0 in the run&#39;s "
                      "years, 1 with a date that does not read, 1 water-level row<"),
            std::string::npos);
}

// The years to pick leave out the lakes without a flow on any day (a
// levels-only export, no station file), and name them by number; a lake
// with one day of flow counts. The page starts from the same sentence, with
// those lakes' boxes not ticked.
TEST(CoverageReport, TheYearsToPickLeaveOutTheLakesWithoutAnyFlow) {
  struct Case {
    const char* name;
    int complete, one_day, levels_only, without_file;  // lakes of each kind, in this order
    const char* sentence;
  };
  const Case cases[] = {
      {"ten left out, eight named", 1, 0, 4, 6,
       "Every lake with flows has at least 95% of its days with a value in 2001 (1 year), the "
       "longest such period; left out: 10 lakes without any flow (lakes 2, 3, 4, 5, 6, 7, 8, 9 "
       "and 2 more)."},
      {"one left out", 1, 1, 1, 0,
       "No year in which every lake with flows has at least 95% of its days with a value; left "
       "out: 1 lake without any flow (lake 3)."},
      {"none has a flow", 0, 0, 1, 1, "No lake has a flow on any day of the run."},
      {"a day of flow counts", 1, 1, 0, 0,
       "No year in which every lake has at least 95% of its days with a value."},
  };
  for (const Case& c : cases) {
    Project p;
    std::vector<std::string> rows;
    std::string unticked;
    int k = 0;
    auto add = [&](int n, const std::function<void(const std::string&)>& files, bool flow) {
      for (int i = 0; i < n; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "01AA%03d", ++k);
        rows.push_back(row(id, k));
        files(id);
        if (!flow)
          unticked += "<input type=\"checkbox\" class=\"count\" data-u=\"" + std::to_string(k - 1) +
                      "\"></td><td>" + std::to_string(k) + "</td>|";
      }
    };
    add(
        c.complete,
        [&](const std::string& id) {
          p.write(id + "_Daily_Flow_ts.csv", crlf(concat({{"h"}, daily_lines(id, 2001, 1, 365)})));
        },
        true);
    add(
        c.one_day,
        [&](const std::string& id) {
          p.write(id + "_Daily_Flow_ts.csv", crlf({"h", id + ",1,2001/01/01,1.5,"}));
        },
        true);
    add(
        c.levels_only,
        [&](const std::string& id) {
          p.write(id + "_Daily_Flow_ts.csv",
                  crlf({"h", id + ",2,2001/01/01,301.5,", id + ",2,2001/06/01,301.7,"}));
        },
        false);
    add(
        c.without_file, [](const std::string&) {}, false);
    p.write("lake_rules.csv", rules_table(rows));
    RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_TRUE(r.out.ends_with("\r\n " + std::string(c.sentence) + "\r\n")) << c.name << r.out;
    const std::string page = p.read("rep/index.html");
    EXPECT_NE(page.find("<p id=\"period\">" + std::string(c.sentence) + "</p>"), std::string::npos)
        << c.name;
    // The boxes of the lakes left out are not ticked; the others are.
    for (std::size_t at = 0, end; (end = unticked.find('|', at)) != std::string::npos; at = end + 1)
      EXPECT_NE(page.find(unticked.substr(at, end - at)), std::string::npos)
          << c.name << unticked.substr(at, end - at);
    const auto count = [&](const std::string& what) {
      std::size_t n = 0;
      for (std::size_t at = 0; (at = page.find(what, at)) != std::string::npos; ++at) ++n;
      return n;
    };
    EXPECT_EQ(count("\" checked>"), static_cast<std::size_t>(c.complete + c.one_day)) << c.name;
  }
  // A run of no year (a reversed range) has no day to have a flow on: it
  // leaves no lake out.
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1)}));
  p.write("01AA001_Daily_Flow_ts.csv", crlf({"h", "01AA001,2,2001/01/01,301.5,"}));
  RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2002, 2001));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.out.ends_with(
      "\r\n No year in which every lake has at least 95% of its days with a value.\r\n"))
      << r.out;
}

// The station's name: a real web download of the survey names none in its
// title line, and a page whose files name no station has no column of names;
// with --initial-levels recorded, a lake's plot data gives the coefficient 6
// that its level files hold in the years without a recorded level.
TEST(CoverageReport, NamesOnlyFromTitleLinesAndTheCoefficient6OfTheLevelFiles) {
  Project p;
  p.write("lake_rules.csv", crlf({"x,y,sta_no,station,c1,c2,c3,c4,c5,init_elev,datum,depth",
                                  "-80.1,43.2,1,02GA047,0,0,0,0,0,250.5,1,1"}));
  p.write("02GA047_Daily_Flow_ts.csv",
          read_file(fs::path(ZARVO_TEST_DATA) / "wsc" / "wateroffice" / "02GA047.csv"));
  RunResult r = run_program({ZARVO_BINARY, "--report", "rep", "--initial-levels", "recorded"},
                            p.wsc(), answers(2003, 2005));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = p.read("rep/index.html");
  EXPECT_EQ(page.find("<th>Name</th>"), std::string::npos);
  EXPECT_EQ(page.find("class=\"name\""), std::string::npos);
  EXPECT_NE(page.find("<td class=\"station\">02GA047</td><td class=\"files\">"), std::string::npos);
  EXPECT_NE(page.find("{n:1,id:\"02GA047\",name:\"\",part:"), std::string::npos);
  const std::string part = p.read("rep/lakes/part-001.js");
  EXPECT_NE(part.find(",c:\"250.500\"}"), std::string::npos) << part.substr(part.size() - 200);
  EXPECT_TRUE(
      r.out.ends_with("\r\n Every lake has at least 95% of its days with a value in "
                      "2003-2005 (3 years), the longest such period.\r\n"))
      << r.out;
}

TEST(CoverageReport, AFolderThatCannotBeOneIsRefusedBeforeAnythingIsWritten) {
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1)}));
  p.write("a_file", "x");
  for (const char* dir : {"a_file", "a_file/below"}) {
    SCOPED_TRACE(dir);
    RunResult r = run_program({ZARVO_BINARY, "--report", dir}, p.wsc(), answers(2001, 2001));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lf_lines(r.err), 2u) << r.err;
    EXPECT_EQ(r.err.rfind("zarvo: --report: 'a_file' is not a folder\n", 0), 0u) << r.err;
    EXPECT_FALSE(p.exists("Zarvo_info.txt"));
  }
  // A folder several levels down is made; a reversed range gives the header.
  RunResult r = run_program({ZARVO_BINARY, "--report", "x/y/z"}, p.wsc(), answers(2002, 2001));
  ASSERT_EQ(r.status, 1) << r.err;  // no yearly file: a failure, its report written
  EXPECT_EQ(p.read("x/y/z/coverage.csv"), crlf({kHeader}));
}

// A report folder of the user's: only what an earlier report wrote there
// (its stamp, zarvo-report.txt, lists it) may be replaced or removed.
const std::string kStampTitle = "Files of a Zarvo coverage report";

std::string refusal(const Project& p, const std::string& dir, const std::string& first,
                    bool stamped) {
  const std::string shown = shown_path(p.wsc() / first);
  return "zarvo: " + shown_path(p.wsc() / dir) +
         ": holds files that no Zarvo report wrote there; this run did not start\r\n"
         "zarvo: note: " +
         shown +
         (stamped ? " is not a file of the report there (its zarvo-report.txt does not list it)"
                  : " is in a folder without a zarvo-report.txt, the list of the files a report "
                    "wrote there (a report of an earlier Zarvo has none either)") +
         ", and a report replaces and removes the files in its folder: give --report an empty "
         "or new folder" +
         (stamped ? ", or move that file away" : ", or empty this one") + "\r\n";
}

TEST(CoverageReport, AFolderHoldingFilesOfTheUsersIsRefusedBeforeAnythingIsRead) {
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1)}));
  p.write("01AA001_Daily_Flow_ts.csv", crlf(concat({{"h"}, daily_lines("01AA001", 2001, 1, 365)})));
  // A report of this Zarvo, to add files of the user's to.
  ASSERT_EQ(run_program({ZARVO_BINARY, "--report", "made"}, p.wsc(), answers(2001, 2001)).status,
            0);
  const std::string stamp = crlf({kStampTitle, "coverage.csv", "index.html", "lakes/part-001.js"});
  EXPECT_EQ(p.read("made/zarvo-report.txt"), stamp);
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files;  // in rep/ (a report's when "made")
    bool from_report;
    std::string first;  // the first foreign file, in rep/
  };
  const std::vector<Case> cases = {
      {"the user's page, table and plot data",
       {{"index.html", "<html>mine</html>\n"},
        {"coverage.csv", "mine\n"},
        {"lakes/part-002.js", "mine 2\n"},
        {"lakes/lake-0001.js", "mine 1\n"}},
       false,
       "coverage.csv"},
      {"a page alone", {{"index.html", "<html>mine</html>\n"}}, false, "index.html"},
      {"a file in lakes/ alone", {{"lakes/part-001.js", "x"}}, false, "lakes/part-001.js"},
      {"a file of the stamp's name that is not one",
       {{"zarvo-report.txt", "my notes\n"}},
       false,
       "zarvo-report.txt"},
      {"an earlier report without its stamp (made before there was one)",
       {{"zarvo-report.txt", ""}},
       true,
       "coverage.csv"},
      {"a report with a file of the user's beside it",
       {{"notes.txt", "mine\n"}},
       true,
       "notes.txt"},
      {"a report with a file of the user's in lakes/",
       {{"lakes/notes.txt", "mine\n"}},
       true,
       "lakes/notes.txt"},
      {"a report with a folder of the user's", {{"old/a.txt", "mine\n"}}, true, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(p.wsc() / "rep");
    if (c.from_report) fs::copy(p.wsc() / "made", p.wsc() / "rep", fs::copy_options::recursive);
    for (const auto& [name, content] : c.files) {
      if (c.from_report && name == "zarvo-report.txt" && content.empty())
        fs::remove(p.wsc() / "rep" / name);
      else
        p.write("rep/" + name, content);
    }
    const auto before = tree_contents(p.wsc());
    RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              refusal(p, "rep", "rep/" + c.first, c.from_report && c.first != "coverage.csv"));
    // Nothing read (not a line on the console), nothing written.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tree_contents(p.wsc()), before);
  }
  // A stamp's line naming a file outside the report's files (outside its
  // folder) lets the report neither replace nor remove it.
  {
    fs::remove_all(p.wsc() / "rep");
    fs::copy(p.wsc() / "made", p.wsc() / "rep", fs::copy_options::recursive);
    p.write("rep/zarvo-report.txt",
            crlf({kStampTitle, "coverage.csv", "index.html", "lakes/part-001.js", "../mine.txt",
                  "lakes/../../mine.txt", "lakes/../x"}));
    p.write("mine.txt", "mine\n");
    RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.read("mine.txt"), "mine\n");
    EXPECT_EQ(p.read("rep/zarvo-report.txt"), stamp);
  }
  // The working folder itself, one slip away: refused, its files kept.
  const auto before = tree_contents(p.root());
  RunResult r = run_program({ZARVO_BINARY, "--report", "."}, p.wsc(), answers(2001, 2001));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("zarvo: note: " + shown_path(p.wsc() / "01AA001_Daily_Flow_ts.csv") +
                       " is in a folder without a zarvo-report.txt"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(tree_contents(p.root()), before);
  // An empty folder, a new one, and one holding only an empty lakes/ take a
  // report.
  fs::create_directories(p.wsc() / "empty");
  fs::create_directories(p.wsc() / "bare" / "lakes");
  for (const char* dir : {"empty", "new", "bare"}) {
    SCOPED_TRACE(dir);
    r = run_program({ZARVO_BINARY, "--report", dir}, p.wsc(), answers(2001, 2001));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.read(fs::path(dir) / "zarvo-report.txt"), stamp);
  }
}

TEST(CoverageReport, AReportReplacesAndRemovesOnlyWhatItsStampLists) {
  // 96 lakes over 30 years are two part files; over one year, one.
  Project p;
  std::vector<std::string> rows;
  for (int k = 1; k <= 96; ++k) rows.push_back(row("02AA" + std::to_string(1000 + k), k));
  p.write("lake_rules.csv", rules_table(rows));
  RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2030));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("rep/zarvo-report.txt"), crlf({kStampTitle, "coverage.csv", "index.html",
                                                  "lakes/part-001.js", "lakes/part-002.js"}));
  r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("rep/zarvo-report.txt"),
            crlf({kStampTitle, "coverage.csv", "index.html", "lakes/part-001.js"}));
  EXPECT_FALSE(p.exists("rep/lakes/part-002.js"));
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(p.wsc() / "rep"))
    names.push_back(fs::relative(e.path(), p.wsc() / "rep").generic_string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"coverage.csv", "index.html", "lakes",
                                             "lakes/part-001.js", "zarvo-report.txt"}));
}

TEST(CoverageReport, AFileOfTheUsersPutThereDuringTheRunIsNotReplaced) {
  // Checked again when the report goes in place: a file that came into the
  // folder while the run read and wrote is the user's.
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1)}));
  ASSERT_EQ(run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001)).status, 0);
  RunOptions o;
  o.signal_when = " year_now=        2001\r\n";
  o.when_shown = [&](int) {
    fs::remove(p.wsc() / "rep" / "zarvo-report.txt");
    p.write("rep/index.html", "<html>mine</html>\n");
  };
  RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2040), o);
  EXPECT_EQ(r.status, 2);
  const std::string refused = "zarvo: " + shown_path(p.wsc() / "rep") +
                              ": holds files that no Zarvo report wrote there; the report was "
                              "not written\r\n";
  EXPECT_NE(r.err.find(refused), std::string::npos) << r.err;
  EXPECT_TRUE(p.read("rep/index.html") == "<html>mine</html>\n");
  EXPECT_TRUE(p.exists("../20400101_rel.tb0"));
}

TEST(CoverageReport, TwoRunsNeverWriteOneReportFolderAtOnce) {
  // Another run holds the report folder's lock (here the test, as a run
  // putting its report in place would): this run's report is refused, the
  // other's files kept; the yearly files are this run's.
  if (program_under_test() != ZARVO_BINARY) GTEST_SKIP() << "a lock of this system";
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1), row("01BB002", 2)}));
  ASSERT_EQ(run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001)).status, 0);
  // A process of its own holds the lock (the test's own reads of the folder
  // would let a lock of its process go), until its pipe closes.
  int go[2], held[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(held), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(go[1]);
    const int fd = ::open((p.wsc() / "rep" / ".zarvo.lock").c_str(), O_RDWR | O_CREAT, 0644);
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
    if (::write(held[1], &ok, 1) != 1) ::_exit(1);
    char c;
    while (::read(go[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(held[1]);
  char ok = 0;
  ASSERT_EQ(::read(held[0], &ok, 1), 1);
  ::close(held[0]);
  ASSERT_EQ(ok, '1');
  const auto before = tree_contents(p.wsc() / "rep");
  p.write("Flow_01AA001.csv", crlf({"h", "01AA001,2001-01-02,4.5"}));
  // With the lakes in their own order and in another: the plots are written
  // beside the year loop in both.
  for (const char* sub_basins : {"", "2\r\n1\r\n"}) {
    SCOPED_TRACE(sub_basins);
    if (*sub_basins) p.write("sub_basin_lakes.txt", sub_basins);
    RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.specified_err, "zarvo: " + fs::canonical(p.wsc() / "rep").string() +
                                   ": another run (process " + std::to_string(holder) +
                                   ") is writing a report in this folder; this report was not "
                                   "written\r\n");
    EXPECT_EQ(r.notes,
              (std::vector<std::string>{
                  "wait for the other run to end, or end it (kill " + std::to_string(holder) +
                  ") if it hangs; a run that was killed never holds the folder"}));
    EXPECT_EQ(tree_contents(p.wsc() / "rep"), before);
    EXPECT_NE(read_file(p.root() / "resrl" / "20010101_rel.tb0").find("4.500"), std::string::npos);
  }
  ::close(go[1]);
  ::waitpid(holder, nullptr, 0);
  // Once the other run has ended, the report goes in place.
  fs::remove(p.wsc() / "rep" / ".zarvo.lock");
  RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(tree_contents(p.wsc() / "rep"), before);
  EXPECT_FALSE(p.exists("rep/.zarvo.lock"));
}

// Sets a file immutable (chattr +i) for as long as it lives; `set` is false
// where the system or the file system cannot (not root, not ext4).
struct Immutable {
  explicit Immutable(const fs::path& f) : file(f) {
    set = std::system(("chattr +i '" + file.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ~Immutable() {
    if (set) (void)std::system(("chattr -i '" + file.string() + "'").c_str());
  }
  fs::path file;
  bool set = false;
};

TEST(CoverageReport, AReportThatCannotReplaceOneOfItsFilesLeavesTheEarlierOneWhole) {
  // The page, the last file to go in place, cannot be replaced: the stamp,
  // coverage.csv and the plot data put in place before it are put back.
  Project p;
  p.write("lake_rules.csv", rules_table({row("01AA001", 1), row("01BB002", 2)}));
  p.write("Flow_01AA001.csv", crlf({"h", "01AA001,2001-01-02,4.5"}));
  ASSERT_EQ(run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001)).status, 0);
  const auto before = tree_contents(p.wsc() / "rep");
  p.write("Flow_01AA001.csv", crlf({"h", "01AA001,2001-01-02,4.5", "01AA001,2001-01-03,5.5"}));
  Immutable page(p.wsc() / "rep" / "index.html");
  if (!page.set) GTEST_SKIP() << "chattr +i is not available here";
  for (const char* sub_basins : {"", "2\r\n1\r\n"}) {
    SCOPED_TRACE(sub_basins);
    if (*sub_basins) p.write("sub_basin_lakes.txt", sub_basins);
    RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
    EXPECT_EQ(r.status, 2);
    if (program_under_test() == ZARVO_BINARY) {
      EXPECT_EQ(r.specified_err,
                "zarvo: rep/index.html: cannot replace the file: Operation not permitted\r\n");
    }
    EXPECT_EQ(tree_contents(p.wsc() / "rep"), before);
  }
}

}  // namespace
}  // namespace zarvo::test
