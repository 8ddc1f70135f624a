// Reports on standard error: the one way both programs write there.
//
// A report is one line that starts with the program's name ("zarvo: ..."),
// ended by the program's line end: CR LF for zarvo, whose every record ends
// so, LF for zarvo-hydat. Warnings start "<name>: warning: " (a data problem;
// the run goes on); notes start "<name>: note: " (after a stop or an error
// report: what is wrong in the user's words, with absolute paths, and the
// fix). Both show bytes that are not printable ASCII as \xNN, so that text
// quoted from a file or a database never breaks or forges a line.
#ifndef ZARVO_BASE_REPORT_H_
#define ZARVO_BASE_REPORT_H_

#include <functional>
#include <string>
#include <string_view>

namespace zarvo {

/// The text with every byte outside printable ASCII written as \xNN, so
/// that a report quoting bytes from a file stays one line on the terminal
/// (a carriage return, a NUL, an escape) and shows what is really there (a
/// byte-order mark, a byte that is not UTF-8).
std::string printable(std::string_view text);

/// Names the program and its line end; called once, before anything else.
void set_program(std::string_view name, std::string_view line_end);
/// "zarvo" unless a program set another name.
std::string_view program_name();

/// Writes `line` and the program's line end to standard error in one write,
/// every byte outside printable ASCII shown as \xNN (see printable()): texts
/// quoted from files, databases and the command line can neither break the
/// line (and forge one of ours) nor steer the terminal. A failed write is
/// not reported (there is nowhere left to say it).
void report(std::string_view line);
/// report("<name>: warning: <text>").
void warn(std::string_view text);
/// One report("<name>: note: <line>") for each line of `text` (lines are
/// separated by '\n').
void note(std::string_view text);
/// While one is alive, every report of the process goes to `sink`, one line
/// each (escaped, without its line end), instead of standard error: a run
/// called as a library collects its warnings and notes so. One at a time.
class ReportSink {
 public:
  explicit ReportSink(std::function<void(std::string_view line)> sink);
  ~ReportSink();
  ReportSink(const ReportSink&) = delete;
  ReportSink& operator=(const ReportSink&) = delete;
};

/// Writes bytes to a standard stream as they are (usage texts, progress).
void write_stream(int fd, std::string_view text);

}  // namespace zarvo

#endif  // ZARVO_BASE_REPORT_H_
