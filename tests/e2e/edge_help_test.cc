// Help at the edges of a run, end to end: a download named otherwise, a run
// started above the project, years in which no lake has a value, a lake
// without any station file under --initial-levels recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// Runs the program on small made-up projects and compares its warnings and notes with the expected
// wording, most of it to the letter. The helpers build the input text from the bottom up: a
// rules-table row per lake, a line of flow per day, then a whole export of chosen years. Exported
// days all carry a flow, so a day without a value comes from a file or a year that a test leaves
// out, and the counts in the messages can be worked out by hand. Each test fills its own Project
// before the run, so no state passes between tests.
std::string row(int k, const std::string& id) {
  return "-9" + std::to_string(k) + ".5,49.5," + std::to_string(k) + "," + id +
         ",0,0,0,0,0,100,90,5";
}

// Export lines of every day of `year`.
std::vector<std::string> year_lines(const std::string& id, int year) {
  // Every line has PARAM 1 and an empty last field; the flow is the day's number and a half, so
  // day 32 of 2001 gives "01AA001,1,2001/02/01,32.5,". No water-level row (PARAM 2) is ever
  // written, which the test of initial levels relies on.
  std::vector<std::string> v;
  // Division by 4 alone decides the leap year, which is right from 1901 to 2099; 1900 or 2100
  // would get a day too many.
  const int days = year % 4 == 0 ? 366 : 365;
  for (int d = 1; d <= days; ++d) {
    int32_t month = 0, day = 0;
    run_calendar::date_of_day(year, d, month, day);
    char line[80];
    std::snprintf(line, sizeof line, "%s,1,%04d/%02d/%02d,%d.5,", id.c_str(), year, month, day, d);
    v.push_back(line);
  }
  return v;
}

// Two heading lines come first, then the years in the order given. A year left out of `years`
// leaves a gap in the records, as {2001, 2003} does for 2002.
std::string daily_export(const std::string& id, const std::vector<int>& years) {
  std::vector<std::string> lines = {"Daily Discharge (m3/s) (PARAM = 1) - " + id,
                                    " ID,PARAM,Date,Flow,SYM"};
  for (int y : years) {
    std::vector<std::string> more = year_lines(id, y);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return crlf(lines);
}

// Puts the folder's path as the program shows it in place of each marker, since that path is known
// only at run time. The search begins again at the start after each replacement, so the marker
// must not be empty or occur in the path itself, or the loop would not end.
std::string with_folder(std::string text, const std::string& marker, const fs::path& folder) {
  const std::string shown = shown_path(folder);
  for (std::size_t at; (at = text.find(marker)) != std::string::npos;)
    text.replace(at, marker.size(), shown);
  return text;
}

TEST(EdgeHelp, AStationFileNamedOtherwiseIsNamedWithTheNameToGiveIt) {
  Project p;
  p.write("lake_rules.csv", rules_table({row(1, "01AA001"), row(2, "02GC002")}));
  p.write("01AA001_Daily_Flow_ts.csv", daily_export("01AA001", {2001}));
  p.write("02GC002.csv", daily_export("02GC002", {2001}));  // a web download
  // Lower-case identifier and upper-case extension: the expected warning lists this file too, so
  // the match must ignore case in both.
  p.write("notes_02gc002_old.CSV", "x\r\n");
  p.write("02GC003.txt", "x\r\n");  // not a CSV file
  RunResult r = p.run(answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  // Lake 1 has all 365 days of 2001 and lake 2 none, hence 365 of 730 lake-days, 50.0%. The whole
  // list is compared, so an additional warning fails the test as well.
  const std::vector<std::string> want = {
      with_folder("lake 2 (02GC002): no station file found in <wsc> (neither "
                  "02GC002_Daily_Flow_ts.csv nor Flow_02GC002.csv); 02GC002.csv and "
                  "notes_02gc002_old.CSV are there, whose name holds the identifier in another "
                  "form (a download from the survey's web site?): rename the one of daily flows "
                  "to 02GC002_Daily_Flow_ts.csv, or let zarvo-hydat write it; its days in 2001 "
                  "are -1.000",
                  "<wsc>", p.wsc()),
      "365 of 730 lake-days in 2001 (50.0%) have no value (-1.000 in the release files); "
      "--report DIR shows where"};
  EXPECT_EQ(r.warnings, want) << r.err;

  // With a single candidate the sentence changes to the singular: "is there" and "rename it"
  // instead of "rename the one of daily flows".
  Project one;
  one.write("lake_rules.csv", rules_table({row(1, "01AA001"), row(2, "02GC002")}));
  one.write("01AA001_Daily_Flow_ts.csv", daily_export("01AA001", {2001}));
  one.write("02GC002.csv", daily_export("02GC002", {2001}));
  r = one.run(answers(2001, 2001));
  // The check must stop the test here, because the next one reads the first element.
  ASSERT_FALSE(r.warnings.empty()) << r.err;
  EXPECT_NE(r.warnings[0].find("; 02GC002.csv is there, whose name holds the identifier in "
                               "another form (a download from the survey's web site?): rename "
                               "it to 02GC002_Daily_Flow_ts.csv, or let zarvo-hydat write it;"),
            std::string::npos)
      << r.warnings[0];
}

// Started two levels above its project, zarvo names the project's folder
// and the -C that runs there, before the questions and in the stop's note;
// a link to the project is not followed, a project too deep not seen.
TEST(EdgeHelp, ARunAboveTheProjectNamesItsFolder) {
  Project p;
  p.write("lake_rules.csv", rules_table({row(1, "01AA001")}));
  // Under Wine a link is a folder like another: only POSIX builds see it.
  if (program_under_test() == ZARVO_BINARY) fs::create_symlink(p.root(), p.top() / "link");
  // This table lies deeper than the search goes; the folder under "z" has the project's layout but
  // no table. Neither may appear in the messages.
  fs::create_directories(p.top() / "a" / "b" / "resrl" / "WSC_data");
  write_file(p.top() / "a" / "b" / "resrl" / "WSC_data" / "lake_rules.csv", "x\r\n");
  fs::create_directories(p.top() / "z" / "resrl" / "WSC_data");  // no table
  RunResult r = run_program({ZARVO_BINARY}, p.top(), answers(2001, 2001));
  EXPECT_EQ(r.status, 1);
  const std::string wsc = shown_path(p.wsc());
  ASSERT_FALSE(r.warnings.empty()) << r.err;
  // The warning comes before the questions, when the choice of table is still open, so it names
  // all three possible files. The note checked further down comes after the answers and names only
  // lake_rules.csv.
  EXPECT_EQ(r.warnings[0],
            "no lake-rules table (lake_rules.csv, lake_rules_mrbhm.csv or "
            "lake_rules_natural.csv) in " +
                shown_path(p.top()) +
                ": the run will stop after the questions; run zarvo in the project's "
                "resrl/WSC_data folder, or give -C DIR; below it, " +
                wsc + " holds a rules table: give -C " + wsc);
  ASSERT_FALSE(r.notes.empty()) << r.err;
  EXPECT_EQ(r.notes[0], "lake_rules.csv is not in " + shown_path(p.top()) +
                            ": run zarvo in the project's resrl/WSC_data folder (where the rules "
                            "table is), or give -C DIR; below it, " +
                            wsc + " holds lake_rules.csv: give -C " + wsc);
  // Nothing below: the note as it was.
  fs::remove(p.wsc() / "lake_rules.csv");
  // The table under a/b/resrl/WSC_data is still there, so a note without "below it" also shows
  // that the search does not reach it.
  r = run_program({ZARVO_BINARY}, p.top(), answers(2001, 2001));
  ASSERT_FALSE(r.notes.empty()) << r.err;
  EXPECT_EQ(r.notes[0], "lake_rules.csv is not in " + shown_path(p.top()) +
                            ": run zarvo in the project's resrl/WSC_data folder (where the rules "
                            "table is), or give -C DIR");
}

TEST(EdgeHelp, EachSpanOfYearsWithoutAnyValueHasItsWarning) {
  Project p;
  p.write("lake_rules.csv", rules_table({row(1, "01AA001"), row(2, "01AA002")}));
  p.write("01AA001_Daily_Flow_ts.csv", daily_export("01AA001", {2001, 2003}));
  p.write("01AA002_Daily_Flow_ts.csv", daily_export("01AA002", {2003}));
  RunResult r = p.run(answers(1999, 2005));
  ASSERT_EQ(r.status, 0) << r.err;
  // 1999 to 2005 has 2557 days with the leap years 2000 and 2004, or 5114 lake-days for two lakes.
  // Three lake-years of 365 days have values, 1095 in all, which leaves 4019, or 78.6%. 2001 gets
  // no warning of its own, since one lake with values is enough.
  EXPECT_EQ(r.warnings,
            (std::vector<std::string>{
                "no lake has a value in 1999-2000: the records start in 2001 (every day of those "
                "years is -1.000 in the release files)",
                "no lake has a value in 2002: the records break off between 2001 and 2003 (every "
                "day of that year is -1.000 in the release files)",
                "no lake has a value in 2004-2005: the records end in 2003 (every day of those "
                "years is -1.000 in the release files)",
                "4019 of 5114 lake-days in 1999-2005 (78.6%) have no value (-1.000 in the release "
                "files); --report DIR shows where"}))
      << r.err;
}

// Under --initial-levels recorded, a lake without any station file is told
// so once; one with a supplementary file alone, that it has no export.
TEST(EdgeHelp, ALakeWithoutStationFilesIsNotToldOfItsExportsLevelRows) {
  // The three lakes cover the three cases: an export without water levels, a supplementary file
  // alone, and no station file at all.
  Project p;
  p.write("lake_rules.csv", rules_table({row(1, "01AA001"), row(2, "01AA002"), row(3, "01AA003")}));
  p.write("01AA001_Daily_Flow_ts.csv", daily_export("01AA001", {2001}));
  p.write("Flow_01AA002.csv", "Date,Flow\r\n2001-03-01,7.5\r\n");
  RunResult r =
      run_program({ZARVO_BINARY, "--initial-levels", "recorded"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  // Only warnings that mention InitialElevation are kept, so those about missing files or days do
  // not disturb the comparison. Lake 3 must be absent from the result.
  std::vector<std::string> of_levels;
  for (const std::string& w : r.warnings)
    if (w.find("InitialElevation") != std::string::npos) of_levels.push_back(w);
  // The 100.000 is the sixth value after the identifier in the rows that row() builds, the one
  // following the five zeros.
  EXPECT_EQ(of_levels,
            (std::vector<std::string>{
                "lake 1 (01AA001): its daily-flow export has no water-level row (PARAM 2), so "
                "InitialElevation in the level file of 2001 is coefficient 6, 100.000",
                "lake 2 (01AA002): it has no daily-flow export, whose water-level rows (PARAM 2) "
                "the level files take, so InitialElevation in the level file of 2001 is "
                "coefficient 6, 100.000"}))
      << r.err;
}

}  // namespace
}  // namespace zarvo::test
