// Reports on standard error: the one way both programs write there.
//
// A report is one line that starts with the program's name ("zarvo: ..."),
// ended by the program's line end: CR LF for zarvo, whose every record ends
// so, LF for zarvo-hydat. Warnings start "<name>: warning: ".
#ifndef ZARVO_BASE_REPORT_H_
#define ZARVO_BASE_REPORT_H_

#include <string>
#include <string_view>

namespace zarvo {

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
/// Writes bytes to a standard stream as they are (usage texts, progress).
void write_stream(int fd, std::string_view text);

}  // namespace zarvo

#endif  // ZARVO_BASE_REPORT_H_
