// The mistakes users make, end to end: each is said on standard error in
// plain words (a warning while the run goes on, a note after a stop or an
// error report) with the absolute path involved and the fix, with the right
// status; a stop that comes before the yearly files leaves none written
// (and a run whose options answer every question writes nothing at all).
// A run on complete data says nothing there.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// The one-lake table most tests start from: twelve comma-separated values, the third the station
// number 1 and the fourth the identifier 05AB001. The expected texts depend on both, as in "lake 1
// (05AB001)", so a change of the identifier here must be carried into those texts and into
// kExport.
const std::string kRow = "-97.1234,49.8765,1,05AB001,0,0,0,0,0,254,250,5";
// The first of the two names a run looks for with kRow's identifier, the other being
// Flow_05AB001.csv. Tests that need values write it themselves; where it is left out, the lake has
// no station file, which several cases rely on.
const std::string kExport = "05AB001_Daily_Flow_ts.csv";

// Every day of 2001 for station `id` (upper case in the lines, as the
// survey writes them), so that a lake reading it is complete.
std::string complete_2001(const std::string& id) {
  std::vector<std::string> lines{"ID,PARAM,Date,Flow,SYM"};
  // February has 28 days because 2001 is no leap year. The lengths must be exact: one day short
  // and the lake would no longer be complete, and the tests that expect an empty standard error
  // would meet a warning.
  const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= days[m - 1]; ++d) {
      // The longest line, with a seven-character identifier and a two-digit month flow, takes 26
      // characters, well inside the buffer; a much longer identifier would be cut by snprintf
      // without any error.
      char line[64];
      // The flow is the month number and a half, so months can be told apart in the output: 7
      // March gives "05AB001,1,2001/03/07,3.5,". The comma at the end leaves the symbol field
      // empty.
      std::snprintf(line, sizeof line, "%s,1,2001/%02d/%02d,%d.5,", id.c_str(), m, d, m);
      lines.push_back(line);
    }
  return crlf(lines);
}

// A command line that leaves no question open, so its runs are given an empty console input. The
// years are passed on unchecked, and the table defaults to 1, lake_rules.csv, the one the cases
// write.
std::vector<std::string> scripted(int first, int last, int table = 1) {
  return {ZARVO_BINARY,  "--recorded",         "--first-year", std::to_string(first),
          "--last-year", std::to_string(last), "--table",      std::to_string(table)};
}

// Compares the program the tests were told to run with the path built in; when another program is
// under test, the signal test is skipped.
bool linux_build() { return program_under_test() == ZARVO_BINARY; }

// The texts, each with <wsc> for the absolute path of the project's
// WSC_data and <proj> for the project folder (as the program shows them).
std::string placed(std::string text, const Project& p) {
  // A text may hold either mark, or both, any number of times; each mark is replaced throughout
  // before the next is looked for.
  const std::pair<const char*, fs::path> places[] = {{"<wsc>", p.wsc()}, {"<proj>", p.root()}};
  for (const auto& [mark, path] : places) {
    const std::string shown = shown_path(path);
    // Learns the separator as the program shows it: with "x" appended, the character just past the
    // folder's own text is the separator. This holds only while the folder's shown path is the
    // beginning of its child's.
    const std::string sep = shown_path(path / "x").substr(shown.size(), 1);
    // Searches from the start again after each replacement, which ends only because a shown path
    // does not itself contain the mark.
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
      // Just the slash directly behind a mark is converted: in "<wsc>/lake_rules.csv" it becomes
      // the program's separator, while the slash in a fixed phrase such as "resrl/WSC_data" stays
      // as written.
      std::size_t end = at + std::string(mark).size();
      // A separator after the mark is the program's own.
      if (end < text.size() && text[end] == '/')
        text.replace(at, end - at + 1, shown + sep);
      else
        text.replace(at, end - at, shown);
    }
  }
  return text;
}

// Passes when any one line contains the text, wherever in the line it stands, so cases may quote
// just the part that matters. An empty list of lines fails. The whole standard error goes into the
// failure message, since the list may lack the very line that went elsewhere.
testing::AssertionResult holds_line(const std::vector<std::string>& lines, const std::string& text,
                                    const std::string& err) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no line holds\n  " << text << "\nin\n" << err;
}

// The yearly files in the output folders (release files go beside
// WSC_data, in the project's resrl).
std::vector<std::string> yearly_files(const Project& p) {
  // Holds bare names in the order the directory walk gives them, which is not specified; callers
  // compare it with an empty list, and anything more would need sorting first.
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(p.root())) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".tb0") || name.ends_with(".pt2")) found.push_back(name);
  }
  return found;
}

// One row of the table below. The last two flags default to false, so a row names them only when
// it claims something about the files. An unexpected warning is not caught by a row, but an
// unexpected note is, when the row lists none.
struct Mistake {
  // Shown as the trace of a failure, the one sign of which row failed.
  const char* what;
  std::function<void(Project&)> make;  // the project after the rules table
  // When given, it must begin with the program's path, as scripted() does.
  std::vector<std::string> argv;       // empty: zarvo with no option
  std::string input;                   // the console input
  int status;
  std::vector<std::string> warnings;  // texts warnings hold (with <wsc>, <proj>)
  std::vector<std::string> notes;     // texts notes hold
  // The strictest claim: the whole tree unchanged, nothing on standard output, and so no yearly
  // file either. It suits runs that stop before any question.
  bool nothing_written = false;       // not even the run log
  // Weaker than nothing_written: the run log and the dialogue's output may exist, but no .tb0 or
  // .pt2 file.
  bool no_yearly_file = false;
};

TEST(Mistakes, AreSaidInPlainWordsWithThePathAndTheFix) {
  const std::string table = rules_table({kRow});
  const Mistake cases[] = {
      {"a reversed year range in a piped dialogue run",
       [](Project&) {},
       {},
       answers(2016, 2006),
       1,
       {"the first year, 2016, is after the last year, 2006: no yearly file will be written; give "
        "the earlier year first"},
       {"the first year, 2016, is after the last year, 2006: no yearly file was written; run "
        "again with the earlier year first"},
       false,
       true},
      {"a lake without any value in a piped dialogue run",
       [](Project&) {},
       {},
       answers(2001, 2001),
       0,
       {"lake 1 (05AB001): no station file found in <wsc> (neither 05AB001_Daily_Flow_ts.csv nor "
        "Flow_05AB001.csv)",
        "no lake has a value in 2001"},
       {}},
      {"a typo in an identifier: the station file nearest to it is named",
       [](Project& p) {
         // Replaces the table written before with an identifier one zero short: 02GE07 for
         // 02GE007.
         p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,02GE07,0,0,0,0,0,254,250,5"}));
         p.write("02GE007_Daily_Flow_ts.csv", complete_2001("02GE007"));
         // A decoy of another station, so that the suggestion has to be chosen by nearness and not
         // by being the only file there.
         p.write("Flow_05XX001.csv", "h\r\n");
       },
       {},
       answers(2001, 2001),
       0,
       {"lake 1 (02GE07): no station file found in <wsc> for 02GE07 (an identifier of 6 "
        "characters: the names looked for hold it padded with blanks to seven); did you mean "
        "02GE007 (02GE007_Daily_Flow_ts.csv)?"},
       {}},
      {"an identifier of six characters whose file is named without the padding",
       [](Project& p) {
         // Here the file matches the six characters exactly, yet must not be taken as the lake's:
         // the names looked for carry a blank after 02GE07.
         p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,02GE07,0,0,0,0,0,254,250,5"}));
         p.write("02GE07_Daily_Flow_ts.csv", complete_2001("02GE07"));
       },
       {},
       answers(2001, 2001),
       0,
       {"02GE07_Daily_Flow_ts.csv is there, but identifiers are read at seven characters, so the "
        "names looked for hold 02GE07 padded with blanks: give the identifier its seven "
        "characters"},
       {}},
      {"started in the wrong folder: said before the questions, and after the stop",
       [](Project& p) { fs::remove(p.wsc() / "lake_rules.csv"); },
       {},
       answers(2001, 2001),
       1,
       {"no lake-rules table (lake_rules.csv, lake_rules_mrbhm.csv or lake_rules_natural.csv) in "
        "<wsc>: the run will stop after the questions; run zarvo in the project's resrl/WSC_data "
        "folder, or give -C DIR"},
       {"lake_rules.csv is not in <wsc>: run zarvo in the project's resrl/WSC_data folder (where "
        "the rules table is), or give -C DIR"},
       false,
       true},
      {"started in the wrong folder with every answer given: nothing is written",
       [](Project& p) { fs::remove(p.wsc() / "lake_rules.csv"); },
       scripted(2001, 2001),
       "",
       1,
       {},
       {"lake_rules.csv is not in <wsc>: run zarvo in the project's resrl/WSC_data folder"},
       true},
      {"a table answer that names no table",
       [](Project&) {},
       {},
       answers(2001, 2001, 4),
       1,
       {},
       {"the table answer must be 1, 2 or 3 (4 was given): 1 lake_rules.csv, 2 "
        "lake_rules_mrbhm.csv, 3 lake_rules_natural.csv"},
       false,
       true},
      {"years of fewer than four digits in the dialogue",
       [](Project&) {},
       {},
       answers(6, 16),
       1,
       {"the year 6 cannot name a yearly file: years need four digits (1000 to 9999)"},
       {"the year 6 cannot name a yearly file: years need four digits (1000 to 9999), since the "
        "files are named YYYY0101_rel.tb0 and YYYY0101_ill.pt2; give years from 1000 to 9999"},
       false,
       true},
      {"a negative year in the dialogue names no file",
       [](Project&) {},
       {},
       answers(-999, -999),
       1,
       {},
       {"the year -999 cannot name a yearly file"},
       false,
       true},
      {"a year past 9999 in the dialogue names no file",
       [](Project&) {},
       {},
       answers(10000, 10001),
       1,
       {},
       {"the year 10000 cannot name a yearly file"},
       false,
       true},
      {"the level folder is missing, in the dialogue: said before the station files are read",
       [](Project& p) { fs::remove_all(p.root() / "level"); },
       {},
       answers(2001, 2001),
       1,
       {"the output folder <proj>/level does not exist: create it (mkdir <proj>/level), or run "
        "zarvo in the project's resrl/WSC_data folder; the run will stop at the first yearly "
        "file"},
       {"the output folder <proj>/level does not exist: create it (mkdir <proj>/level), or run "
        "zarvo in the project's resrl/WSC_data folder"}},
      {"the level folder is missing, every answer given: nothing is written",
       [](Project& p) { fs::remove_all(p.root() / "level"); },
       scripted(2001, 2001),
       "",
       1,
       {},
       {"the output folder <proj>/level does not exist: create it (mkdir <proj>/level)"},
       true},
      {"the answers run out: the question is named",
       [](Project&) {},
       {},
       "n\n\n2001\n",
       2,
       {},
       {"the console input ended while the last year was awaited: piped answers come one to a "
        "line, in the order the questions are asked (zarvo --help lists them), or give "
        "--last-year on the command line"}},
      {"a year that is no number",
       [](Project&) {},
       {},
       "n\n\nnineteen\n",
       2,
       {},
       {"the first year must be a whole number of four digits, such as 1995"}},
      {"a rules table of its header only: no yearly file is touched",
       [](Project& p) { p.write("lake_rules.csv", rules_table({})); },
       {},
       answers(2001, 2001),
       1,
       {},
       {"<wsc>/lake_rules.csv holds no lake: there is no row after its header line; no yearly "
        "file was touched"},
       false,
       true},
      {"a rules table whose lines end in CR alone",
       [](Project& p) {
         // Written out by hand because crlf() and rules_table() would not give these line ends.
         // With no LF anywhere, a reader that splits on LF finds a single line where a header and
         // two rows were meant.
         p.write("lake_rules.csv",
                 "x,y,sta_no,station,c1,c2,c3,c4,c5,c6,c7,c8\r" + kRow + "\r" + kRow + "\r");
       },
       {},
       answers(2001, 2001),
       1,
       {},
       {"its lines end in a carriage return alone", "save the table with CR LF or LF line ends"},
       false,
       true},
      {"an empty sub-basin list",
       [](Project& p) { p.write("sub_basin_lakes.txt", "\r\n"); },
       scripted(2001, 2001),
       "",
       1,
       {},
       {"<wsc>/sub_basin_lakes.txt lists no lake; no yearly file was touched",
        "or remove the file to write every lake of the table"},
       false,
       true},
      {"a sub-basin entry that is no lake of the table",
       [](Project& p) { p.write("sub_basin_lakes.txt", "3\r\n"); },
       {},
       answers(2001, 2001),
       1,
       {},
       {"correct <wsc>/sub_basin_lakes.txt: it lists the lakes to write, one number to a line, "
        "each the place of a row in the rules table (1 to 1)"},
       false,
       true},
      {"a rules row with a value missing",
       [](Project& p) { p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,05AB001,0,0"})); },
       {},
       answers(2001, 2001),
       1,
       {},
       {"each row holds twelve values separated by commas"},
       false,
       true},
      {"a rules table that is a folder",
       [](Project& p) {
         // The loop has already written the table as a file, and a folder cannot be created where
         // a file of that name stands.
         fs::remove(p.wsc() / "lake_rules.csv");
         fs::create_directories(p.wsc() / "lake_rules.csv");
       },
       scripted(2001, 2001),
       "",
       1,
       {},
       {"<wsc>/lake_rules.csv is a folder, not a rules table: it must be a file"},
       true},
      {"a station line that cannot be read",
       [](Project& p) {
         p.write(kExport, crlf({"h", "05AB001,1,2001/x1/01,5.5,B"}));
       },
       {},
       answers(2001, 2001),
       2,
       {},
       {"line 2 of <wsc>/05AB001_Daily_Flow_ts.csv cannot be read as "
        "ID,PARAM,YYYY/MM/DD,FLOW,SYMBOL: correct that line or delete it, and run again"},
       false,
       true},
  };
  // Each case gets a fresh project, so no file or log of one can affect the next.
  for (const Mistake& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    // Comes before make, so that a case can overwrite, delete or add to a project that is
    // otherwise in order.
    p.write("lake_rules.csv", table);
    c.make(p);
    std::vector<std::string> argv =
        c.argv.empty() ? std::vector<std::string>{ZARVO_BINARY} : c.argv;
    // Taken after make and before the run, so the case's own changes are not mistaken for the
    // program's. It covers the top folder, above the project, to catch files written beside it as
    // well.
    const auto before = tree_contents(p.top());
    RunResult r = run_program(argv, p.wsc(), c.input);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& w : c.warnings)
      EXPECT_TRUE(holds_line(r.warnings, placed(w, p), r.err));
    for (const std::string& n : c.notes) EXPECT_TRUE(holds_line(r.notes, placed(n, p), r.err));
    // Without this check a case that lists no notes would pass whatever the run said; a run that
    // goes on to status 0 must give warnings only.
    if (c.notes.empty()) {
      EXPECT_TRUE(r.notes.empty()) << r.err;
    }
    if (c.nothing_written) {
      EXPECT_EQ(tree_contents(p.top()), before);
      EXPECT_EQ(r.out, "");
    }
    if (c.no_yearly_file || c.nothing_written) {
      EXPECT_EQ(yearly_files(p), std::vector<std::string>());
    }
  }
}

// The header-only case above shows that no yearly file is created; this one shows that existing
// ones survive. A run that removed or opened its output files before counting the lakes would pass
// there and fail here.
TEST(Mistakes, NoLakeLeavesTheEarlierYearlyFilesAsTheyWere) {
  Project p;
  p.write("lake_rules.csv", rules_table({}));
  const std::string earlier = "an earlier release file\r\n";
  p.write(p.root() / "resrl" / "20010101_rel.tb0", earlier);
  p.write(p.root() / "level" / "20010101_ill.pt2", earlier);
  RunResult r = p.run(answers(2001, 2001));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.specified_err, "");  // no stop message of its own: the note says it
  EXPECT_EQ(p.read(p.root() / "resrl" / "20010101_rel.tb0"), earlier);
  EXPECT_EQ(p.read(p.root() / "level" / "20010101_ill.pt2"), earlier);
  // No station file was looked for.
  EXPECT_EQ(r.out.find("Opened unit=         101"), std::string::npos);
}

// One run with matching upper case sets the expected rows; then the table and the station lines
// take turns at being lower case, and both must give those same rows.
TEST(Mistakes, IdentifiersMatchTheLinesWhateverTheirLetterCase) {
  Project reference;
  reference.write("lake_rules.csv", rules_table({kRow}));
  reference.write(kExport, complete_2001("05AB001"));
  ASSERT_EQ(reference.run(answers(2001, 2001)).status, 0);
  // The table spells the identifier in lower case; the file and its lines
  // keep the survey's upper case (and the other way round).
  struct Case {
    const char* table_id;
    const char* line_id;
  };
  for (const Case& c : {Case{"05ab001", "05AB001"}, Case{"05AB001", "05ab001"}}) {
    SCOPED_TRACE(c.table_id);
    Project p;
    // The same row as kRow but for the identifier, so a difference in the results can come from
    // its letter case alone.
    p.write("lake_rules.csv", rules_table({"-97.1234,49.8765,1," + std::string(c.table_id) +
                                           ",0,0,0,0,0,254,250,5"}));
    // The file name stays in upper case in both rounds, so the lower-case table also tests that
    // the file itself is found on a file system that tells the cases apart.
    p.write(kExport, complete_2001(c.line_id));
    RunResult r = p.run(answers(2001, 2001));
    ASSERT_EQ(r.status, 0) << r.err;
    // Complete data: not a word, but that the yearly files carry an
    // identifier as the table spells it.
    EXPECT_EQ(r.err, std::string(c.table_id) == "05AB001"
                         ? ""
                         : "zarvo: warning: lake 1 (05ab001) (line 2 of lake_rules.csv): the "
                           "identifier holds lower-case letters; its station files and their "
                           "lines are found whatever the letter case, but the release files' "
                           ":ColumnName and the level files' station names carry it as typed, "
                           "05ab001, not as the survey writes it, 05AB001\r\n");
    const std::string want = reference.read(reference.root() / "resrl" / "20010101_rel.tb0");
    std::string got = p.read(p.root() / "resrl" / "20010101_rel.tb0");
    // The same days; the column is named as the table spells the identifier.
    auto rows = [](const std::string& tb0) { return tb0.substr(tb0.find(":endHeader")); };
    EXPECT_EQ(rows(got), rows(want));
  }
}

// With --table left out, three waits remain, and the input answers them in order: an empty line
// for the first pause, 1 for the table, an empty line for the last pause.
TEST(Mistakes, QuietShowsTheQuestionItWaitsOn) {
  Project p;
  p.write("lake_rules.csv", rules_table({kRow}));
  p.write(kExport, complete_2001("05AB001"));
  RunResult r =
      run_program({ZARVO_BINARY, "-q", "--recorded", "--first-year", "2001", "--last-year", "2001"},
                  p.wsc(), "\n1\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The pause after the reminder about coefficients 1 and 2, the table
  // question and the pause after the station files; nothing else.
  EXPECT_EQ(r.out,
            "\r\n Don`t forget to set coefficients 1 & 2 = 0\r\n"
            " for those locations where you want to use \r\n the reservoir release data\r\n"
            "Hit enter to continue\n"
            " Please enter 1, 2 or 3 depending on:\r\n 1   lake_rules.csv \r\n"
            " 2   lake_rules_mrbhm.csv\r\n 3   lake_rules_natural.csv\r\n"
            " 2 & 3 are for the Mackenzie river only\r\n"
            " ng =           1\r\n is this ok?\r\nHit enter to continue\n");
  EXPECT_EQ(r.err, "");
}

// The two lines of input answer what comes before the first year, so the run is waiting there when
// the signal arrives.
TEST(Mistakes, AnInterruptionAtAQuestionSaysSo) {
  if (!linux_build()) GTEST_SKIP() << "signals: the Linux build only";
  Project p;
  p.write("lake_rules.csv", rules_table({kRow}));
  RunOptions o;
  o.signal = SIGINT;
  // The signal is tied to the question's text and not to a delay, so it cannot come before the run
  // has asked. A change in the wording of the question must be made here too.
  o.signal_when = "What year would you like to start with yyyy?\r\n\r\n";
  // If the input were closed, the run would see its end and stop with status 2, as in the case
  // where the answers run out, before the signal could count.
  o.keep_input_open = true;
  RunResult r = p.run("n\n\n", o);
  // 128 plus 2, the number of SIGINT: the status shells give for a program ended by that signal.
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "zarvo: interrupted by SIGINT while waiting for the first year\r\n");
}

TEST(Mistakes, TheReportFolderIsNamedAbsolutely) {
  Project p;
  p.write("lake_rules.csv", rules_table({kRow}));
  // A single day of the year, so that the lake is incomplete: the warning that names the report's
  // folder needs missing values to speak of.
  p.write(kExport, crlf({"h", "05AB001,1,2001/01/01,5.5,"}));
  // -C from the project's top folder: the report's folder is taken from
  // WSC_data, and said whole.
  std::vector<std::string> argv = scripted(2001, 2001);
  // Both folders are relative, but to different places: -C to the top folder where the run starts,
  // --report to the folder -C leads to. Taken from the start folder, the report would be named as
  // myreport under the top folder, and the check would fail.
  argv.insert(argv.end(), {"-C", "proj/resrl/WSC_data", "--report", "myreport"});
  RunResult r = run_program(argv, p.top(), "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holds_line(
      r.warnings, "the report in " + shown_path(p.wsc() / "myreport") + " shows where", r.err));
}

TEST(Mistakes, ACompleteRunSaysNothingOnStandardError) {
  Project p;
  p.write("lake_rules.csv", rules_table({kRow}));
  p.write(kExport, complete_2001("05AB001"));
  RunResult dialogue = p.run(answers(2001, 2001));
  EXPECT_EQ(dialogue.status, 0);
  EXPECT_EQ(dialogue.err, "");
  // Runs in the same project, so it finds the dialogue run's log and yearly files in place;
  // replacing them must be as silent as writing them the first time.
  RunResult options = run_program(scripted(2001, 2001), p.wsc(), "");
  EXPECT_EQ(options.status, 0);
  EXPECT_EQ(options.err, "");
}

}  // namespace
}  // namespace zarvo::test
