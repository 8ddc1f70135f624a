// End-to-end test support: a temporary project tree, the real zarvo binary
// run in its resrl/WSC_data folder with piped answers, and file helpers.
#ifndef ZARVO_TESTS_E2E_HARNESS_H_
#define ZARVO_TESTS_E2E_HARNESS_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace zarvo::test {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  /// Standard error without the program's own warning and note lines (what
  /// the reference runs compare), and those lines, each without its prefix
  /// ("zarvo: warning: ") and line end.
  std::string specified_err;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
  bool killed_by_signal = false;  // ended by a signal it did not handle
  bool timed_out = false;         // killed at the time limit
  int signals_sent = 0;           // RunOptions::signal deliveries
};

/// Faults a run can be put through.
struct RunOptions {
  /// Only a guard against a program that hangs (waits on a pipe, on input
  /// that never comes): it is killed and `timed_out` set. Never a measure of
  /// speed: the runs here take well under a second, and the limit is wide
  /// enough for a sanitizer build or Wine on a loaded machine.
  int timeout_seconds = 60;
  /// A file-size limit (RLIMIT_FSIZE, bytes) in the child, with SIGXFSZ at
  /// its default, as `ulimit -f` in a shell leaves it (a program that does
  /// not ignore it is killed by the first write past the limit).
  long long file_size_limit = -1;
  /// Other limits in the child, soft and hard alike, as `ulimit` sets them:
  /// {RLIMIT_NOFILE, 16} is `ulimit -n 16`. With any, the child starts with
  /// no descriptor open past the standard three (the tests' own are not
  /// counted against the limit).
  std::vector<std::pair<int, long long>> limits;
  /// Variables set in the child's environment, NAME=VALUE.
  std::vector<std::string> environment;
  /// Once standard output or standard error holds this text: `when_shown`
  /// is called (with the program's process id), then `signal` is sent, and
  /// again every 200 ms until the program ends (a user pressing Ctrl-C
  /// again). Standard output is then not read for those 200 ms and its pipe
  /// holds one page, so the program cannot run far past the text before the
  /// signal lands.
  std::string signal_when;
  int signal = 0;
  std::function<void(int pid)> when_shown;
  /// Standard input stays open after the input (a prompt then waits). When
  /// the text of `signal_when` shows, `input_when_shown` is sent, and the
  /// input ends there with `close_input_when_shown`.
  bool keep_input_open = false;
  std::string input_when_shown;
  bool close_input_when_shown = false;
  /// Standard input read from this file instead of the input text (opened
  /// by the test process, so that /proc/self/mem is the test's memory).
  fs::path input_file;
  /// Standard descriptors (0, 1, 2) the program starts with closed.
  std::vector<int> closed_streams;
  /// Signals the program starts with ignored (as nohup ignores SIGHUP).
  std::vector<int> ignored_signals;
  /// Run as an ordinary user, so that file permissions apply: when the
  /// tests run as root, the child becomes nobody (65534) and the folder
  /// `chown_tree` is given to that user first.
  bool unprivileged = false;
  fs::path chown_tree;
  /// Standard error is a terminal: a pseudo-terminal (in raw mode, so the
  /// bytes are those written) whose output is read into `err`.
  bool stderr_terminal = false;
  /// Standard output is a terminal in the same way, read into `out`.
  bool stdout_terminal = false;
};

/// The zarvo that the tests run: the one built beside them, or the program
/// named by the environment variable ZARVO_PROGRAM (the Windows build run
/// through Wine by a small script).
std::string program_under_test();

/// The zarvo-hydat that the tests run: the one built beside them, or the
/// program named by the environment variable ZARVO_HYDAT_PROGRAM.
std::string hydat_under_test();

/// The zarvo-realtime that the tests run: the one built beside them, or the
/// program named by the environment variable ZARVO_REALTIME_PROGRAM.
std::string realtime_under_test();

/// A path as the program under test shows it in its own lines: absolute,
/// links resolved; under Wine, on drive Z: with backslashes.
std::string shown_path(const fs::path& p);

/// Runs a program with the given standard input in a folder. A first
/// argument ZARVO_BINARY stands for program_under_test(), ZARVO_HYDAT_BINARY
/// for hydat_under_test(), ZARVO_REALTIME_BINARY for realtime_under_test().
RunResult run_program(const std::vector<std::string>& argv, const fs::path& cwd,
                      std::string_view input, int timeout_seconds = 60);
RunResult run_program(const std::vector<std::string>& argv, const fs::path& cwd,
                      std::string_view input, const RunOptions& options);

/// A project tree in a fresh temporary folder: proj/resrl/WSC_data (where
/// zarvo runs) and, unless asked otherwise, the output folders resrl and
/// level. Removed with everything in it when the object goes.
class Project {
 public:
  explicit Project(bool output_folders = true);
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  fs::path root() const { return root_ / "proj"; }
  fs::path wsc() const { return root() / "resrl" / "WSC_data"; }

  /// Writes a file (path relative to WSC_data unless absolute).
  void write(const fs::path& rel, std::string_view content) const;
  std::string read(const fs::path& rel) const;
  bool exists(const fs::path& rel) const;
  /// Runs zarvo in WSC_data.
  RunResult run(std::string_view answers, int timeout_seconds = 60) const;
  RunResult run(std::string_view answers, RunOptions options) const;
  /// The folder that holds the whole tree (for RunOptions::chown_tree).
  fs::path top() const { return root_; }

 private:
  TempFolder folder_{"zarvo-test"};
  const fs::path root_ = folder_.path();
};

/// Whole-file helpers.
std::string read_file(const fs::path& p);
void write_file(const fs::path& p, std::string_view content);
/// Everything under `top`: each path and the bytes of a file ("(folder)" and
/// the like for what is not a file), to tell that nothing was touched.
std::map<std::string, std::string> tree_contents(const fs::path& top);

/// Lines joined with CR LF, each line ended.
std::string crlf(const std::vector<std::string>& lines);
/// The lines of a text split at CR LF (the last one ended).
std::vector<std::string> lines_of(std::string_view text);

/// Success when `lines` stand one after the other among the CR LF lines of
/// `text`; otherwise the text, for the failure message.
testing::AssertionResult has_lines(std::string_view text, const std::vector<std::string>& lines);

/// Answers for a typical run: "n", Enter, the years, the table, Enter.
std::string answers(int first_year, int last_year, int choice = 1);

/// A rules table with a header and the given rows.
std::string rules_table(const std::vector<std::string>& rows);

}  // namespace zarvo::test

#endif  // ZARVO_TESTS_E2E_HARNESS_H_
