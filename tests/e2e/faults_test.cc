// Faults, end to end with the real binary: the console input ending at each
// prompt, output folders that are missing or taken by a folder, a write that
// fails in the middle of a file (a full disk, a file-size limit),
// interruption and hang-up, odd, unreadable and failing input files, pipes
// and devices in the place of files, too many lakes, a year range too large
// for memory, leftovers of killed runs, two runs at once, closed standard
// streams. Whatever happens, the run ends with a clear status, one line on
// standard error, no temporary file, and no output file replaced by an
// incomplete one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// Rows of n lakes L000001, L000002, ... in lat-long (or, when `utm`, with a
// first lake whose y is a northing).
std::vector<std::string> lake_rows(int n, bool utm = false) {
  std::vector<std::string> rows;
  for (int k = 1; k <= n; ++k) {
    char row[160];
    std::snprintf(row, sizeof row, "%s,%d,L%06d,0,0,0,0,0,254,250,5",
                  (utm && k == 1) ? "512345.5,6012345.25" : "-97.1234,49.8765", k, k);
    rows.emplace_back(row);
  }
  return rows;
}

// Signals, file-size limits and user ids are the Linux build's matters: the
// tests that use them skip when the end-to-end tests run against another
// program (zarvo.exe under Wine, whose interruption scripts/test-windows.sh
// checks in its own way).
bool linux_build() { return program_under_test() == ZARVO_BINARY; }
const char* const kLinuxOnly = "signals, file-size limits and user ids: the Linux build only";

const std::string kOneLake = rules_table({"-97.1234,49.8765,1,05AB001,0,0,0,0,0,254,250,5"});
const std::string kExport = "05AB001_Daily_Flow_ts.csv";
const std::string kDataLine = "05AB001,1,2001/01/01,5.5,B";

fs::path resrl(const Project& p) { return p.root() / "resrl"; }
fs::path level(const Project& p) { return p.root() / "level"; }

// Names in the output folders that are temporary files of a run.
std::vector<std::string> temporary_files(const Project& p) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(p.root()))
    if (e.path().filename().string().find(".zarvo-") != std::string::npos)
      found.push_back(e.path().string());
  return found;
}

// The temporary files of a killed run, one in each output folder, named as
// the run names them (no process holds them).
void plant_leftovers(const Project& p) {
  write_file(resrl(p) / ".20010101_rel.tb0.zarvo-000000007fffffff-00000000000000aa.tmp",
             "a killed run's release file");
  write_file(level(p) / ".20010101_ill.pt2.zarvo-000000007fffffff-00000000000000bb.tmp",
             "a killed run's level file");
}

// A file's text without its creation-date line (the clock's minute).
std::string without_creation_date(const std::string& text) {
  std::string out;
  for (const std::string& line : lines_of(text))
    if (line.rfind(":CreationDate", 0) != 0) out += line + "\r\n";
  return out;
}

// The rows of a tb0 file: the lines after ":endHeader".
std::vector<std::string> tb0_rows(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  std::vector<std::string> rows;
  bool in_rows = false;
  for (const std::string& l : lines) {
    if (in_rows) rows.push_back(l);
    if (l.rfind(":endHeader", 0) == 0) in_rows = true;
  }
  return rows;
}

// ---------------------------------------------------------------------------
// The end of standard input at every prompt and pause.

TEST(EndOfInput, AtEveryPromptAndPauseExitsTwoAndTheRunLogKeepsWhatItHad) {
  // A first lake that is not lat-long, so that the coordinate question is
  // asked too; lake 1 has a daily-flow file and a supplementary file.
  const std::string table = rules_table(lake_rows(1, true));
  auto make = [&](Project& p) {
    p.write("lake_rules.csv", table);
    p.write("L000001_Daily_Flow_ts.csv", crlf({"h", "L000001,1,2001/01/05,5.5,B"}));
    p.write("Flow_L000001.csv", crlf({"h", "L000001,2001-01-06,6.5"}));
  };
  Project full;
  make(full);
  RunResult whole = full.run("n\n\n2001\n2001\n1\nUTM\n\n");
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::vector<std::string> full_log = lines_of(full.read("Zarvo_info.txt"));

  // The run log as it stands when the run reaches the line that starts with
  // `until` (the whole of it before that line).
  auto log_until = [&](const std::string& until) {
    std::string s;
    for (const std::string& l : full_log) {
      if (!until.empty() && l.rfind(until, 0) == 0) break;
      s += l + "\r\n";
    }
    return s;
  };
  struct Case {
    const char* input;
    const char* awaited;  // what the report says was awaited
    std::string log;      // the run log afterwards
  };
  const std::string lake_rules_only = log_until(" Opened unit=         101");
  const std::string first_pass = log_until(" Opened unit=         101  filename=Flow_");
  ASSERT_NE(lake_rules_only, "");
  ASSERT_NE(first_pass, lake_rules_only);
  const Case cases[] = {
      {"", "while an answer was awaited", ""},                   // natural flows?
      {"n\n", "at the pause \"Hit enter to continue\"", ""},     // the reminder's pause
      {"n\n\n", "while an answer was awaited", ""},              // first year
      {"n\n\n2001\n", "while an answer was awaited", ""},        // last year
      {"n\n\n2001\n2001\n", "while an answer was awaited", ""},  // rules table
      {"n\n\n2001\n2001\n1\n", "while an answer was awaited", lake_rules_only},  // UTM/PS/...
      {"n\n\n2001\n2001\n1\nUTM\n", "at the pause \"Hit enter to continue\"", first_pass},
      {"y\n2001\n2001\n1\nUTM\n", "at the pause \"Hit enter to continue\"", lake_rules_only},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Project p;
    make(p);
    RunResult r = p.run(c.input);
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(lines_of(r.specified_err).size(), 1u) << r.err;
    EXPECT_EQ(r.specified_err.rfind("zarvo: console input", 0), 0u) << r.err;
    EXPECT_NE(r.specified_err.find(std::string("end of input ") + c.awaited), std::string::npos)
        << r.err;
    EXPECT_EQ(p.read("Zarvo_info.txt"), c.log);
    EXPECT_FALSE(fs::exists(resrl(p) / "20010101_rel.tb0"));
    EXPECT_TRUE(temporary_files(p).empty());
  }
}

TEST(EndOfInput, AnAnswerOfAMegabyteIsCutInItsReportSayingHowLongItWas) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  const std::string huge = "19" + std::string(1 << 20, 'x');
  RunResult r = p.run("n\n\n" + huge + "\n2001\n1\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.specified_err, "zarvo: console input, line 3: '19" + std::string(78, 'x') + "...' (" +
                                 std::to_string(huge.size()) + " bytes) is not a whole number\r\n");
}

// ---------------------------------------------------------------------------
// Output folders.

TEST(OutputFolders, MissingOrTakenByAFolderGiveTheOpenRecordsAndTheStop) {
  struct Case {
    const char* what;
    int choice;
    int year;
    const char* missing;  // output folder removed, relative to proj
    const char* folder;   // a folder made in the place of an output file
    std::string name;     // FLN entry shown in the records
    int unit;
    int ios;
    bool tb0_written;  // the year's tb0 is complete on disk afterwards
  };
  const Case cases[] = {
      {"tb0 folder missing", 2, 2001, "resrl_mrbhm", nullptr,
       "..\\..\\resrl_mrbhm\\20010101_rel.tb0", 900, 2, false},
      // A level file that cannot be opened after a new release file of
      // its year: that file is written (it replaces nothing).
      {"pt2 folder missing", 1, 2001, "level", nullptr, "..\\..\\level\\20010101_ill.pt2", 999, 2,
       true},
      {"tb0 path is a folder", 1, 2001, nullptr, "resrl/20010101_rel.tb0",
       "..\\..\\resrl\\20010101_rel.tb0", 900, 21, false},
      {"pt2 path is a folder", 1, 2001, nullptr, "level/20010101_ill.pt2",
       "..\\..\\level\\20010101_ill.pt2", 999, 21, true},
      // The year in I4 begins with a blank: the name ends before it and
      // names the output folder itself. No such year can name a file, and
      // none is opened.
      {"year below 1000", 1, 999, nullptr, nullptr, "..\\..\\resrl\\", 900, 22, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    const char* table = c.choice == 2 ? "lake_rules_mrbhm.csv" : "lake_rules.csv";
    p.write(table, kOneLake);
    p.write(kExport, crlf({"h", kDataLine}));
    if (c.choice == 2) fs::create_directories(p.root() / "level_mrbhm");
    if (c.missing) fs::remove_all(p.root() / c.missing);
    if (c.folder) fs::create_directories(p.root() / c.folder);
    RunResult r = p.run(answers(c.year, c.year + 1, c.choice));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.specified_err, "in write_r2c @ 83\r\n");
    char ios[32];
    std::snprintf(ios, sizeof ios, " ios = %12d", c.ios);
    std::vector<std::string> want = {
        " Error opening " + c.name + std::string(60 - c.name.size(), ' '),
        "  on unit=         " + std::to_string(c.unit), ios};
    if (c.unit == 900) want.push_back(" Do you have the \\resrl directory?");
    want.push_back("");
    EXPECT_TRUE(has_lines(r.out, want));
    // The records are the last thing on the console: no later year.
    std::string last = lines_of(r.out).back();
    EXPECT_EQ(last, "");
    EXPECT_EQ(r.out.find("year_now=        " + std::to_string(c.year + 1)), std::string::npos);
    const fs::path tb0 = resrl(p) / (std::to_string(c.year) + "0101_rel.tb0");
    EXPECT_EQ(fs::is_regular_file(tb0), c.tb0_written);
    if (c.tb0_written) {
      EXPECT_EQ(tb0_rows(p.read(tb0)).size(), 365u);
    }
    EXPECT_TRUE(temporary_files(p).empty());
    // The run log is closed and kept with what was written.
    std::string log = p.read("Zarvo_info.txt");
    EXPECT_NE(log.find(" Lake rules:\r\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  }
}

// ---------------------------------------------------------------------------
// A write that fails in the middle of a file (a full disk, here a file-size
// limit: the write past it fails with EFBIG).

TEST(WriteFailure, InTheMiddleOfATb0LeavesTheEarlierFileAndNoTemporaryFile) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  // 200 lakes: the run log stays near 30 kB while a tb0 takes about 900 kB,
  // so a limit of 256 kB stops the tb0 in its middle and nothing else.
  Project p;
  p.write("lake_rules.csv", rules_table(lake_rows(200)));
  p.write("Flow_L000001.csv", crlf({"h", "L000001,2001-01-06,6.5"}));
  const std::string earlier = "an earlier release file, to be kept\r\n";
  p.write(resrl(p) / "20010101_rel.tb0", earlier);
  RunOptions o;
  o.file_size_limit = 256 * 1024;
  RunResult r = p.run(answers(2001, 2002), o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.specified_err,
            "zarvo: ..\\..\\resrl\\20010101_rel.tb0 (unit 900): write failed: File too large\r\n");
  EXPECT_EQ(p.read(resrl(p) / "20010101_rel.tb0"), earlier);
  EXPECT_TRUE(temporary_files(p).empty());
  EXPECT_FALSE(fs::exists(level(p) / "20010101_ill.pt2"));
  EXPECT_FALSE(fs::exists(resrl(p) / "20020101_rel.tb0"));
  // The console shows the open of the file and nothing after it; the run
  // log keeps everything up to the year.
  std::vector<std::string> console = lines_of(r.out);
  EXPECT_EQ(console.back(),
            " Opened unit=         900  filename=..\\..\\resrl\\20010101_rel.tb0            ");
  std::string log = p.read("Zarvo_info.txt");
  EXPECT_NE(log.find(" year_now=        2001\r\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 24), " year_now=        2001\r\n");
  EXPECT_LT(log.size(), 64u * 1024);
}

// The room on the disk a file takes, in bytes (its blocks).
long long disk_room(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_blocks) * 512 : -1;
}

TEST(WriteFailure, OfTheRunLogStopsTheRunBeforeAnyFurtherYearlyFileIsReplaced) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  // 3000 stored values make a run log of about 180 kB before the year loop;
  // the tb0 and pt2 of one lake stay far below every limit used here. The
  // run log's records of each year (its close reports) come after the
  // year's files are closed: a failure is met at the next file's close.
  auto make = [](Project& p) {
    p.write("lake_rules.csv", kOneLake);
    std::vector<std::string> lines{"h"};
    for (int d = 0; d < 3000; ++d)
      lines.push_back("05AB001,1," + std::to_string(1990 + d / 300) + "/01/0" +
                      std::to_string(1 + d % 9) + ",5.5,B");
    p.write(kExport, crlf(lines));
  };
  Project reference;
  make(reference);
  ASSERT_EQ(reference.run(answers(1990, 1999)).status, 0);
  const std::string whole_log = reference.read("Zarvo_info.txt");
  // The room taken ahead for the log (tens of megabytes) is given back.
  const long long slack = 1 << 16;
  EXPECT_LT(disk_room(reference.wsc() / "Zarvo_info.txt"),
            static_cast<long long>(whole_log.size()) + slack);
  const std::size_t year_1995 =
      whole_log.find(" " + std::string(45, '~') + "\r\n year_now=        1995");
  ASSERT_NE(year_1995, std::string::npos);
  struct Case {
    const char* what;
    long long limit;
    int first_kept;  // the first year whose files stay the earlier ones
  };
  const Case cases[] = {
      {"in the first pass", 64 * 1024, 1990},
      {"at the records of 1995", static_cast<long long>(year_1995), 1995},
  };
  const std::string earlier = "the earlier version\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    make(p);
    for (int year = 1990; year <= 1999; ++year) {
      p.write(resrl(p) / (std::to_string(year) + "0101_rel.tb0"), earlier);
      p.write(level(p) / (std::to_string(year) + "0101_ill.pt2"), earlier);
    }
    RunOptions o;
    o.file_size_limit = c.limit;
    RunResult r = p.run(answers(1990, 1999), o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.specified_err, "zarvo: Zarvo_info.txt (unit 51): write failed: File too large\r\n");
    // The run log holds what it could take; the files of the years before
    // the failure are new, those from it on the earlier ones.
    EXPECT_EQ(p.read("Zarvo_info.txt"), whole_log.substr(0, static_cast<std::size_t>(c.limit)));
    EXPECT_LT(disk_room(p.wsc() / "Zarvo_info.txt"), c.limit + slack);
    for (int year = 1990; year <= 1999; ++year) {
      SCOPED_TRACE(year);
      const std::string y = std::to_string(year);
      const std::string tb0 = p.read(resrl(p) / (y + "0101_rel.tb0"));
      const std::string pt2 = p.read(level(p) / (y + "0101_ill.pt2"));
      if (year < c.first_kept) {
        EXPECT_EQ(tb0_rows(tb0).size(), year % 4 == 0 ? 366u : 365u);
        EXPECT_NE(pt2, earlier);
      } else {
        EXPECT_EQ(tb0, earlier);
        EXPECT_EQ(pt2, earlier);
      }
    }
    EXPECT_TRUE(temporary_files(p).empty());
  }
}

// ---------------------------------------------------------------------------
// Flows of 100000000 or more: the F12.3 field of the release file cannot hold
// them and is written as 12 asterisks, as specified; the run says so, and
// the report counts such days apart, neither with a value nor missing.

TEST(LargeFlows, AreWrittenAsAsterisksWithAWarningAndCountedApart) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  p.write(kExport, crlf({"h", kDataLine, "05AB001,1,2001/01/02,123456789,",
                         "05AB001,1,2001/01/03,1E8,E", "05AB001,1,2001/01/04,99999992,"}));
  RunResult plain = p.run(answers(2001, 2001));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string plain_log = p.read("Zarvo_info.txt");
  const std::string plain_tb0 = without_creation_date(p.read(resrl(p) / "20010101_rel.tb0"));
  std::vector<std::string> rows = tb0_rows(plain_tb0);
  ASSERT_EQ(rows.size(), 365u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 5),
            (std::vector<std::string>{
                std::string(20, ' ') + "       5.500", std::string(20, ' ') + "************",
                std::string(20, ' ') + "************", std::string(20, ' ') + "99999992.000",
                std::string(20, ' ') + "      -1.000"}));

  RunResult r = run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(2001, 2001));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "zarvo: warning: lake 1 (05AB001): 2 days in 2001 have a flow of 100000000 or more, "
            "which the 12-column field of the release files cannot hold: they are written there "
            "as ************ (the first: 2001-01-02, 123456792)\r\n"
            "zarvo: warning: 361 of 365 lake-days in 2001 (98.9%) have no value (-1.000 in the "
            "release files); the report in " +
                shown_path(p.wsc() / "rep") + " shows where\r\n");
  // The specified bytes are those of the run without options; the report
  // adds the years to pick as the last line.
  EXPECT_EQ(r.out, plain.out +
                       " No year in which every lake has at least 95% of its days with a value."
                       "\r\n");
  EXPECT_EQ(p.read("Zarvo_info.txt"), plain_log);
  EXPECT_EQ(without_creation_date(p.read(resrl(p) / "20010101_rel.tb0")), plain_tb0);
  EXPECT_EQ(lines_of(p.read("rep/coverage.csv"))[1],
            "1,05AB001,2001,365,2,361,361,2001-01-05,0,1,0,0,0,2");
}

// ---------------------------------------------------------------------------
// Interruption.

TEST(Interrupt, DuringTheYearLoopRemovesTheFileBeingWrittenAndKeepsEarlierYears) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  struct Case {
    int signal;
    int status;
    const char* name;
  };
  const int first = 2001, last = 2030;
  auto make = [&](Project& p) {
    p.write("lake_rules.csv", rules_table(lake_rows(50)));
    p.write("Flow_L000001.csv", crlf({"h", "L000001,2001-01-06,6.5"}));
  };
  Project reference;
  make(reference);
  ASSERT_EQ(reference.run(answers(first, last)).status, 0);

  for (const Case& c :
       {Case{SIGINT, 130, "SIGINT"}, Case{SIGTERM, 143, "SIGTERM"}, Case{SIGHUP, 129, "SIGHUP"}}) {
    SCOPED_TRACE(c.name);
    Project p;
    make(p);
    const std::string old_text = "the earlier version\r\n";
    for (int y = first; y <= last; ++y) {
      p.write(resrl(p) / (std::to_string(y) + "0101_rel.tb0"), old_text);
      p.write(level(p) / (std::to_string(y) + "0101_ill.pt2"), old_text);
    }
    RunOptions o;
    o.signal = c.signal;
    o.signal_when = " year_now=        2001\r\n";
    RunResult r = p.run(answers(first, last), o);
    EXPECT_GE(r.signals_sent, 1);
    EXPECT_FALSE(r.killed_by_signal);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.specified_err, std::string("zarvo: interrupted by ") + c.name +
                                   "; the file being written was removed\r\n");
    EXPECT_TRUE(temporary_files(p).empty());
    // Files in writing order, each the new complete one or the earlier one,
    // the new ones first: 2001 is done before the signal, and the signal
    // lands long before the last year.
    std::vector<fs::path> order;
    for (int y = first; y <= last; ++y) {
      order.push_back(fs::path("resrl") / (std::to_string(y) + "0101_rel.tb0"));
      order.push_back(fs::path("level") / (std::to_string(y) + "0101_ill.pt2"));
    }
    std::size_t done = 0;
    while (done < order.size() && p.read(p.root() / order[done]) != old_text) ++done;
    EXPECT_GE(done, 2u);
    EXPECT_LT(done, order.size() - 2);
    for (std::size_t k = 0; k < order.size(); ++k) {
      std::string got = p.read(p.root() / order[k]);
      if (k < done) {
        EXPECT_EQ(without_creation_date(got),
                  without_creation_date(reference.read(reference.root() / order[k])))
            << order[k];
      } else {
        EXPECT_EQ(got, old_text) << order[k];
      }
    }
    // The run log is complete up to where the run ended.
    std::string log = p.read("Zarvo_info.txt");
    EXPECT_NE(log.find(" year_now=        2001\r\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  }
}

TEST(Interrupt, WhileThePauseWaitsForEnter) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  Project p;
  p.write("lake_rules.csv", kOneLake);
  p.write(kExport, crlf({"h", kDataLine}));
  RunOptions o;
  o.signal = SIGINT;
  o.signal_when = " is this ok?\r\nHit enter to continue\n";
  o.keep_input_open = true;
  RunResult r = p.run("n\n\n2001\n2001\n1\n", o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.specified_err,
            "zarvo: interrupted by SIGINT while waiting for the Enter key after the daily-flow "
            "files were read\r\n");
  EXPECT_FALSE(fs::exists(resrl(p) / "20010101_rel.tb0"));
  // The run log holds the first pass.
  EXPECT_NE(p.read("Zarvo_info.txt").find(" Opened unit=         101"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Odd input files: the specified behaviour or a clear error, never a crash.

struct OddFile {
  const char* what;
  std::string content;  // empty with `folder`: a folder of that name
  bool folder = false;
  int status = 0;
  std::string err = "";      // standard error but the warnings and notes
  std::string warning = "";  // a text one of the warnings holds
};

// Whether one of the run's warnings holds `text` (none is looked for when
// it is empty).
testing::AssertionResult has_warning(const RunResult& r, const std::string& text) {
  if (text.empty()) return testing::AssertionSuccess();
  for (const std::string& w : r.warnings)
    if (w.find(text) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no warning holds '" << text << "' in\n" << r.err;
}

// Runs one lake 05AB001 over 2001 with the given daily-flow export file.
RunResult run_with_export(Project& p, const OddFile& f) {
  p.write("lake_rules.csv", kOneLake);
  if (f.folder)
    fs::create_directories(p.wsc() / kExport);
  else
    p.write(kExport, f.content);
  return p.run(answers(2001, 2001));
}

TEST(OddFiles, StationFiles) {
  const std::string mb(1 << 20, 'x');
  const std::string stored = "       5.500";  // day 1 of lake 1
  struct Expect {
    OddFile file;
    const char* day1;  // day 1 of the tb0, or nullptr for a file without rows
    bool opened;       // "Opened unit=         101" on the console
  };
  const std::string nul("\0\0", 2);
  const Expect cases[] = {
      {{"NUL bytes in the year of a data line",
        crlf({"h", kDataLine, "05AB001,1,20" + nul + "01/01/02,1,B"}), false, 2,
        "zarvo: 05AB001_Daily_Flow_ts.csv (unit 101), line 3: '20\\x00\\x0001' is not a whole "
        "number\r\n"},
       nullptr,
       true},
      {{"NUL bytes after the flow value", crlf({"h", kDataLine + nul})}, "5.500", true},
      {{"a title line of 1 MB", crlf({mb, " ID,PARAM,Date,Flow,SYM", kDataLine})}, "5.500", true},
      {{"a data line of 1 MB", crlf({"h", kDataLine + "," + mb})}, "5.500", true},
      {{"a line of 1 MB without a line end", crlf({"h", kDataLine}) + mb}, "5.500", true},
      {{"CR-only line ends: the whole file is its header", "h\r" + kDataLine + "\r"},
       nullptr,
       true},
      {{"two UTF-8 byte-order marks before a title line",
        "\xEF\xBB\xBF\xEF\xBB\xBF" +
            crlf({"Daily Discharge (m3/s)", " ID,PARAM,Date,Value,SYM", kDataLine})},
       "5.500",
       true},
      {{"bytes that are not UTF-8", crlf({"h\xB3\xFF", kDataLine + "\xE9"})}, "5.500", true},
      {{"an empty file", ""}, nullptr, true},
      {{"a folder", "", true, 0, "",
        "05AB001_Daily_Flow_ts.csv: Is a directory; passed over like a missing file"},
       nullptr,
       false},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.file.what);
    Project p;
    RunResult r = run_with_export(p, c.file);
    EXPECT_EQ(r.status, c.file.status);
    EXPECT_EQ(r.specified_err, c.file.err);
    EXPECT_TRUE(has_warning(r, c.file.warning));
    EXPECT_EQ(r.out.find(" Opened unit=         101") != std::string::npos, c.opened);
    EXPECT_TRUE(temporary_files(p).empty());
    if (r.status != 0) {
      EXPECT_FALSE(fs::exists(resrl(p) / "20010101_rel.tb0"));
      continue;
    }
    std::vector<std::string> rows = tb0_rows(p.read(resrl(p) / "20010101_rel.tb0"));
    if (!c.day1) {
      EXPECT_TRUE(rows.empty());
    } else {
      ASSERT_EQ(rows.size(), 365u);
      EXPECT_EQ(rows[0],
                std::string(20, ' ') + std::string(12 - std::string(c.day1).size(), ' ') + c.day1);
    }
  }
}

TEST(OddFiles, RulesTables) {
  const std::string row = "-97.1234,49.8765,1,05AB001,0,0,0,0,0,254,250,5";
  const std::string header = "x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,a,b,c";
  const std::string mb(1 << 20, 'x');
  struct Expect {
    OddFile file;
    int lakes;  // "no locations found =" on the console
  };
  const Expect cases[] = {
      {{"NUL bytes in a number",
        crlf({header, "-97.1,49.8,1,05AB001,0,0,0,0,0,254,2" + std::string(1, '\0') + "50,5"}),
        false, 1, "Zarvo aborted at line 264\r\n"},
       1},
      {{"a header of 1 MB", crlf({mb, row})}, 1},
      {{"a row followed by 1 MB of values", crlf({header, row + std::string(1 << 19, ',') + "9"})},
       1},
      {{"CR-only line ends: one record, the header, and no lake", header + "\r" + row + "\r", false,
        1, ""},
       0},
      {{"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + crlf({header, row})}, 1},
      {{"an identifier that is not UTF-8", crlf({header,
                                                 "-97.1234,49.8765,1,\"05\xE9\xFF"
                                                 "001\",0,0,0,0,0,254,250,5"})},
       1},
      {{"an empty file", "", false, 2, "zarvo: lake_rules.csv (unit 99): end of file\r\n"}, -1},
      {{"blank records only", "\r\n  \r\n\r\n", false, 2,
        "zarvo: lake_rules.csv (unit 99), line 3: end of file\r\n"},
       -1},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.file.what);
    Project p;
    p.write("lake_rules.csv", c.file.content);
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_EQ(r.status, c.file.status);
    EXPECT_EQ(r.specified_err, c.file.err);
    if (c.lakes >= 0) {
      EXPECT_TRUE(has_lines(r.out, {" no locations found =           " + std::to_string(c.lakes)}));
    }
    EXPECT_TRUE(temporary_files(p).empty());
    EXPECT_EQ(fs::exists(resrl(p) / "20010101_rel.tb0"), r.status == 0);
  }
}

TEST(OddFiles, SubBasinLists) {
  const OddFile cases[] = {
      {"an empty file: no lake to write, the run stops before its yearly files", "", false, 1, ""},
      {"a folder", "", true, 2,
       "zarvo: sub_basin_lakes.txt (unit 99): cannot open: Is a directory\r\n"},
      {"a UTF-8 byte-order mark before the first entry",
       "\xEF\xBB\xBF"
       "1\r\n",
       false, 1,
       "sub_basin_lakes.txt, line 1: '\\xEF\\xBB\\xBF1' is not a whole number (an entry is a lake "
       "number); lake numbers are 1 to 1\r\n"},
      {"a NUL byte after the entry", std::string("1\0\r\n", 4), false, 1,
       "sub_basin_lakes.txt, line 1: '1\\x00' is not a whole number (an entry is a lake number); "
       "lake numbers are 1 to 1\r\n"},
      {"CR-only line ends: one record whose first value is not a whole number", "1\r2\r", false, 1,
       "sub_basin_lakes.txt, line 1: '1\\x0D2' is not a whole number (an entry is a lake "
       "number); lake numbers are 1 to 1\r\n"},
  };
  for (const OddFile& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    p.write("lake_rules.csv", kOneLake);
    if (c.folder)
      fs::create_directories(p.wsc() / "sub_basin_lakes.txt");
    else
      p.write("sub_basin_lakes.txt", c.content);
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.specified_err, c.err);
    EXPECT_TRUE(temporary_files(p).empty());
  }
}

// ---------------------------------------------------------------------------
// Files the run may not read or write (as an ordinary user: root reads
// everything).

TEST(Permissions, UnreadableInputsAndUnwritableFolders) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  struct Case {
    const char* what;
    const char* path;  // relative to WSC_data; its permission bits become `mode`
    mode_t mode;
    int status;
    std::string err;
    std::vector<std::string> console;  // lines expected in this order
    bool station_read;                 // "Opened unit=         101" shown
    int log_mode = -1;                 // an earlier run log with these permission bits
    bool log_kept = false;             // the earlier run log is there unchanged afterwards
    std::string warning = "";          // a text one of the warnings holds
  };
  const std::string earlier_log = "the run log of an earlier run\r\n";
  const Case cases[] = {
      {"a station file without read permission is passed over like a missing one",
       "05AB001_Daily_Flow_ts.csv",
       0,
       0,
       "",
       {" ng =           1"},
       false,
       -1,
       false,
       "05AB001_Daily_Flow_ts.csv: Permission denied; passed over like a missing file"},
      {"a rules table without read permission",
       "lake_rules.csv",
       0,
       1,
       "program aborted @ 166\r\n",
       {" problem opening lake_rules.csv"},
       false},
      {"a sub-basin list without read permission",
       "sub_basin_lakes.txt",
       0,
       2,
       "zarvo: sub_basin_lakes.txt (unit 99): cannot open: Permission denied\r\n",
       {},
       false},
      {"an output folder without write permission",
       "../../resrl",
       0555,
       1,
       "in write_r2c @ 83\r\n",
       {"  on unit=         900", " ios =           13"},
       true},
      {"a working folder without write permission: the run goes on without its log",
       ".",
       0555,
       0,
       "",
       {" Closed unit          999  Filename=  ..\\..\\level\\20010101_ill.pt2  "},
       true,
       -1,
       false,
       "Zarvo_info.txt: Permission denied; the run goes on without it"},
      {"a read-only project: an earlier run log that cannot be emptied stays, said to be "
       "another run's",
       ".",
       0555,
       0,
       "",
       {},
       true,
       0444,
       true,
       "Zarvo_info.txt: Permission denied; the run goes on without it (the Zarvo_info.txt there "
       "is an earlier run's)"},
      {"a working folder without write permission: an earlier run log that can be written is "
       "emptied and written anew",
       ".",
       0555,
       0,
       "",
       {},
       true,
       0644,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    p.write("lake_rules.csv", kOneLake);
    p.write(kExport, crlf({"h", kDataLine}));
    p.write("sub_basin_lakes.txt", "1\r\n");
    if (c.log_mode >= 0) {
      p.write("Zarvo_info.txt", earlier_log);
      ASSERT_EQ(::chmod((p.wsc() / "Zarvo_info.txt").c_str(), static_cast<mode_t>(c.log_mode)), 0);
    }
    ASSERT_EQ(::chmod((p.wsc() / c.path).c_str(), c.mode), 0);
    RunOptions o;
    o.unprivileged = true;
    RunResult r = p.run(answers(2001, 2001), o);
    if (r.status == 127 || r.status == 125)
      GTEST_SKIP() << "the program cannot be run as an ordinary user here";
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.specified_err, c.err);
    EXPECT_TRUE(has_warning(r, c.warning));
    if (!c.console.empty()) {
      EXPECT_TRUE(has_lines(r.out, c.console));
    }
    EXPECT_EQ(r.out.find(" Opened unit=         101") != std::string::npos, c.station_read);
    EXPECT_TRUE(temporary_files(p).empty());
    if (c.log_mode >= 0) {
      std::string log = p.read("Zarvo_info.txt");
      if (c.log_kept)
        EXPECT_EQ(log, earlier_log);
      else
        EXPECT_EQ(log.rfind(" Lake rules:\r\n", 0), 0u) << log;
    }
  }
}

// ---------------------------------------------------------------------------
// Sizes: the most lakes a run takes, one more, and a year range too large
// for memory.

TEST(Sizes, NineHundredNinetyNineLakesRunAndOneThousandStop) {
  {
    Project p;
    p.write("lake_rules.csv", rules_table(lake_rows(999)));
    p.write("L000999_Daily_Flow_ts.csv", crlf({"h", "L000999,1,2001/12/31,9.25,B"}));
    RunResult r = p.run(answers(2001, 2001));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.specified_err, "");
    std::string tb0 = p.read(resrl(p) / "20010101_rel.tb0");
    std::vector<std::string> rows = tb0_rows(tb0);
    ASSERT_EQ(rows.size(), 365u);
    EXPECT_EQ(rows[364].size(), 20u + 999u * 12u);
    EXPECT_EQ(rows[364].substr(rows[364].size() - 12), "       9.250");
    EXPECT_NE(tb0.find("     L000999\r\n"), std::string::npos);  // the last column's name
    // The pt2 header has 28 lines with the default coordinate system.
    EXPECT_EQ(lines_of(p.read(level(p) / "20010101_ill.pt2")).size(), 28u + 999u);
  }
  {
    Project p;
    p.write("lake_rules.csv", rules_table(lake_rows(1000)));
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.specified_err,
              "zarvo: FLN: index 1000 is out of range 1 to 999 (the file-name table has 999 "
              "slots)\r\n");
    EXPECT_FALSE(fs::exists(resrl(p) / "20010101_rel.tb0"));
    EXPECT_TRUE(has_lines(r.out, {" no locations found =        1000"}));
  }
}

TEST(Sizes, AYearRangeTooLargeForMemoryStops) {
  struct Case {
    int first, last;
  };
  for (const Case& c : {Case{1, 2000000000}, Case{-2147483647 - 1, 2147483647}}) {
    SCOPED_TRACE(c.first);
    Project p;
    p.write("lake_rules.csv", kOneLake);
    RunResult r =
        p.run("n\n\n" + std::to_string(c.first) + "\n" + std::to_string(c.last) + "\n1\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.specified_err, "Warning: error with allocation of outarray \r\n");
    // The run log holds the lake rules read before the stop.
    EXPECT_EQ(lines_of(p.read("Zarvo_info.txt")).size(), 2u);
  }
}

// ---------------------------------------------------------------------------
// A file-size limit (`ulimit -f`): the write past it fails instead of the
// program being killed by SIGXFSZ, and the run ends as on a full disk.

// The example project of the repository, in p.
void copy_example(const Project& p) {
  fs::copy(fs::path(ZARVO_SOURCE_DIR) / "example" / "proj", p.root(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
std::string example_answers() {
  return read_file(fs::path(ZARVO_SOURCE_DIR) / "example" / "answers.txt");
}

TEST(FileSizeLimit, OnTheExampleEndsWithTheWriteFailedReportAndNoTemporaryFile) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  Project reference;
  copy_example(reference);
  ASSERT_EQ(reference.run(example_answers()).status, 0);
  const std::string whole_log = reference.read("Zarvo_info.txt");
  ASSERT_GT(whole_log.size(), 10u * 1024);

  Project p;
  copy_example(p);
  RunOptions o;
  o.file_size_limit = 10 * 1024;  // ulimit -f 10
  RunResult r = p.run(example_answers(), o);
  EXPECT_FALSE(r.killed_by_signal);
  EXPECT_EQ(r.status, 2);
  // The run log passes the limit first, but its records go out behind the
  // run, so which failure the run meets first depends on the threads' pace.
  const std::string failed = ": write failed: File too large\r\n";
  EXPECT_TRUE(r.specified_err == "zarvo: ..\\..\\resrl\\20040101_rel.tb0 (unit 900)" + failed ||
              r.specified_err == "zarvo: Zarvo_info.txt (unit 51)" + failed)
      << r.err;
  EXPECT_TRUE(temporary_files(p).empty());
  EXPECT_FALSE(fs::exists(resrl(p) / "20040101_rel.tb0"));
  // The run log keeps what was written: as much of it as the limit allows.
  EXPECT_EQ(p.read("Zarvo_info.txt"), whole_log.substr(0, 10 * 1024));
}

// ---------------------------------------------------------------------------
// The terminal going away (SIGHUP) under nohup: the run goes on.

TEST(Interrupt, SighupIgnoredAtTheStartStaysIgnored) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  Project p;
  p.write("lake_rules.csv", rules_table(lake_rows(50)));
  RunOptions o;
  o.ignored_signals = {SIGHUP};
  o.signal = SIGHUP;
  o.signal_when = " year_now=        2001\r\n";
  RunResult r = p.run(answers(2001, 2010), o);
  EXPECT_GE(r.signals_sent, 1);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.specified_err, "");
  EXPECT_TRUE(fs::exists(level(p) / "20100101_ill.pt2"));
}

// ---------------------------------------------------------------------------
// Temporary names: never a leftover's, and leftovers of killed runs do not
// pile up.

const char* const kFirstPassPause = " is this ok?\r\nHit enter to continue\n";

TEST(TemporaryNames, AreNeverTheNameOfALeftover) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  // Names once held the process id and a count, so a leftover of a killed
  // run whose process id came back stopped the next run (ios = 17). The
  // names such a run would take are made while it waits at its last pause.
  Project p;
  p.write("lake_rules.csv", kOneLake);
  p.write(kExport, crlf({"h", kDataLine}));
  std::vector<fs::path> planted;
  RunOptions o;
  o.keep_input_open = true;
  o.signal_when = kFirstPassPause;
  o.input_when_shown = "\n";
  o.close_input_when_shown = true;
  o.when_shown = [&](int pid) {
    for (int k = 1; k <= 4; ++k) {
      const std::string tail = ".zarvo-" + std::to_string(pid) + "-" + std::to_string(k) + ".tmp";
      planted.push_back(resrl(p) / (".20010101_rel.tb0" + tail));
      planted.push_back(level(p) / (".20010101_ill.pt2" + tail));
    }
    for (const fs::path& f : planted) write_file(f, "a leftover");
  };
  RunResult r = p.run("n\n\n2001\n2001\n1\n", o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tb0_rows(p.read(resrl(p) / "20010101_rel.tb0")).size(), 365u);
  EXPECT_TRUE(fs::exists(level(p) / "20010101_ill.pt2"));
  for (const fs::path& f : planted) EXPECT_EQ(read_file(f), "a leftover");
}

TEST(TemporaryNames, LeftoversOfKilledRunsAreRemovedByTheNextRun) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  Project p;
  p.write("lake_rules.csv", rules_table(lake_rows(100)));
  p.write("Flow_L000001.csv", crlf({"h", "L000001,2001-01-06,6.5"}));
  // Each run is killed once the first of its hundred years is written:
  // long before its end, however late the kill comes on a busy machine (the
  // leftovers of the last kill are those that stay; each run removes the
  // earlier ones).
  for (int k = 0; k < 5; ++k) {
    RunOptions o;
    o.signal = SIGKILL;
    o.signal_when = " year_now=        2001\r\n";
    RunResult r = p.run(answers(2001, 2100), o);
    EXPECT_TRUE(r.killed_by_signal);
  }
  // A run killed while writing leaves its temporary file (no program can
  // help that); the kills above leave some, unless a kill lands between a
  // run's removal of the earlier leftovers and its first new file: one of
  // each folder is planted, as a killed run leaves it. A run killed between
  // putting a file in place and removing the earlier version leaves that
  // version under a second name: one is planted too.
  plant_leftovers(p);
  p.write(resrl(p) / ".20010101_rel.tb0.zarvo-000000007fffffff-0123456789abcdef.gone",
          "an earlier version");
  RunResult r = p.run(answers(2001, 2100));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(temporary_files(p), std::vector<std::string>());
  EXPECT_FALSE(fs::exists(p.wsc() / ".zarvo.lock"));
}

TEST(TemporaryNames, LeftoversAreRemovedWhateverTheWorkingFolderAndItsPermissions) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  // Leftovers were once removed only by a run holding the lock of the
  // working folder they were named after: never after a run in a read-only
  // working folder (no lock), nor after the project was moved (another
  // name). Now the next run that writes into their folder removes them.
  struct Case {
    const char* what;
    bool read_only;  // the working folder, the runs as an ordinary user
    bool moved;      // the project moved after the kills
  };
  for (const Case& c : {Case{"a read-only working folder", true, false},
                        Case{"a project moved after the kills", false, true}}) {
    SCOPED_TRACE(c.what);
    Project p;
    p.write("lake_rules.csv", rules_table(lake_rows(100)));
    p.write("Flow_L000001.csv", crlf({"h", "L000001,2001-01-06,6.5"}));
    RunOptions base;
    if (c.read_only) {
      ASSERT_EQ(::chmod(p.wsc().c_str(), 0555), 0);
      base.unprivileged = true;
    }
    for (int k = 0; k < 5; ++k) {
      RunOptions o = base;
      o.signal = SIGKILL;
      o.signal_when = " year_now=        2001\r\n";
      RunResult r = p.run(answers(2001, 2100), o);
      if (r.status == 127 || r.status == 125)
        GTEST_SKIP() << "the program cannot be run as an ordinary user here";
      EXPECT_TRUE(r.killed_by_signal);
    }
    plant_leftovers(p);  // whatever the kills left
    fs::path top = p.root();
    if (c.moved) {
      top = p.top() / "moved";
      fs::rename(p.root(), top);
    }
    RunResult r =
        run_program({ZARVO_BINARY}, top / "resrl" / "WSC_data", answers(2001, 2100), base);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(top))
      if (e.path().filename().string().find(".zarvo-") != std::string::npos)
        left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>());
    if (c.moved) fs::rename(top, p.root());
  }
}

// ---------------------------------------------------------------------------
// Two runs at once in one working folder.

TEST(TwoRuns, TheSecondInTheSameFolderRefusesToStartAndTouchesNothing) {
  Project p;
  p.write("lake_rules.csv", kOneLake);
  p.write(kExport, crlf({"h", kDataLine}));
  RunResult second;
  std::map<std::string, std::string> before, after;
  int first_pid = 0;
  RunOptions o;
  o.keep_input_open = true;
  o.close_input_when_shown = true;
  o.signal_when = kFirstPassPause;
  o.when_shown = [&](int pid) {
    first_pid = pid;
    before = tree_contents(p.root());
    second = p.run(answers(2002, 2002));
    after = tree_contents(p.root());
  };
  RunResult first = p.run("n\n\n2001\n2001\n1\n", o);
  // The first run met the end of its input at the pause, as it would alone.
  EXPECT_EQ(first.status, 2);
  EXPECT_EQ(
      first.specified_err,
      "zarvo: console input, line 5: end of input at the pause \"Hit enter to continue\"\r\n");
  EXPECT_NE(p.read("Zarvo_info.txt").find(" Opened unit=         101"), std::string::npos);

  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.out, "");
  const std::string refusal = " is working in this folder; this one did not start\r\n";
  if (linux_build()) {
    EXPECT_EQ(second.specified_err, "zarvo: " + fs::canonical(p.wsc()).string() +
                                        ": another run (process " + std::to_string(first_pid) +
                                        ")" + refusal);
  } else {
    EXPECT_EQ(lines_of(second.specified_err).size(), 1u) << second.err;
    EXPECT_NE(second.specified_err.find(refusal), std::string::npos) << second.err;
  }
  EXPECT_EQ(before, after);
  // The lock file goes with the run that held it.
  EXPECT_FALSE(fs::exists(p.wsc() / ".zarvo.lock"));
  EXPECT_TRUE(temporary_files(p).empty());
}

TEST(TwoRuns, ARunThatWasKilledDoesNotBlockTheNext) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  Project p;
  p.write("lake_rules.csv", kOneLake);
  p.write(kExport, crlf({"h", kDataLine}));
  RunOptions o;
  o.keep_input_open = true;
  o.signal = SIGKILL;
  o.signal_when = kFirstPassPause;
  EXPECT_TRUE(p.run("n\n\n2001\n2001\n1\n", o).killed_by_signal);
  // Its lock file stays; the lock went with the process.
  EXPECT_TRUE(fs::exists(p.wsc() / ".zarvo.lock"));
  RunResult r = p.run(answers(2001, 2001));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.specified_err, "");
  EXPECT_FALSE(fs::exists(p.wsc() / ".zarvo.lock"));
}

TEST(TwoRuns, ALockFileThatIsALinkOrAFolderRefusesTheRunAndTouchesNothing) {
  // A link or a folder in the place of .zarvo.lock once turned the lock off
  // (a warning, then a second run beside the first). Only a file system
  // without locks may go on; the link's target is never written.
  struct Case {
    const char* what;
    bool linux_only;
    std::function<void(const Project&)> make;
    const char* why;
  };
  const Case cases[] = {
      {"a link to a file", true,
       [](const Project& p) {
         write_file(p.top() / "target", "a file of the user's\n");
         fs::create_symlink(p.top() / "target", p.wsc() / ".zarvo.lock");
       },
       "it is a symbolic link"},
      {"a link to nothing", true,
       [](const Project& p) { fs::create_symlink(p.top() / "made", p.wsc() / ".zarvo.lock"); },
       "it is a symbolic link"},
      {"a folder", false, [](const Project& p) { fs::create_directory(p.wsc() / ".zarvo.lock"); },
       "it is a folder"},
      {"a pipe", true,
       [](const Project& p) { ASSERT_EQ(::mkfifo((p.wsc() / ".zarvo.lock").c_str(), 0644), 0); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.linux_only && !linux_build()) continue;
    Project p;
    p.write("lake_rules.csv", kOneLake);
    p.write(kExport, crlf({"h", kDataLine}));
    c.make(p);
    const auto before = tree_contents(p.top());
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::string said =
        ": cannot lock the folder with it: " + std::string(c.why) + "; this run did not start\r\n";
    if (linux_build()) {
      EXPECT_EQ(r.err, "zarvo: " + (fs::canonical(p.wsc()) / ".zarvo.lock").string() + said);
    } else {
      EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    }
    EXPECT_EQ(tree_contents(p.top()), before);
  }
}

// ---------------------------------------------------------------------------
// Read errors: never taken for the end of a file. Reading /proc/self/mem at
// its start fails with EIO, so a link to it stands for a file whose read
// fails (a bad disk, a network share that went away).

TEST(ReadErrors, AreReportedWithTheFileAndTheLineAndEndTheRun) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  const std::string eio = "read failed: Input/output error\r\n";
  struct Case {
    const char* file;  // made a link to /proc/self/mem; the console input when null
    std::string err;
    const char* log;  // a record the run log holds afterwards
  };
  const Case cases[] = {
      {kExport.c_str(), "zarvo: 05AB001_Daily_Flow_ts.csv (unit 101), line 1: " + eio,
       " Problems reading 05AB001_Daily_Flow_ts.csv"},
      {"Flow_05AB001.csv", "zarvo: Flow_05AB001.csv (unit 101), line 1: " + eio,
       " Problems reading Flow_05AB001.csv"},
      {"lake_rules.csv", "zarvo: lake_rules.csv (unit 99), line 1: " + eio, ""},
      {"sub_basin_lakes.txt", "zarvo: sub_basin_lakes.txt (unit 99), line 1: " + eio, ""},
      {nullptr, "zarvo: console input, line 1: " + eio, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "console input");
    Project p;
    p.write("lake_rules.csv", kOneLake);
    p.write(kExport, crlf({"h", kDataLine}));
    p.write("Flow_05AB001.csv", crlf({"h", "05AB001,2001-01-06,6.5"}));
    p.write("sub_basin_lakes.txt", "1\r\n");
    RunOptions o;
    if (c.file) {
      fs::remove(p.wsc() / c.file);
      fs::create_symlink("/proc/self/mem", p.wsc() / c.file);
    } else {
      o.input_file = "/proc/self/mem";
    }
    RunResult r = p.run(answers(2001, 2001), o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.specified_err, c.err);
    EXPECT_NE(p.read("Zarvo_info.txt").find(c.log), std::string::npos);
    EXPECT_FALSE(fs::exists(resrl(p) / "20010101_rel.tb0"));
    EXPECT_TRUE(temporary_files(p).empty());
  }
}

// ---------------------------------------------------------------------------
// Input files that are not files: a pipe (whose open would wait for a writer
// for ever) and a device (/dev/zero, which gives bytes without end).

TEST(NotFiles, PipesAndDevicesArePassedOverOrStopLikeAMissingTable) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  const std::string passed_over = ": not a regular file; passed over like a missing file";
  struct Case {
    const char* what;
    const char* file;
    bool pipe;  // else a link to /dev/zero
    int status;
    std::string err;
    std::string warning = "";
  };
  const Case cases[] = {
      {"the daily-flow export", kExport.c_str(), true, 0, "", kExport + passed_over},
      {"the daily-flow export", kExport.c_str(), false, 0, "", kExport + passed_over},
      {"the supplementary file", "Flow_05AB001.csv", true, 0, "", "Flow_05AB001.csv" + passed_over},
      {"the rules table", "lake_rules.csv", true, 1, "program aborted @ 166\r\n"},
      {"the rules table", "lake_rules.csv", false, 1, "program aborted @ 166\r\n"},
      {"the sub-basin list", "sub_basin_lakes.txt", true, 2,
       "zarvo: sub_basin_lakes.txt (unit 99): cannot open: not a regular file\r\n"},
      {"the sub-basin list", "sub_basin_lakes.txt", false, 2,
       "zarvo: sub_basin_lakes.txt (unit 99): cannot open: not a regular file\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.pipe ? ", a pipe" : ", /dev/zero"));
    Project p;
    // Two lakes, so that the export files are read ahead on a second thread
    // as well.
    p.write("lake_rules.csv", rules_table({"-97.1234,49.8765,1,05AB001,0,0,0,0,0,254,250,5",
                                           "-97.1234,49.8765,2,05AB002,0,0,0,0,0,254,250,5"}));
    p.write(kExport, crlf({"h", kDataLine}));
    p.write("Flow_05AB001.csv", crlf({"h", "05AB001,2001-01-06,6.5"}));
    p.write("sub_basin_lakes.txt", "1\r\n");
    fs::remove(p.wsc() / c.file);
    if (c.pipe)
      ASSERT_EQ(::mkfifo((p.wsc() / c.file).c_str(), 0644), 0);
    else
      fs::create_symlink("/dev/zero", p.wsc() / c.file);
    RunResult r = p.run(answers(2001, 2001));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.specified_err, c.err);
    EXPECT_TRUE(has_warning(r, c.warning));
    if (c.status == 1) {
      EXPECT_TRUE(has_lines(r.out, {" ios=        4096"}));
    }
    EXPECT_EQ(fs::exists(resrl(p) / "20010101_rel.tb0"), c.status == 0);
    EXPECT_TRUE(temporary_files(p).empty());
  }
}

// ---------------------------------------------------------------------------
// Standard streams the run starts without: opened on the null device, so
// that no file the run opens takes their place (the run log would otherwise
// become standard output, and the console go into it).

TEST(ClosedStreams, NoFileTakesTheirPlace) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  auto make = [](const Project& p) {
    p.write("lake_rules.csv", kOneLake);
    p.write(kExport, crlf({"h", kDataLine}));
  };
  const std::string to_the_pause = "n\n\n2001\n2001\n1\n";
  // The run logs of runs with every stream open.
  auto log_of = [&](const std::string& input) {
    Project p;
    make(p);
    p.run(input);
    return p.read("Zarvo_info.txt");
  };
  const std::string whole_log = log_of(answers(2001, 2001));
  const std::string log_to_the_pause = log_of(to_the_pause);
  const std::string no_input = "zarvo: console input: end of input while an answer was awaited\r\n";
  struct Case {
    const char* what;
    std::vector<int> closed;
    std::string input;
    int status;
    std::string err;  // when standard error is open
    std::string log;
  };
  const Case cases[] = {
      {"standard output", {1}, answers(2001, 2001), 0, "", whole_log},
      {"standard error, at the end of the input", {2}, to_the_pause, 2, "", log_to_the_pause},
      {"standard output and error", {1, 2}, answers(2001, 2001), 0, "", whole_log},
      {"standard input", {0}, "", 2, no_input, ""},
      {"standard input and output", {0, 1}, "", 2, no_input, ""},
      {"all three", {0, 1, 2}, "", 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    make(p);
    RunOptions o;
    o.closed_streams = c.closed;
    RunResult r = p.run(c.input, o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.specified_err, c.err);
    EXPECT_EQ(p.read("Zarvo_info.txt"), c.log);
    EXPECT_EQ(fs::exists(resrl(p) / "20010101_rel.tb0"), c.status == 0);
  }
}

}  // namespace
}  // namespace zarvo::test
