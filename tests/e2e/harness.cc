/*
 * Runs a command-line program in a child process for end-to-end tests and gathers what it wrote
 * and how it ended. The child gets pipes or terminals as its standard streams, and one polling
 * loop feeds its input, collects its output, sends signals and watches the time limit. Once the
 * child has been reaped, its standard error is sorted into warnings, notes and the rest. Project
 * wraps this with a folder tree to run in, and the free functions at the end build input text and
 * check files and output.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zarvo::test {

// Only the time limit is set here; the other options keep the defaults of RunOptions.
RunResult run_program(const std::vector<std::string>& argv, const fs::path& cwd,
                      std::string_view input, int timeout_seconds) {
  RunOptions options;
  options.timeout_seconds = timeout_seconds;
  return run_program(argv, cwd, input, options);
}

namespace {

// Serves as both the user id and the group id.
constexpr uid_t kNobody = 65534;

// The iterator does not yield the top folder itself, so that is changed first. Entries go through
// lchown, which changes a symbolic link and not its target, so files outside the tree keep their
// owner.
void give_tree_to_nobody(const fs::path& top) {
  if (::chown(top.c_str(), kNobody, kNobody) != 0)
    throw std::runtime_error("chown " + top.string());
  for (const auto& e : fs::recursive_directory_iterator(top))
    if (::lchown(e.path().c_str(), kNobody, kNobody) != 0)
      throw std::runtime_error("chown " + e.path().string());
}

}  // namespace

// Gives a path as the program under test is expected to print it. The default program gets the
// resolved path; one chosen through the environment gets a drive letter and backslashes, so /tmp/a
// becomes Z:\tmp\a. If resolving fails, the path is used as given.
std::string shown_path(const fs::path& p) {
  std::error_code ec;
  fs::path whole = fs::weakly_canonical(p, ec);
  std::string text = (ec ? p : whole).string();
  if (program_under_test() == ZARVO_BINARY) return text;
  for (char& c : text)
    if (c == '/') c = '\\';
  return "Z:" + text;
}

namespace {

// Sorts the lines of standard error: the warnings and notes both programs
// add, and the rest.
void split_own_lines(RunResult& r) {
  std::size_t start = 0;
  while (start < r.err.size()) {
    std::size_t end = r.err.find('\n', start);
    // The line keeps its newline, so specified_err holds the unmatched lines byte for byte. A last
    // line without a newline runs to the end of the text.
    end = end == std::string::npos ? r.err.size() : end + 1;
    std::string_view line(r.err.data() + start, end - start);
    std::string_view text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    bool own = false;
    // The colon and space belong to each prefix, so "zarvo: " cannot match a line that starts with
    // "zarvo-hydat: ". As an example, "zarvo: warning: low flow\r\n" puts "low flow" in warnings,
    // while "zarvo: stopped" stays in specified_err.
    for (std::string_view program : {"zarvo: ", "zarvo-hydat: ", "zarvo-realtime: "}) {
      if (text.substr(0, program.size()) != program) continue;
      std::string_view rest = text.substr(program.size());
      if (rest.substr(0, 9) == "warning: ") {
        r.warnings.emplace_back(rest.substr(9));
        own = true;
      } else if (rest.substr(0, 6) == "note: ") {
        r.notes.emplace_back(rest.substr(6));
        own = true;
      }
    }
    if (!own) r.specified_err += line;
    start = end;
  }
}

}  // namespace

RunResult run_program(const std::vector<std::string>& argv, const fs::path& cwd,
                      std::string_view input, const RunOptions& options) {
  std::vector<std::string> command = argv;
  // Tests name the built programs by these constants; this is where an override from the
  // environment takes their place.
  if (command[0] == ZARVO_BINARY) command[0] = program_under_test();
  if (command[0] == ZARVO_HYDAT_BINARY) command[0] = hydat_under_test();
  if (command[0] == ZARVO_REALTIME_BINARY) command[0] = realtime_under_test();
  // For a user other than root the option changes nothing, since changing owners and switching
  // user here both need root.
  const bool drop_root = options.unprivileged && ::geteuid() == 0;
  if (drop_root && !options.chown_tree.empty()) give_tree_to_nobody(options.chown_tree);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe");
  // Each pair holds a pointer to the array, so openpty replaces the pipe ends in place: ends[0]
  // becomes the side read here and ends[1] the program's side. Raw mode keeps the terminal from
  // turning "\n" into "\r\n".
  for (auto [on, ends] : {std::pair{options.stderr_terminal, err_pipe},
                          std::pair{options.stdout_terminal, out_pipe}}) {
    if (!on) continue;
    close(ends[0]);
    close(ends[1]);
    struct termios raw;
    std::memset(&raw, 0, sizeof raw);
    cfmakeraw(&raw);
    if (openpty(&ends[0], &ends[1], nullptr, &raw, nullptr) != 0)
      throw std::runtime_error("openpty");
  }
  int in_file = -1;
  if (!options.input_file.empty()) {
    in_file = open(options.input_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_file < 0) throw std::runtime_error("cannot open " + options.input_file.string());
  }
  // A small pipe fills quickly, so a program with much to print is blocked in a write while
  // reading pauses after the awaited text.
  if (!options.signal_when.empty()) fcntl(out_pipe[1], F_SETPIPE_SZ, 4096);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The copies made by dup2 stay open across execv, even though in_file itself is marked
    // close-on-exec.
    dup2(in_file >= 0 ? in_file : in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // If the child kept its own copy of in_pipe[1], its standard input would never reach the end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    for (int fd : options.closed_streams) close(fd);
    // An ignored signal stays ignored across execv.
    for (int sig : options.ignored_signals) signal(sig, SIG_IGN);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (options.file_size_limit >= 0) {
      // Passing the limit raises this signal, whose default action ends the program. As this comes
      // after the ignored signals, it also overrides an entry for SIGXFSZ there.
      signal(SIGXFSZ, SIG_DFL);
      struct rlimit lim;
      lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(options.file_size_limit);
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(125);
    }
    if (!options.limits.empty()) {
      // Descriptors inherited from the test process would otherwise take up numbers under a limit
      // on open files.
      for (int fd = 3; fd < 4096; ++fd) close(fd);
      for (const auto& [resource, value] : options.limits) {
        struct rlimit lim;
        lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(value);
        if (setrlimit(static_cast<decltype(RLIMIT_NOFILE)>(resource), &lim) != 0) _exit(125);
      }
    }
    for (const std::string& e : options.environment) putenv(const_cast<char*>(e.c_str()));
    // The user id must go last, because without root the groups could no longer be changed. The
    // limits above are set earlier for the same reason: raising a hard limit needs privilege.
    if (drop_root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(125);
    std::vector<char*> args;
    for (const auto& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // No search through PATH takes place, and a relative program path is resolved from cwd, since
    // chdir has already run.
    execv(args[0], args.data());
    _exit(127);
  }
  // While this process held a write end of the output pipes, reading them would never report the
  // end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (in_file >= 0) close(in_file);
  // Writing to a program that has stopped reading then fails with an error instead of killing the
  // test process.
  signal(SIGPIPE, SIG_IGN);
  RunResult r;
  std::string all_input(input);
  std::size_t sent = 0;
  // Standard input ends once everything is sent, unless it is kept open
  // (until the text shows, with close_input_when_shown).
  bool input_ends = !options.keep_input_open;
  int in_fd = in_pipe[1];
  if (in_file >= 0 || (input.empty() && input_ends)) {
    close(in_fd);
    in_fd = -1;
  }
  fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
  bool out_open = true, err_open = true;
  using Clock = std::chrono::steady_clock;
  // One deadline covers both the polling loop and the wait for the exit that follows it.
  auto deadline = Clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool signalled = false;
  Clock::time_point next_signal{}, read_out_again{};
  while (out_open || err_open || (in_fd >= 0 && sent < all_input.size())) {
    auto now = Clock::now();
    if (now > deadline) {
      kill(pid, SIGKILL);
      r.timed_out = true;
      break;
    }
    // The search covers all text gathered so far, so a match split over two reads is still found.
    // This block runs at most once.
    if (!signalled && !options.signal_when.empty() &&
        (r.out.find(options.signal_when) != std::string::npos ||
         r.err.find(options.signal_when) != std::string::npos)) {
      signalled = true;
      if (options.when_shown) options.when_shown(pid);
      all_input += options.input_when_shown;
      if (options.close_input_when_shown) input_ends = true;
      // With nothing left to send, the write branch below will not run again, so the input has to
      // be closed here.
      if (in_fd >= 0 && input_ends && sent == all_input.size()) {
        close(in_fd);
        in_fd = -1;
      }
      // The callback may have taken a while, so the times below start from a fresh reading.
      now = Clock::now();
      next_signal = now;
      read_out_again = now + std::chrono::milliseconds(200);
    }
    // The first signal goes out at once and is repeated every 200 ms for as long as this loop
    // runs; signals_sent counts them.
    if (signalled && options.signal != 0 && now >= next_signal) {
      kill(pid, options.signal);
      ++r.signals_sent;
      next_signal = now + std::chrono::milliseconds(200);
    }
    pollfd fds[3];
    int n = 0;
    if (out_open && now >= read_out_again) fds[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0 && sent < all_input.size()) fds[n++] = {in_fd, POLLOUT, 0};
    // The 20 ms limit lets the deadline and the signal times be checked even when no descriptor is
    // ready.
    poll(fds, static_cast<nfds_t>(n), 20);
    for (int k = 0; k < n; ++k) {
      if (!fds[k].revents) continue;
      if (fds[k].fd == in_fd) {
        ssize_t w = write(in_fd, all_input.data() + sent, all_input.size() - sent);
        if (w > 0) sent += static_cast<std::size_t>(w);
        // A failed write means no more input can be delivered, so the rest is dropped and the
        // output is still read.
        if (w < 0 || (sent == all_input.size() && input_ends)) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t got = read(fds[k].fd, buf, sizeof buf);
      if (got > 0) {
        (fds[k].fd == out_pipe[0] ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || (got < 0 && errno != EAGAIN)) {
        // The end of a pipe shows as a read of 0 bytes, but a terminal whose program side is
        // closed reports an error, so both end the stream.
        if (fds[k].fd == out_pipe[0])
          out_open = false;
        else
          err_open = false;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  // A program that closed its output streams is waited for to the time
  // limit too.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      r.timed_out = true;
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Death by a signal is folded into the status as a shell does it: SIGKILL, number 9, gives 137.
  // The child itself exits with 125 if a limit or the change of user fails, 126 if chdir fails and
  // 127 if execv fails.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.killed_by_signal = WIFSIGNALED(status);
  split_own_lines(r);
  return r;
}

// The variable is read on each call, and one that is set but empty counts as unset.
std::string program_under_test() {
  const char* other = std::getenv("ZARVO_PROGRAM");
  return other && *other ? other : ZARVO_BINARY;
}

std::string hydat_under_test() {
  const char* other = std::getenv("ZARVO_HYDAT_PROGRAM");
  return other && *other ? other : ZARVO_HYDAT_BINARY;
}

std::string realtime_under_test() {
  const char* other = std::getenv("ZARVO_REALTIME_PROGRAM");
  return other && *other ? other : ZARVO_REALTIME_BINARY;
}

Project::Project(bool output_folders) {
  fs::create_directories(wsc());
  if (output_folders) fs::create_directories(root() / "level");
}

Project::~Project() = default;

// A relative name is placed under wsc(); an absolute one is used as it stands. read and exists
// follow the same rule.
void Project::write(const fs::path& rel, std::string_view content) const {
  write_file(rel.is_absolute() ? rel : wsc() / rel, content);
}

std::string Project::read(const fs::path& rel) const {
  return read_file(rel.is_absolute() ? rel : wsc() / rel);
}

bool Project::exists(const fs::path& rel) const {
  return fs::exists(rel.is_absolute() ? rel : wsc() / rel);
}

RunResult Project::run(std::string_view answers_text, int timeout_seconds) const {
  return run_program({ZARVO_BINARY}, wsc(), answers_text, timeout_seconds);
}

RunResult Project::run(std::string_view answers_text, RunOptions options) const {
  // Without this default the program could not write to a tree owned by root. A folder named by
  // the caller is kept.
  if (options.unprivileged && options.chown_tree.empty()) options.chown_tree = root_;
  return run_program({ZARVO_BINARY}, wsc(), answers_text, options);
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  // An empty file makes this insertion set the fail state of s, which is not checked, so the
  // result is simply an empty string.
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, std::string_view content) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Maps each path below top to its content, or to a marker in parentheses for what is not a regular
// file, so two snapshots of one tree can be compared directly.
std::map<std::string, std::string> tree_contents(const fs::path& top) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    std::string& what = files[e.path().string()];
    // Links are tested first because is_regular_file and is_directory follow them to the target.
    if (e.is_symlink())
      what = "(link to " + fs::read_symlink(e.path()).string() + ")";
    else if (e.is_regular_file())
      what = read_file(e.path());
    else
      what = e.is_directory() ? "(folder)" : "(not a file)";
  }
  return files;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Splits only at "\r\n", so a lone "\n" stays inside its line. A final "\r\n" adds no empty line:
// "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The wanted lines must match whole lines and follow one another without a gap. An empty list
// always succeeds.
testing::AssertionResult has_lines(std::string_view text, const std::vector<std::string>& want) {
  std::vector<std::string> got = lines_of(text);
  // Adding on the left avoids an unsigned subtraction that would wrap round when more lines are
  // wanted than the text has.
  for (std::size_t start = 0; start + want.size() <= got.size(); ++start) {
    std::size_t k = 0;
    while (k < want.size() && got[start + k] == want[k]) ++k;
    if (k == want.size()) return testing::AssertionSuccess();
  }
  std::string wanted;
  for (const auto& l : want) wanted += "  [" + l + "]\n";
  return testing::AssertionFailure() << "lines not found:\n" << wanted << "in:\n" << text;
}

// For 1990, 2000 and 1 the text is "n\n\n1990\n2000\n1\n\n".
std::string answers(int first_year, int last_year, int choice) {
  return "n\n\n" + std::to_string(first_year) + "\n" + std::to_string(last_year) + "\n" +
         std::to_string(choice) + "\n\n";
}

// Rows are added as given, without a check that they fill the twelve columns of the heading.
std::string rules_table(const std::vector<std::string>& rows) {
  std::vector<std::string> lines{
      "x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,"
      "init_elev,datum,depth"};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return crlf(lines);
}

}  // namespace zarvo::test
