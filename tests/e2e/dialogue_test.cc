// The console dialogue of a run, end to end with the real binary.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// Runs the real program in a temporary project, feeds it a scripted console input and compares
// exit status, console text, standard error and output files with fixed expectations. A test sets
// up a Project with its tables, passes the answers as one string with a line per prompt, and then
// checks the returned RunResult. The tables and question texts below are shared by several tests,
// so changing one moves many expectations. The answers must stay in prompt order, since a line too
// many or too few shifts every later answer.
const std::string kOneLake = rules_table({"-97.1234,49.8765,4,05DD004,0,0,0,0,0,254,250,5"});

// Console lines from the instructions to the natural-flows question.
const std::vector<std::string> kInstructions = {
    " Run this program in the resrl\\WSC_data directory",
    " required files:",
    " resrl\\WSC_data\\lake_rules.csv",
    " OR",
    " resrl_mrbhm\\WSC_data\\lake_rules_mrbhm.csv",
    "",
    " WSC files 00**000_Daily_flow_ts.csv",
    " from ECDE export Flow, Daily, TimeSeries, .csv",
    "",
    " Would you like to run with natural flows y/n?",
    " Natural flows are based on the weir formula",
    " Release data is ignored",
    " and coefficients are taken from lake_rules.csv",
    ""};

const std::vector<std::string> kTableQuestion = {
    " Please enter 1, 2 or 3 depending on:", " 1   lake_rules.csv ", " 2   lake_rules_mrbhm.csv",
    " 3   lake_rules_natural.csv", " 2 & 3 are for the Mackenzie river only"};

// Puts the leading blank of a console record before a banner row, so 56 characters of text make a
// line of 57.
std::string banner_row(std::string_view text) { return " " + std::string(text); }

TEST(Dialogue, AnswerNoShowsTheReminderAndAPauseThatRepeatsOnANonEmptyLine) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  // In order: "no" to natural flows, "something" at the pause, which repeats it, an empty line
  // that ends it, first year, last year, table 1, and an empty line for the last pause.
  RunResult r = p.run("no\nsomething\n\n2001\n2001\n1\n\n");
  ASSERT_EQ(r.status, 0) << r.specified_err;
  EXPECT_EQ(r.specified_err, "");
  std::vector<std::string> want = kInstructions;
  for (const char* l :
       {"", " Don`t forget to set coefficients 1 & 2 = 0",
        " for those locations where you want to use ", " the reservoir release data"})
    want.push_back(l);
  EXPECT_TRUE(has_lines(r.out, want));
  // The pause text ends in a bare line feed and is written again for the
  // line that held something.
  EXPECT_NE(r.out.find(" the reservoir release data\r\nHit enter to continue\n"
                       "Hit enter to continue\n\r\n What year would you like to start with yyyy?"),
            std::string::npos);
  std::vector<std::string> years = {" What year would you like to start with yyyy?", "", "",
                                    " enter the last year:"};
  years.insert(years.end(), kTableQuestion.begin(), kTableQuestion.end());
  // The file name is padded to 50 columns here (14 + 36) and to 40 in the "opened" row (14 + 26),
  // so another name needs other blank counts.
  years.push_back(" lake_rules.csv" + std::string(36, ' ') + "file found");
  years.push_back(" opened   lake_rules.csv" + std::string(26, ' '));
  EXPECT_TRUE(has_lines(r.out, years));
  // The opening banner says tb0 in row 12, the closing one pt2; both are 19
  // rows of 56 characters and an empty record.
  std::vector<std::string> lines = lines_of(r.out);
  // Stops the test before the fixed indices below could reach outside a short output.
  ASSERT_GT(lines.size(), 40u);
  for (int k = 0; k < 19; ++k) EXPECT_EQ(lines[k].size(), 57u) << k;
  EXPECT_EQ(lines[11], banner_row("*  Write yyymmdd_ill.tb0 files                         *"));
  EXPECT_EQ(lines[19], "");
  // The closing banner takes the last 20 lines, 19 rows and the empty record. Its row 12 is
  // therefore at size - 20 + 11, which is size - 9.
  EXPECT_EQ(lines[lines.size() - 9],
            banner_row("*  Write yyymmdd_ill.pt2 files                         *"));
  EXPECT_EQ(lines.back(), "");
}

TEST(Dialogue, AnswerYesMeansNaturalFlowsWithoutReminderOrPause) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  // The station file is there so that the check for "Opened unit" at the end means something: the
  // run had a file to open and did not open it.
  p.write("05DD004_Daily_Flow_ts.csv", crlf({"header", "05DD004,1,2001/01/01,5.0,"}));
  // One line fewer than after "no": the first year follows "yes" directly, as there is no reminder
  // pause to end.
  RunResult r = p.run("yes\n2001\n2001\n1\n\n");
  ASSERT_EQ(r.status, 0) << r.specified_err;
  std::vector<std::string> want = kInstructions;
  want.push_back("");
  want.push_back(" What year would you like to start with yyyy?");
  EXPECT_TRUE(has_lines(r.out, want));
  EXPECT_EQ(r.out.find("Don`t forget"), std::string::npos);
  // Natural flows: the first pass opens no station file.
  EXPECT_EQ(r.out.find("Opened unit=         101"), std::string::npos);
}

TEST(Dialogue, OnlyTheFirstValueOfAnAnswerLineCounts) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  // The first year is answered with two values and the last year with an empty line, which is
  // passed over, and then 1990. If 1995 were kept for the next question, the run would go on to
  // 1991, which the check on year_now would show.
  RunResult r = p.run("n\n\n1990 1995\n\n1990\n1\n\n");
  ASSERT_EQ(r.status, 0) << r.specified_err;
  EXPECT_TRUE(has_lines(r.out, {" year_now=        1990"}));
  EXPECT_EQ(r.out.find("year_now=        1991"), std::string::npos);
  EXPECT_TRUE(p.exists(p.root() / "resrl" / "19900101_rel.tb0"));
}

TEST(Dialogue, SecondTableFound) {
  Project p;
  p.write("lake_rules_mrbhm.csv", kOneLake);
  // Table 2 sends the output to the _mrbhm folders. They are made here because a run whose release
  // folder is missing stops with an open error.
  fs::create_directories(p.root() / "resrl_mrbhm");
  fs::create_directories(p.root() / "level_mrbhm");
  RunResult r = p.run(answers(2001, 2001, 2));
  ASSERT_EQ(r.status, 0) << r.specified_err;
  EXPECT_TRUE(has_lines(r.out, {" lake_rules_mrbhm.csv" + std::string(30, ' ') + "file found",
                                " opened   lake_rules_mrbhm.csv" + std::string(20, ' ')}));
  EXPECT_TRUE(p.exists(p.root() / "resrl_mrbhm" / "20010101_rel.tb0"));
}

TEST(Dialogue, MissingTableStops) {
  struct Case {
    int choice;
    std::string name;
  };
  // Choices 4 and -3 name no table, so the name shown is empty. The natural-flows table is present
  // in every case, so a run that fell back on it would not stop and the test would fail.
  for (const Case& c : {Case{1, "lake_rules.csv"}, Case{4, ""}, Case{-3, ""}}) {
    Project p;
    p.write("lake_rules_natural.csv", kOneLake);
    RunResult r = p.run(answers(2001, 2001, c.choice));
    EXPECT_EQ(r.status, 1) << c.choice;
    EXPECT_EQ(r.specified_err, "Program aborted in Zarvo @127\r\n");
    std::vector<std::string> want = kTableQuestion;
    // Same 50-column name field as for a table that is found: 36 blanks follow lake_rules.csv, and
    // an empty name gives 50 blanks.
    want.push_back(" " + c.name + std::string(50 - c.name.size(), ' ') + "file NOT found");
    want.push_back(" WSC_data must be the working directory");
    want.push_back("");
    EXPECT_TRUE(has_lines(r.out, want));
    const std::string end = " WSC_data must be the working directory\r\n\r\n";
    // The size is compared first because the subtraction is unsigned and would wrap around on an
    // output shorter than the expected ending.
    EXPECT_TRUE(r.out.size() > end.size() && r.out.substr(r.out.size() - end.size()) == end);
    // The run log exists and holds nothing yet.
    EXPECT_EQ(p.read("Zarvo_info.txt"), "");
  }
}

TEST(Dialogue, TableThatCannotBeOpenedStops) {
  Project p;
  // A folder gets past the check that stops a missing table with "@127"; it is the later open that
  // fails, hence the different abort text.
  fs::create_directories(p.wsc() / "lake_rules.csv");  // a folder of that name
  RunResult r = p.run(answers(2001, 2001));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.specified_err, "program aborted @ 166\r\n");
  std::vector<std::string> lines = lines_of(r.out);
  // Taking the last seven lines needs at least seven, otherwise the iterator would point before
  // the start of the vector.
  ASSERT_GE(lines.size(), 7u);
  std::vector<std::string> tail(lines.end() - 7, lines.end());
  EXPECT_EQ(tail[0], " problem opening lake_rules.csv");
  EXPECT_EQ(tail[1], " lake_rules.csv must be in the resrl_cws_data dir");
  EXPECT_EQ(tail[4], " ill files will be written to the level directory");
  EXPECT_EQ(tail[5].substr(0, 5), " ios=");
  // The error number itself is left open; its layout is fixed at 5 characters of " ios=" and a
  // number 12 columns wide.
  EXPECT_EQ(tail[5].size(), 17u);
  EXPECT_EQ(tail[6], "");
}

TEST(Dialogue, BadAnswersAndTheEndOfInputExitWithStatusTwo) {
  struct Case {
    const char* input;
    const char* says;
  };
  const Case cases[] = {
      {"n\n\nnineteen\n", "console input, line 3: 'nineteen' is not a whole number"},
      {"n\n\n1990\n1990\nfirst\n", "'first' is not a whole number"},
      {"n\n", "end of input at the pause"},
      {"n\n\n1990\n", "end of input while an answer was awaited"},
      {"", "end of input while an answer was awaited"},
  };
  for (const Case& c : cases) {
    Project p;
    p.write("lake_rules.csv", kOneLake);
    RunResult r = p.run(c.input);
    EXPECT_EQ(r.status, 2) << c.input;
    EXPECT_NE(r.specified_err.find(c.says), std::string::npos) << r.specified_err;
    // The report must be a single line, with no second message after it.
    EXPECT_EQ(lines_of(r.specified_err).size(), 1u) << r.specified_err;
  }
}

// A missing output folder, said right after the table answer, stops a run
// that asks its questions at the first year, before its first yearly file:
// the yearly file of the other kind (the user's, from an earlier run) is
// left as it was.
TEST(Dialogue, AMissingOutputFolderStopsBeforeAnyYearlyFileIsTouched) {
  struct Case {
    const char* what;
    int choice;
    const char* missing;  // the folder taken away, below the project
    const char* kept;     // the yearly file of the other kind already there
  };
  const Case cases[] = {
      {"no level folder", 1, "level", "resrl/20010101_rel.tb0"},
      {"no resrl_mrbhm folder", 2, "resrl_mrbhm", "level_mrbhm/20010101_ill.pt2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    p.write("lake_rules.csv", kOneLake);
    p.write("lake_rules_mrbhm.csv", kOneLake);
    for (const char* dir : {"resrl_mrbhm", "level_mrbhm"}) fs::create_directories(p.root() / dir);
    fs::remove_all(p.root() / c.missing);
    const std::string earlier = "the user's own yearly file\r\n";
    p.write(p.root() / c.kept, earlier);
    p.write("05DD004_Daily_Flow_ts.csv", crlf({"h", "05DD004,1,2001/01/01,5.5,"}));
    const auto before = tree_contents(p.root().parent_path());
    RunResult r = p.run(answers(2001, 2001, c.choice));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.specified_err, "in write_r2c @ 83\r\n");
    const std::string folder = shown_path(p.root() / c.missing);
    const std::string problem = "the output folder " + folder +
                                " does not exist: create it (mkdir " + folder +
                                "), or run zarvo in the project's resrl/WSC_data folder";
    ASSERT_FALSE(r.warnings.empty());
    EXPECT_EQ(r.warnings[0], problem + "; the run will stop at the first yearly file");
    EXPECT_EQ(r.notes, std::vector<std::string>{problem});
    // The records of the open that cannot be, and no yearly file opened.
    const std::string folder_text = c.choice == 1 ? "..\\..\\level\\" : "..\\..\\resrl_mrbhm\\";
    EXPECT_NE(r.out.find(" Error opening " + folder_text + "20010101_"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find(" Opened unit=         900"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\r\n\r\n")) << r.out;
    // Everything as it was but the run log.
    auto after = tree_contents(p.root().parent_path());
    const std::string log = after[(p.wsc() / "Zarvo_info.txt").string()];
    EXPECT_NE(log.find("year_now=        2001"), std::string::npos);
    EXPECT_EQ(log.find("Closed unit"), std::string::npos);
    after.erase((p.wsc() / "Zarvo_info.txt").string());
    EXPECT_EQ(after, before);
  }
}

// A folder taken away while the station files are read (here at the pause
// after them) stops the run before the first yearly file too.
TEST(Dialogue, AnOutputFolderTakenAwayDuringTheRunStopsBeforeTheFirstYearlyFile) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  const std::string earlier = "the user's own release file\r\n";
  p.write(p.root() / "resrl" / "20010101_rel.tb0", earlier);
  RunOptions o;
  o.keep_input_open = true;
  o.signal_when = " is this ok?\r\nHit enter to continue\n";
  o.when_shown = [&](int) { fs::remove_all(p.root() / "level"); };
  o.input_when_shown = "\n";
  o.close_input_when_shown = true;
  RunResult r = p.run("n\n\n2001\n2001\n1\n", o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.specified_err, "in write_r2c @ 83\r\n");
  const std::string folder = shown_path(p.root() / "level");
  EXPECT_EQ(r.notes, std::vector<std::string>{"the output folder " + folder +
                                              " does not exist: create it (mkdir " + folder +
                                              "), or run zarvo in the project's "
                                              "resrl/WSC_data folder"});
  // It was there when the table was chosen.
  for (const std::string& w : r.warnings) EXPECT_EQ(w.find("output folder"), std::string::npos);
  EXPECT_EQ(r.out.find(" Opened unit=         900"), std::string::npos);
  EXPECT_EQ(p.read(p.root() / "resrl" / "20010101_rel.tb0"), earlier);
}

// A reversed year range goes the whole way of the run, with every record
// of a run of no year, and ends as a failure: no yearly file was written.
TEST(Dialogue, AReversedYearRangeEndsWithStatusOneAfterTheClosingBanner) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  RunResult r = p.run(answers(2001, 2000));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.specified_err, "");  // no stop message of its own: the note says it
  EXPECT_EQ(r.warnings, std::vector<std::string>{
                            "the first year, 2001, is after the last year, 2000: no yearly file "
                            "will be written; give the earlier year first"});
  EXPECT_EQ(r.notes, std::vector<std::string>{
                         "the first year, 2001, is after the last year, 2000: no yearly file "
                         "was written; run again with the earlier year first"});
  // The records of the run: the station pass and its pause, then the
  // closing banner at once.
  EXPECT_TRUE(has_lines(r.out, {"Hit enter to continue\n ng =           1", " is this ok?",
                                " " + std::string(56, '*')}));
  EXPECT_TRUE(
      has_lines(r.out, {banner_row("*  Write yyymmdd_ill.pt2 files                         *")}));
  EXPECT_TRUE(r.out.ends_with(" " + std::string(56, '*') + "\r\n\r\n"));
  EXPECT_EQ(r.out.find("year_now"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(p.root() / "level"));
  EXPECT_NE(p.read("Zarvo_info.txt").find(" Lake rules:\r\n"), std::string::npos);
}

TEST(Dialogue, ASecondRunReplacesTheRunLog) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  // The old log is much longer than the new one, so writing over it without cutting it off would
  // leave a tail of x characters.
  p.write("Zarvo_info.txt", std::string(100000, 'x'));
  ASSERT_EQ(p.run(answers(2001, 2001)).status, 0);
  std::string first = p.read("Zarvo_info.txt");
  EXPECT_EQ(first.find('x'), std::string::npos);
  ASSERT_EQ(p.run(answers(2001, 2001)).status, 0);
  // The same answers must give the same log byte for byte, so nothing that changes from run to
  // run, such as a time, may be written to it.
  EXPECT_EQ(p.read("Zarvo_info.txt"), first);
  // The earlier log, set aside while the new one is written, is gone.
  for (const auto& e : fs::directory_iterator(p.wsc()))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST(Dialogue, ArgumentsBesideTheRun) {
  Project p;
  // The input is empty, and a normal run would end with status 2 on that. Status 0 shows that the
  // argument is handled before any question is asked.
  RunResult help = run_program({ZARVO_BINARY, "--help"}, p.wsc(), "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: zarvo"), std::string::npos);
  RunResult version = run_program({ZARVO_BINARY, "--version"}, p.wsc(), "");
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 tests whether the text starts with "zarvo ", leaving the version number
  // open.
  EXPECT_EQ(version.out.rfind("zarvo ", 0), 0u);
  RunResult bad = run_program({ZARVO_BINARY, "--frobnicate"}, p.wsc(), "");
  // An empty input gives status 2 as well, so it is the message checked next that shows the
  // argument was refused.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("unknown argument '--frobnicate'"), std::string::npos);
}

}  // namespace
}  // namespace zarvo::test
