// Scripted runs: options that answer the dialogue's questions, a folder to
// run in and a quiet console, against the dialogue run with the same answers.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

const char* const kTables[] = {"lake_rules.csv", "lake_rules_mrbhm.csv", "lake_rules_natural.csv"};
const char* const kOutputFolders[] = {"resrl",       "level",         "resrl_mrbhm",
                                      "level_mrbhm", "resrl_natural", "level_natural"};

// Every file of a project tree, the creation-date lines masked.
std::map<std::string, std::string> tree(const fs::path& root) {
  static const std::regex creation(":CreationDate       [^\r]*\r\n");
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[fs::relative(e.path(), root).generic_string()] =
          std::regex_replace(read_file(e.path()), creation, ":CreationDate       <clock>\r\n");
  return files;
}

// The lines of a text that ends its lines with a bare line feed.
std::vector<std::string> lines_of_lf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

// Standard error of a run started with options: coverage warnings only (the
// projects have days without data), then `last` when it is given.
testing::AssertionResult warnings_then(const std::string& err, const std::string& last = "") {
  std::vector<std::string> lines = lines_of(err);
  if (!last.empty()) {
    if (lines.empty() || lines.back() != last)
      return testing::AssertionFailure() << "does not end with " << last << ":\n" << err;
    lines.pop_back();
  }
  for (const std::string& l : lines)
    if (l.rfind("zarvo: warning: ", 0) != 0) return testing::AssertionFailure() << l;
  return testing::AssertionSuccess();
}

// A project whose files are copied from `source` (a WSC_data folder), with
// its rules table under all three names and every output folder.
struct TwinProject {
  Project p;
  explicit TwinProject(const fs::path& source) {
    for (const auto& e : fs::directory_iterator(source))
      fs::copy_file(e.path(), p.wsc() / e.path().filename());
    const std::string rules = p.read("lake_rules.csv");
    for (const char* t : kTables) p.write(t, rules);
    for (const char* f : kOutputFolders) fs::create_directories(p.root() / f);
  }
};

// The example project, and one of real survey files over ten years.
struct Case {
  std::string name;
  fs::path wsc;
  int first, last;
};

std::vector<Case> projects(const fs::path& scratch) {
  fs::path real = scratch / "real";
  fs::create_directories(real);
  const fs::path data = fs::path(ZARVO_TEST_DATA) / "wsc";
  fs::copy_file(data / "ecde/04JD005_Daily_Flow_ts.csv", real / "04JD005_Daily_Flow_ts.csv");
  fs::copy_file(data / "derived_from_tinyhydat/05AA008_Daily_Flow_ts.csv",
                real / "05AA008_Daily_Flow_ts.csv");
  write_file(real / "lake_rules.csv",
             rules_table({"-89.5,51.25,1,04JD005,0,0,0,0,0,330.5,327.25,8.0",
                          "-114.25,50.75,2,05AA008,1.5,0.5,0.25,0,2.0,12.0,10.0,20.0"}));
  return {{"example", fs::path(ZARVO_SOURCE_DIR) / "example/proj/resrl/WSC_data", 2004, 2005},
          {"real survey files", real, 1995, 2004}};
}

TEST(ScriptedRun, AFolderGivenWithDotsOrThroughALinkIsShownAsTheFolderItself) {
  // A stop whose warning and note name folders by their absolute paths: the
  // level folder is missing. Given with -C from elsewhere, relative with
  // "." and "..", or through a link to it, the folder reads in every path
  // shown as in a run started in it.
  Project p(false);
  fs::create_directories(p.root() / "resrl");
  p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,01AB001,0,0,0,0,0,254,250,5"}));
  const fs::path elsewhere = p.top() / "elsewhere";
  fs::create_directories(elsewhere);
  const std::vector<std::string> options = {"--recorded", "--first-year", "2001", "--last-year",
                                            "2001",       "--table",      "1"};
  auto run_with = [&](std::vector<std::string> argv, const fs::path& cwd) {
    argv.insert(argv.begin(), ZARVO_BINARY);
    argv.insert(argv.end(), options.begin(), options.end());
    return run_program(argv, cwd, "");
  };
  const RunResult want = run_with({}, p.wsc());
  ASSERT_EQ(want.status, 1) << want.err;
  ASSERT_NE(want.err.find("level does not exist"), std::string::npos) << want.err;
  std::vector<std::vector<std::string>> given = {{"-C", "../proj/resrl/./../resrl/WSC_data/"},
                                                 {"-C", p.wsc().string()}};
  if (program_under_test() == ZARVO_BINARY) {  // Windows shows a link as it is
    fs::create_directory_symlink(p.wsc(), p.top() / "link");
    given.push_back({"-C", "../link"});
  }
  for (const std::vector<std::string>& args : given) {
    SCOPED_TRACE(args[1]);
    const RunResult got = run_with(args, elsewhere);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
    EXPECT_FALSE(p.exists("Zarvo_info.txt"));  // stopped before anything was written
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
}

TEST(ScriptedRun, WritesWhatTheDialogueRunWithTheSameAnswersWrites) {
  Project scratch;
  for (const Case& c : projects(scratch.top() / "sources")) {
    for (int table = 1; table <= 3; ++table) {
      for (bool natural : {false, true}) {
        SCOPED_TRACE(c.name + ", table " + std::to_string(table) + (natural ? ", natural" : ""));
        const std::string first = std::to_string(c.first), last = std::to_string(c.last);
        TwinProject dialogue(c.wsc), scripted(c.wsc);
        const std::string piped = (natural ? "y\n" : "n\n\n") + first + "\n" + last + "\n" +
                                  std::to_string(table) + "\n\n";
        RunResult want = dialogue.p.run(piped);
        ASSERT_EQ(want.status, 0) << want.err;
        // From another folder, with nothing on standard input.
        RunResult got = run_program(
            {ZARVO_BINARY, "-C", scripted.p.wsc().string(), natural ? "--natural" : "--recorded",
             "--first-year", first, "--last-year", last, "--table", std::to_string(table)},
            scripted.p.top(), "");
        ASSERT_EQ(got.status, 0) << got.err;
        EXPECT_TRUE(warnings_then(got.err));
        EXPECT_TRUE(tree(scripted.p.root()) == tree(dialogue.p.root()));
        // The console reads like the dialogue, each answer after its question.
        EXPECT_TRUE(has_lines(got.out, {" What year would you like to start with yyyy?", "", first,
                                        "", " enter the last year:", last}));
      }
    }
  }
}

TEST(ScriptedRun, AnswersTheCoordinateQuestionAndReadsNothingFromTheConsole) {
  const std::string rules = rules_table({"512345.5,5512345.5,1,01AB001,0,0,0,0,0,254,250,5"});
  Project dialogue, scripted;
  for (const Project* p : {&dialogue, &scripted}) {
    p->write("lake_rules.csv", rules);
    p->write("01AB001_Daily_Flow_ts.csv", crlf({"h", "01AB001,1,2001/01/02,7.25,B"}));
    fs::create_directories(p->root() / "resrl");
  }
  ASSERT_EQ(dialogue.run("n\n\n2001\n2001\n1\nUTM\n\n").status, 0);
  // Standard input stays open: a read would wait until the time limit.
  RunOptions o;
  o.keep_input_open = true;
  RunResult got = run_program({ZARVO_BINARY, "--recorded", "--first-year", "2001", "--last-year",
                               "2001", "--table", "1", "--coord-system", "UTM"},
                              scripted.wsc(), "", o);
  EXPECT_FALSE(got.timed_out);
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(tree(scripted.root()) == tree(dialogue.root()));
  EXPECT_TRUE(has_lines(got.out, {" So what is it?  UTM/PS/CART/LC", "UTM"}));
  // The pauses are shown, not waited for.
  EXPECT_NE(got.out.find("Hit enter to continue\n"), std::string::npos);
}

TEST(ScriptedRun, QuestionsWithoutAnOptionAreAskedOnTheConsole) {
  Project p;
  p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,01AB001,0,0,0,0,0,254,250,5"}));
  // The table comes from an option; the pauses wait, as in the dialogue.
  RunResult r = run_program({ZARVO_BINARY, "--table", "1"}, p.wsc(), "n\n\n2001\n2001\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(p.exists(p.root() / "level" / "20010101_ill.pt2"));
  RunResult short_input = run_program({ZARVO_BINARY, "--table", "1"}, p.wsc(), "n\n\n2001\n2001\n");
  EXPECT_EQ(short_input.status, 2);
}

TEST(ScriptedRun, QuietShowsNothingButTheRecordsOfAStop) {
  Project p;
  p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,01AB001,0,0,0,0,0,254,250,5"}));
  const std::vector<std::string> args{ZARVO_BINARY,   "-q",      "--recorded",
                                      "--first-year", "2001",    "--last-year",
                                      "2001",         "--table", "1"};
  RunResult ok = run_program(args, p.wsc(), "");
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "");
  // The lake has no station file: a run started with options says so.
  EXPECT_TRUE(warnings_then(ok.err));
  EXPECT_NE(ok.err.find("zarvo: warning: "), std::string::npos);
  const std::string log = p.read("Zarvo_info.txt");
  EXPECT_NE(log.find(" year_now=        2001\r\n"), std::string::npos);

  // A stop the checks before the run cannot foresee: a folder where the
  // level file goes.
  fs::remove(p.root() / "level" / "20010101_ill.pt2");
  fs::create_directories(p.root() / "level" / "20010101_ill.pt2");
  RunResult stopped = run_program(args, p.wsc(), "");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.specified_err, "in write_r2c @ 83\r\n");
  const std::string ios = lines_of(stopped.out).size() > 2 ? lines_of(stopped.out)[2] : "";
  EXPECT_EQ(stopped.out,
            crlf({" Error opening ..\\..\\level\\20010101_ill.pt2" + std::string(32, ' '),
                  "  on unit=         999", ios, ""}));
  EXPECT_EQ(ios.rfind(" ios = ", 0), 0u) << ios;
}

TEST(ScriptedRun, BadOptionsAreRefusedBeforeAnythingIsWritten) {
  struct Bad {
    std::vector<std::string> args;
    std::string line;
  };
  const Bad cases[] = {
      {{"--first-year", "19x0"}, "--first-year: '19x0' is not a whole number"},
      {{"--last-year", "1990.5"}, "--last-year: '1990.5' is not a whole number"},
      {{"--first-year", "99999999999"},
       "--first-year: '99999999999' is not a year of four digits (1000 to 9999; the yearly "
       "files are named YYYY0101_rel.tb0)"},
      {{"--first-year", "2001", "--last-year", "2000"},
       "--first-year 2001 is after --last-year 2000"},
      {{"--table", "4"}, "--table: '4' is not 1, 2 or 3"},
      {{"--table=0"}, "--table: '0' is not 1, 2 or 3"},
      {{"--table", "1", "--table", "2"}, "--table: given twice with different values, '1' and '2'"},
      {{"--natural", "--recorded"}, "--recorded: contradicts --natural"},
      {{"--frobnicate"}, "unknown argument '--frobnicate'"},
      {{"2001"}, "unknown argument '2001'"},
      {{"--coord-system"}, "--coord-system: needs a value"},
      {{"-C", "no/such/folder"}, "-C: cannot run in 'no/such/folder': No such file or directory"},
      // Control characters, shown as the error reports show them: a line end
      // in the coordinate system would become lines of the yearly files.
      {{"--coord-system", "UTM\r\n:Zone 12"},
       "--coord-system: 'UTM\\x0D\\x0A:Zone 12' holds a control character"},
      {{"--coord-system=PS\x1b[2J"}, "--coord-system: 'PS\\x1B[2J' holds a control character"},
      {{"--report", "rep\tort"}, "--report: 'rep\\x09ort' holds a control character"},
      {{"-C", "a\nb"}, "-C: 'a\\x0Ab' holds a control character"},
  };
  Project p;
  p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,01AB001,0,0,0,0,0,254,250,5"}));
  for (const Bad& c : cases) {
    std::vector<std::string> argv{ZARVO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(argv, p.wsc(), "n\n\n2001\n2001\n1\n\n");
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_EQ(r.out, "") << c.line;
    std::vector<std::string> err = lines_of_lf(r.err);
    ASSERT_EQ(err.size(), 2u) << r.err;
    EXPECT_EQ(err[0], "zarvo: " + c.line);
    EXPECT_EQ(err[1].rfind("usage: zarvo ", 0), 0u) << err[1];
    EXPECT_FALSE(p.exists("Zarvo_info.txt")) << c.line;
  }
  // The same answer twice is one answer.
  RunResult twice = run_program({ZARVO_BINARY, "--table", "1", "--table=1", "--recorded",
                                 "--recorded", "--first-year", "2001", "--last-year", "2001"},
                                p.wsc(), "");
  EXPECT_EQ(twice.status, 0) << twice.err;
}

}  // namespace
}  // namespace zarvo::test
