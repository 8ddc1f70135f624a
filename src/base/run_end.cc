/*
 * Turns early endings into an exit status and a report: stop() and fail() throw a RunEnd,
 * run_guarded catches it into an Ending, and report_ending writes that out.
 */
#include "base/run_end.h"

#include <exception>
#include <new>

namespace zarvo {

void stop(std::string_view message, std::string_view note) {
  // The message goes out without the program's name, which fail() puts in front of its own.
  throw RunEnd{kExitStop, printable(message), std::string(note)};
}

void fail(std::string_view where, std::string_view cause, std::string_view note) {
  std::string text(program_name());
  text += ": ";
  text += where;
  text += ": ";
  text += cause;
  throw RunEnd{kExitError, printable(text), std::string(note)};
}

void report_ending(const Ending& e) {
  if (!e.report.empty()) report(e.report);
  // note() would write a bare note line for an empty text, hence the check.
  if (!e.note.empty()) note(e.note);
}

std::string place(std::string_view name, long line) {
  std::string s(name);
  if (line > 0) {
    s += ", line ";
    s += std::to_string(line);
  }
  return s;
}

std::string out_of_memory_note() {
  // The line break in this text makes two note lines.
  return "the system gave the run no more memory: other programs hold it, or the limit of "
         "memory of this session (ulimit -v) is reached; close other programs or raise the "
         "limit, or ask for less at a time (fewer years, lakes or stations), and run again\n"
         "every file finished before then is complete; a file being replaced was not put in "
         "place, so its earlier version stays";
}

int guarded_main(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // Building the report needs memory too and may throw again; that is swallowed so that the exit
    // status is still returned.
    try {
      report_ending(
          {kExitError, std::string(program_name()) + ": out of memory", out_of_memory_note()});
    } catch (...) {
    }
    return kExitError;
  }
}

Ending run_guarded(const std::function<int()>& body) {
  Ending e;
  try {
    e.status = body();
  } catch (const RunEnd& end) {
    e.status = end.status;
    e.report = end.text;
    e.note = end.note;
  } catch (const std::bad_alloc&) {
    e.status = kExitError;
    e.report = std::string(program_name()) + ": out of memory";
    e.note = out_of_memory_note();
  } catch (const std::exception& ex) {
    e.status = kExitError;
    e.report = std::string(program_name()) + ": internal error: " + ex.what();
  }
  return e;
}

}  // namespace zarvo
