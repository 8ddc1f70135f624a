// Text from outside (rules tables, station files, the command line) in the
// lines zarvo writes of its own. On standard error it is shown as the error
// reports show it, \xNN for every byte that is not printable ASCII, so that
// it can neither break a line (and forge one of ours) nor steer the
// terminal; in coverage.csv an identifier that a spreadsheet would evaluate
// is written as a text; an option value with a control character, which
// would become lines of the yearly files' headers, is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// Success when every line of `err` ends in `line_end` and holds printable
// ASCII only.
testing::AssertionResult printable_lines(const std::string& err, const std::string& line_end) {
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find(line_end, start);
    if (end == std::string::npos) return testing::AssertionFailure() << "unended line in " << err;
    for (std::size_t k = start; k < end; ++k) {
      unsigned char c = static_cast<unsigned char>(err[k]);
      if (c < 0x20 || c > 0x7e)
        return testing::AssertionFailure() << "byte " << int(c) << " at " << k << " in " << err;
    }
    start = end + line_end.size();
  }
  return testing::AssertionSuccess();
}

TEST(OutsideText, IsShownOnStandardErrorAsTheErrorReportsShowIt) {
  const std::string ok_row = "-97.1,49.8,1,05AB001,0,0,0,0,0,254,250,5";
  struct Case {
    const char* what;
    std::string rules_row;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> err;  // the lines of standard error, without their CR LF
  };
  const Case cases[] = {
      {"an identifier that colours the terminal",
       "-97.1,49.8,1,\"\x1b[41mX\",0,0,0,0,0,254,250,5",
       {},
       {"--warnings"},
       0,
       {"zarvo: warning: lake 1 (\\x1B[41mX): no station file found in <wsc> for \\x1B[41mX "
        "(an identifier of 6 characters: the names looked for hold it padded with blanks to "
        "seven)",
        "zarvo: warning: no lake has a value in 2001: the release files hold their headers "
        "only, without daily rows"}},
      {"a date that sets the window title and rings",
       ok_row,
       {{"Flow_05AB001.csv", "h\r\n05AB001,1-1-2001 5.5 \x1b]0;owned\x07\r\n"}},
       {"--warnings"},
       0,
       {"zarvo: warning: lake 1 (05AB001): its station files gave no value in 2001: "
        "<wsc>/05AB001_Daily_Flow_ts.csv not found; <wsc>/Flow_05AB001.csv: 1 line of 05AB001, "
        "none in 2001: 1 has a date that does not read as YYYY-MM-DD or YYYY/MM/DD (line 2: "
        "'1-1-2001 5.5 "
        "\\x1B]0;owned\\x07' reads as year 1, month 1, day 2001) and was passed over",
        "zarvo: warning: no lake has a value in 2001: the release files hold their headers "
        "only, without daily rows"}},
      {"an identifier that goes back to the start of the line to forge one",
       "-97.1,49.8,1,\"\rzarvo:\",0,0,0,0,0,254,250,5",
       {},
       {"--warnings"},
       0,
       {"zarvo: warning: lake 1 (\\x0Dzarvo:): no station file found in <wsc> (neither "
        "\\x0Dzarvo:_Daily_Flow_ts.csv nor Flow_\\x0Dzarvo:.csv)",
        "zarvo: warning: no lake has a value in 2001: the release files hold their headers "
        "only, without daily rows"}},
      {"an unknown option that clears the screen",
       ok_row,
       {},
       {"--x\x1b[2J"},
       2,
       {"zarvo: unknown argument '--x\\x1B[2J'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    p.write("lake_rules.csv", rules_table({c.rules_row}));
    for (const auto& [name, content] : c.files) p.write(name, content);
    std::vector<std::string> argv{ZARVO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(argv, p.wsc(), answers(2001, 2001));
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 2) {
      // A usage error: the line, then the usage line, ended by LF alone.
      EXPECT_TRUE(printable_lines(r.err, "\n"));
      EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err[0]);
      continue;
    }
    EXPECT_TRUE(printable_lines(r.err, "\r\n"));
    // <wsc> stands for the absolute path of the working folder.
    std::vector<std::string> want = c.err;
    const std::string wsc = shown_path(p.wsc());
    const std::string sep = shown_path(p.wsc() / "x").substr(wsc.size(), 1);
    for (std::string& line : want) {
      for (std::size_t at; (at = line.find("<wsc>/")) != std::string::npos;)
        line.replace(at, 6, wsc + sep);
      for (std::size_t at; (at = line.find("<wsc>")) != std::string::npos;)
        line.replace(at, 5, wsc);
    }
    EXPECT_EQ(lines_of(r.err), want);
  }
}

// Where the first byte of `text` stands that a terminal would take as a
// control (all but printable ASCII, the line feed and a carriage return
// before one), or npos.
std::size_t raw_control(const std::string& text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c >= 0x20 && c < 0x7f) continue;
    if (c == '\n' || (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) continue;
    return k;
  }
  return std::string::npos;
}

// On a terminal, no byte of an input reaches it raw, on standard output as
// on standard error: the echo of the rules table (its header, identifiers),
// the station files' names composed of them, the records a quiet run shows
// after a stop; a typed coordinate system with a control character is
// refused, as the option is. Piped, the console keeps the specified bytes,
// and the run log always does.
TEST(OutsideText, NoControlByteOfAnInputReachesATerminalRaw) {
  if (program_under_test() != ZARVO_BINARY) GTEST_SKIP() << "a terminal of this system only";
  const std::string title = "\x1b]0;P\x07";  // sets the window title
  const std::string clear = "\x1b[2J";       // clears the screen
  struct Case {
    const char* what;
    std::string table;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string shown;  // what the terminal shows of it
    std::string raw;    // the bytes piped output holds instead ("": none)
  };
  const Case cases[] = {
      {"identifiers that set the title and clear the screen",
       rules_table({"-97.1,49.8,1,\"" + title + "\",0,0,0,0,0,254,250,5",
                    "-97.2,49.9,2,\"" + clear + "\",0,0,0,0,0,254,250,5"}),
       {},
       answers(2001, 2001),
       0,
       "1 \\x1B]0;P\\x07   0.0000000E+00",
       "1 " + title + "   0.0000000E+00"},
      {"a header that goes back to the start of the line, and an 8-bit control",
       crlf({"\"h\x1b[31m\rzarvo:\x9b\",y", "-97.1,49.8,1,05AB001,0,0,0,0,0,254,250,5"}),
       {},
       answers(2001, 2001),
       0,
       " h\\x1B[31m\\x0Dzarvo:\\x9B",
       " h\x1b[31m\rzarvo:\x9b"},
      {"a quiet run shows the records of its stop",
       rules_table({"-97.1,49.8,1,\"" + clear + "\",0,0,0,0,0,254,250,5", "x,y"}),
       {"-q"},
       answers(2001, 2001),
       1,
       "49.80000     \\x1B[2J     0.0000000E+00",
       "49.80000     " + clear + "     0.0000000E+00"},
      {"a typed coordinate system with an escape",
       rules_table({"500000,5500000,1,05AB001,0,0,0,0,0,254,250,5"}),
       {},
       "n\n\n2001\n2001\n1\nUTM" + clear + "\n\n",
       2,
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    p.write("lake_rules.csv", c.table);
    std::vector<std::string> argv{ZARVO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunOptions terminal;
    terminal.stdout_terminal = terminal.stderr_terminal = true;
    RunResult r = run_program(argv, p.wsc(), c.input, terminal);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(raw_control(r.out), std::string::npos) << r.out;
    EXPECT_EQ(raw_control(r.err), std::string::npos) << r.err;
    if (!c.shown.empty()) {
      EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    }
    if (c.raw.empty()) {
      // Refused: no yearly file holds it.
      EXPECT_NE(r.err.find("holds a control character"), std::string::npos) << r.err;
      EXPECT_FALSE(p.exists(p.root() / "resrl" / "20010101_rel.tb0"));
      continue;
    }
    RunResult piped = run_program(argv, p.wsc(), c.input);
    EXPECT_EQ(piped.status, c.status) << piped.err;
    EXPECT_NE(piped.out.find(c.raw), std::string::npos) << piped.out;
    EXPECT_EQ(piped.out.find(c.shown), std::string::npos);
  }
  // The run log keeps the bytes, whatever the console is.
  Project p;
  p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,\"" + clear + "\",0,0,0,0,0,254,250,5"}));
  RunOptions terminal;
  terminal.stdout_terminal = true;
  ASSERT_EQ(run_program({ZARVO_BINARY}, p.wsc(), answers(2001, 2001), terminal).status, 0);
  EXPECT_NE(p.read("Zarvo_info.txt").find("     " + clear + "         0.000E+00"),
            std::string::npos);
}

TEST(OutsideText, IdentifiersASpreadsheetWouldEvaluateAreTextsInTheCoverageCsv) {
  Project p;
  p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,=2+5*3,0,0,0,0,0,254,250,5",
                                         "-97.1,49.8,2,@SUM(1),0,0,0,0,0,254,250,5",
                                         "-97.1,49.8,3,-1+2,0,0,0,0,0,254,250,5",
                                         "-97.1,49.8,4,'+1,\"2',0,0,0,0,0,254,250,5",
                                         "-97.1,49.8,5,05AB001,0,0,0,0,0,254,250,5"}));
  RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string figures = ",2001,365,0,365,365,2001-01-01,0,0,0,0,0,0";
  EXPECT_EQ(p.read("rep/coverage.csv"),
            crlf({"lake,station,year,days,with_value,missing,longest_gap_days,longest_gap_start,"
                  "A,B,D,E,R,too_large",
                  "1,\"'=2+5*3\"" + figures, "2,\"'@SUM(1)\"" + figures, "3,\"'-1+2\"" + figures,
                  "4,\"'+1,\"\"2\"" + figures, "5,05AB001" + figures}));
}

}  // namespace
}  // namespace zarvo::test
