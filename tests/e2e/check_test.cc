// zarvo --check: every input read and every warning said, as the run with
// the same options would, and nothing written anywhere; the exit status is
// the run's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

bool linux_build() { return program_under_test() == ZARVO_BINARY; }

constexpr uid_t kNobody = 65534;

const std::vector<std::string> kOptions{"--recorded", "--first-year", "2001", "--last-year",
                                        "2002",       "--table",      "1"};

// Everything under `top`, hidden files too: each path with its kind and
// permission bits, its bytes (a link: its target), and for the Linux build
// its owner and modification time (a folder's changes when a file is made
// in it and removed again).
std::map<std::string, std::string> everything(const fs::path& top) {
  std::map<std::string, std::string> found;
  auto add = [&](const fs::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      found[path.string()] = "(cannot be looked at)";
      return;
    }
    std::string what = std::to_string(st.st_mode);
    if (linux_build())
      what += " " + std::to_string(st.st_uid) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
              std::to_string(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode))
      what += " -> " + fs::read_symlink(path).string();
    else if (S_ISREG(st.st_mode))
      what += ": " + read_file(path);
    found[path.string()] = what;
  };
  add(top);
  for (const auto& e : fs::recursive_directory_iterator(top)) add(e.path());
  return found;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A daily-flow export with a flow on every day of the years.
std::string full_export(const std::string& station, const std::vector<int>& years = {2001, 2002}) {
  std::vector<std::string> lines{"h"};
  const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int year : years)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= days[m - 1]; ++d) {
        char date[16];
        std::snprintf(date, sizeof date, "%d/%02d/%02d", year, m, d);
        lines.push_back(station + ",1," + date + ",5.5,");
      }
  return crlf(lines);
}

const char* const kRow1 = "-97.1,49.8,1,01AB001,0,0,0,0,0,254,250,5";
const char* const kRow2 = "-97.2,49.9,2,01AB002,0,0,0,0,0,254,250,5";

// A project of two lakes: the first with a flow on every day, the second
// on every day of 2001 only.
void two_lakes(const Project& p) {
  p.write("lake_rules.csv", rules_table({kRow1, kRow2}));
  p.write("01AB001_Daily_Flow_ts.csv", full_export("01AB001"));
  p.write("01AB002_Daily_Flow_ts.csv", full_export("01AB002", {2001}));
}

// Gives the whole tree to the ordinary user the unprivileged runs become.
void give_to_nobody(const fs::path& top) {
  ASSERT_EQ(::chown(top.c_str(), kNobody, kNobody), 0);
  for (const auto& e : fs::recursive_directory_iterator(top))
    ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
}

struct Case {
  const char* what;
  std::function<void(const Project&)> make;
  int status;                             // the run's, and so the check's
  std::vector<std::string> more_options;  // after the usual ones
  bool unprivileged = false;              // as an ordinary user (the Linux build only)
  bool linux_only = false;
};

TEST(Check, WritesNothingAndEndsAsTheRunWithTheSameOptions) {
  const Case cases[] = {
      {"a project whose every lake has every day, with an earlier run's files, a leftover of "
       "a killed run and its lock file",
       [](const Project& p) {
         p.write("lake_rules.csv", rules_table({kRow1}));
         p.write("01AB001_Daily_Flow_ts.csv", full_export("01AB001"));
         ASSERT_EQ(run_program(with({ZARVO_BINARY}, kOptions), p.wsc(), "").status, 0);
         // A run removes both; a check leaves them.
         p.write(p.root() / "resrl" / ".20010101_rel.tb0.zarvo-123-0123456789abcdef.tmp", "x");
         p.write(".zarvo.lock", "");
       },
       0,
       {},
       false,
       false},
      {"a project with warnings: a lake without 2002, a lake without a station file, a report "
       "asked for in a folder that is not there",
       [](const Project& p) {
         two_lakes(p);
         p.write("lake_rules.csv",
                 rules_table({kRow1, kRow2, "-97.3,49.7,3,01AB003,0,0,0,0,0,254,250,5"}));
       },
       0,
       {"--report", "new/rep"},
       false,
       false},
      {"the initial levels recorded, with no level row",
       two_lakes,
       0,
       {"--initial-levels", "recorded"},
       false,
       false},
      {"a report folder that holds an earlier report",
       [](const Project& p) {
         two_lakes(p);
         ASSERT_EQ(
             run_program(with({ZARVO_BINARY, "--report", "rep"}, kOptions), p.wsc(), "").status, 0);
       },
       0,
       {"--report", "rep"},
       false,
       false},
      {"a missing output folder: a stop before anything is read",
       [](const Project& p) {
         two_lakes(p);
         fs::remove_all(p.root() / "level");
       },
       1,
       {},
       false,
       false},
      {"a folder in the place of the second year's level file: a stop in the year loop",
       [](const Project& p) {
         two_lakes(p);
         fs::create_directories(p.root() / "level" / "20020101_ill.pt2");
       },
       1,
       {},
       false,
       false},
      {"a rules table without a lake",
       [](const Project& p) { p.write("lake_rules.csv", rules_table({})); },
       1,
       {},
       false,
       false},
      {"a report folder holding a file of the user's",
       [](const Project& p) {
         two_lakes(p);
         p.write("rep/notes.txt", "mine\n");
       },
       2,
       {"--report", "rep"},
       false,
       false},
      {"a file in the place of the report folder's lakes/ folder",
       [](const Project& p) {
         two_lakes(p);
         ASSERT_EQ(
             run_program(with({ZARVO_BINARY, "--report", "rep"}, kOptions), p.wsc(), "").status, 0);
         fs::remove_all(p.wsc() / "rep" / "lakes");
         p.write("rep/lakes", "");
       },
       2,
       {"--report", "rep"},
       false,
       false},
      {"a station file whose read fails",
       [](const Project& p) {
         two_lakes(p);
         fs::remove(p.wsc() / "01AB002_Daily_Flow_ts.csv");
         fs::create_symlink("/proc/self/mem", p.wsc() / "01AB002_Daily_Flow_ts.csv");
       },
       2,
       {},
       false,
       true},
      {"a working folder the user cannot write in: no run log, with its warning",
       [](const Project& p) {
         two_lakes(p);
         p.write("Zarvo_info.txt", "an earlier log\r\n");
         give_to_nobody(p.top());
         ASSERT_EQ(::chmod(p.wsc().c_str(), 0555), 0);
         ASSERT_EQ(::chmod((p.wsc() / "Zarvo_info.txt").c_str(), 0444), 0);
       },
       0,
       {},
       true,
       true},
      {"a report folder that cannot be created",
       [](const Project& p) {
         two_lakes(p);
         give_to_nobody(p.top());
         ASSERT_EQ(::chmod(p.wsc().c_str(), 0555), 0);
       },
       2,
       {"--report", "rep"},
       true,
       true},
      {"an earlier yearly file of another user's in a folder with the sticky bit, which "
       "cannot be replaced",
       [](const Project& p) {
         two_lakes(p);
         p.write(p.root() / "resrl" / "20020101_rel.tb0", "another user's\r\n");
         give_to_nobody(p.top());
         ASSERT_EQ(::chown((p.root() / "resrl").c_str(), 0, 0), 0);
         ASSERT_EQ(::chown((p.root() / "resrl" / "20020101_rel.tb0").c_str(), 0, 0), 0);
         ASSERT_EQ(::chmod((p.root() / "resrl").c_str(), 01777), 0);
       },
       2,
       {},
       true,
       true},
      // Replaced on POSIX, where a rename asks nothing of the file. Windows
      // refuses to replace a read-only file, and the check of the Windows
      // build says so; Wine replaces it all the same, so the Linux build
      // only.
      {"an earlier yearly file that is read-only",
       [](const Project& p) {
         two_lakes(p);
         p.write(p.root() / "level" / "20010101_ill.pt2", "kept?\r\n");
         ASSERT_EQ(::chmod((p.root() / "level" / "20010101_ill.pt2").c_str(), 0444), 0);
       },
       0,
       {},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.linux_only || c.unprivileged) && !linux_build()) continue;
    Project p;
    c.make(p);
    if (testing::Test::HasFatalFailure()) return;
    RunOptions o;
    o.unprivileged = c.unprivileged;
    const std::vector<std::string> args = with(with({ZARVO_BINARY}, kOptions), c.more_options);
    const auto before = everything(p.top());
    RunResult check = run_program(with(args, {"--check"}), p.wsc(), "", o);
    if (c.unprivileged && (check.status == 127 || check.status == 125))
      GTEST_SKIP() << "the program cannot be run as an ordinary user here";
    EXPECT_EQ(everything(p.top()), before);
    // The run itself, quiet: the same standard error, and the records of a
    // stop.
    RunResult run = run_program(with(args, {"-q"}), p.wsc(), "", o);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(check.status, run.status) << check.err;
    EXPECT_EQ(check.err, run.err);
    EXPECT_EQ(check.warnings, run.warnings);
    if (run.status == 0) {
      ASSERT_EQ(lines_of(check.out).size(), 1u) << check.out;
      EXPECT_EQ(check.out.rfind(" Every lake ", 0), 0u) << check.out;
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_EQ(check.out, run.out);
    }
  }
}

TEST(Check, ShowsTheYearsToPickAndTheRunsWarnings) {
  Project p;
  two_lakes(p);
  RunResult check = run_program(with({ZARVO_BINARY, "--check"}, kOptions), p.wsc(), "");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out,
            crlf({" Every lake has at least 95% of its days with a value in 2001 (1 year), the "
                  "longest such period."}));
  EXPECT_EQ(check.specified_err, "");
  EXPECT_EQ(check.notes, std::vector<std::string>{});
  // The real run says the same warnings, and gives its years to pick with
  // its report.
  RunResult run = run_program(with({ZARVO_BINARY, "--report", "rep"}, kOptions), p.wsc(), "");
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(lines_of(run.out).empty());
  EXPECT_EQ(lines_of(run.out).back() + "\r\n", check.out);
  ASSERT_FALSE(check.warnings.empty());
  RunResult plain = run_program(with({ZARVO_BINARY}, kOptions), p.wsc(), "");
  EXPECT_EQ(plain.warnings, check.warnings);
}

TEST(Check, IsRefusedWithoutTheAnswersOfAScriptedRun) {
  Project p;
  two_lakes(p);
  const auto before = everything(p.top());
  // Answers on standard input are not taken: a check asks nothing.
  RunResult r = run_program({ZARVO_BINARY, "--check", "--table", "1", "--first-year", "2001"},
                            p.wsc(), answers(2001, 2002));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("zarvo: --check: needs --natural or --recorded, --first-year, "
                        "--last-year and --table (a check answers the run's questions from the "
                        "options)\nusage: zarvo ",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(everything(p.top()), before);
}

TEST(Check, BesideARunInTheSameFolderIsRefusedAndTouchesNothing) {
  Project p;
  two_lakes(p);
  RunResult check;
  std::map<std::string, std::string> before, after;
  int run_pid = 0;
  RunOptions o;
  o.keep_input_open = true;
  o.close_input_when_shown = true;
  o.signal_when = "Hit enter to continue";
  o.when_shown = [&](int pid) {
    run_pid = pid;
    before = everything(p.top());
    check = run_program(with({ZARVO_BINARY, "--check"}, kOptions), p.wsc(), "");
    after = everything(p.top());
  };
  // The run waits at its first pause while the check starts.
  RunResult run = p.run("n\n\n2001\n2002\n1\n", o);
  EXPECT_EQ(run.status, 2);  // its input ended at the pause
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(check.out, "");
  const std::string refusal = " is working in this folder; this check did not start\r\n";
  if (linux_build()) {
    EXPECT_EQ(check.specified_err, "zarvo: " + fs::canonical(p.wsc()).string() +
                                       ": another run (process " + std::to_string(run_pid) + ")" +
                                       refusal);
  } else {
    EXPECT_NE(check.specified_err.find(refusal), std::string::npos) << check.err;
  }
  // The run's own log is written behind it meanwhile; the rest stays.
  before.erase((p.wsc() / "Zarvo_info.txt").string());
  after.erase((p.wsc() / "Zarvo_info.txt").string());
  EXPECT_EQ(before, after);
  EXPECT_TRUE(before.count((p.wsc() / ".zarvo.lock").string()));
}

TEST(Check, ALockFileThatIsALinkRefusesTheCheckAsTheRun) {
  if (!linux_build()) GTEST_SKIP() << "symbolic links: the Linux build";
  Project p;
  two_lakes(p);
  fs::create_symlink(p.top() / "made", p.wsc() / ".zarvo.lock");
  const auto before = everything(p.top());
  RunResult check = run_program(with({ZARVO_BINARY, "--check"}, kOptions), p.wsc(), "");
  EXPECT_EQ(everything(p.top()), before);
  RunResult run = run_program(with({ZARVO_BINARY}, kOptions), p.wsc(), "");
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(run.status, 2);
  const std::string said = "zarvo: " + (fs::canonical(p.wsc()) / ".zarvo.lock").string() +
                           ": cannot lock the folder with it: it is a symbolic link; this ";
  EXPECT_EQ(check.specified_err, said + "check did not start\r\n");
  EXPECT_EQ(run.specified_err, said + "run did not start\r\n");
}

}  // namespace
}  // namespace zarvo::test
