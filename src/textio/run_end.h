// The one way a run ends early: a RunEnd carried up to main.
//
// A stop with a message ends the run with status 1; an unhandled file or read
// error, an index out of range or the end of the console input ends it with
// status 2 after a one-line report. main writes the text alone on standard
// error, closes and keeps every file, and exits with the status.
#ifndef ZARVO_TEXTIO_RUN_END_H_
#define ZARVO_TEXTIO_RUN_END_H_

#include <string>
#include <string_view>

namespace zarvo {

/// The text with every byte outside printable ASCII written as \xNN, so
/// that a report quoting bytes from a file stays one line on the terminal
/// (a carriage return, a NUL, an escape) and shows what is really there (a
/// byte-order mark, a byte that is not UTF-8).
inline std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) {
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 15];
    } else {
      s += c;
    }
  }
  return s;
}

inline constexpr int kExitStop = 1;
inline constexpr int kExitError = 2;

/// The program name that starts every report ("zarvo: ..."); a companion
/// program sets its own before it does anything else.
inline std::string_view g_program_name = "zarvo";

struct RunEnd {
  int status;
  std::string text;  // written alone on standard error as one record
};

/// A stop with one of the run's stop messages (status 1).
[[noreturn]] inline void stop(std::string_view message) {
  throw RunEnd{kExitStop, printable(message)};
}

/// An unhandled file, read or index error (status 2). `where` names the file
/// (or the console) and the line where one applies; `cause` says what failed.
[[noreturn]] inline void fail(std::string_view where, std::string_view cause) {
  std::string text(g_program_name);
  text += ": ";
  text += where;
  text += ": ";
  text += cause;
  throw RunEnd{kExitError, printable(text)};
}

/// "name, line n" or "name" when there is no line.
inline std::string place(std::string_view name, long line) {
  std::string s(name);
  if (line > 0) {
    s += ", line ";
    s += std::to_string(line);
  }
  return s;
}

}  // namespace zarvo

#endif  // ZARVO_TEXTIO_RUN_END_H_
