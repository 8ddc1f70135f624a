// How a run ends early, and how every ending becomes an exit status.
//
// Errors below the driver take one of two forms:
// - A failure that ends the run is thrown as a RunEnd and caught once, in
//   each program's main (run_guarded below): stop() for one of the run's stop
//   messages (status 1), fail() for a file, read or index error that no one
//   handles (status 2, a one-line report naming the file or the console, the
//   line where one applies and the cause), an interruption (128 + the
//   signal, base/interrupt.h).
// - An outcome the caller decides on is returned as a value: the status code
//   of an open (0, or the system's error number that a report shows after
//   "ios="), the status code of a record read (io/records.h), a free-form
//   read's ReadResult (textio/free_form_in.h), a bool.
// Nothing else is thrown on purpose; an exception of another kind reaching
// main (out of memory, say) is reported as an error, status 2.
#ifndef ZARVO_BASE_RUN_END_H_
#define ZARVO_BASE_RUN_END_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/report.h"

namespace zarvo {

inline constexpr int kExitStop = 1;
inline constexpr int kExitError = 2;

struct RunEnd {
  int status;
  std::string text;  // written alone on standard error as one record
  std::string note;  // plain words after it: what is wrong and the fix (report.h)
};

/// A stop with one of the run's stop messages (status 1), and its note.
[[noreturn]] void stop(std::string_view message, std::string_view note = {});

/// An unhandled file, read or index error (status 2). `where` names the file
/// (or the console) and the line where one applies; `cause` says what failed;
/// `note` says it in the user's terms, with the fix.
[[noreturn]] void fail(std::string_view where, std::string_view cause, std::string_view note = {});

/// "name, line n" or "name" when there is no line.
std::string place(std::string_view name, long line);

/// How a run ended: its exit status and the report for standard error
/// (empty when there is none).
struct Ending {
  int status = 0;
  std::string report;
  std::string note;  // shown after the report as note lines (report.h)
};

/// Writes an ending's report (when it has one) and its note to standard
/// error.
void report_ending(const Ending& ending);

/// The note after the run ran out of memory, on whichever thread.
std::string out_of_memory_note();

/// A program's whole main: running out of memory where run_guarded does
/// not watch (reading the command line, writing the ending) ends as inside
/// it, with status 2, the report and the memory note.
int guarded_main(const std::function<int()>& body);

/// Runs `body` and maps how it ends to an exit status: the status it
/// returns; a RunEnd's status and text; out of memory (with its note) or
/// another exception as an error (status 2) with a report naming the
/// program.
Ending run_guarded(const std::function<int()>& body);

}  // namespace zarvo

#endif  // ZARVO_BASE_RUN_END_H_
