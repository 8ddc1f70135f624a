/*
 * Turns an error number from a failed open, read or write into a sentence that names the file and
 * a remedy. The read and write notes both ask open_files_note first, and an empty answer from it
 * means that the error is of another kind. Only then do they word a cause of their own.
 */
#include "io/file_notes.h"

#include <cerrno>
#include <cstdint>

#include "port/platform.h"

namespace zarvo::io {

std::string write_failure_note(const std::string& path, int err) {
  const std::string what = path.empty() ? std::string("the output") : port::absolute_path(path);
  std::string cause;
  // This must come before the switch: EMFILE and ENFILE have no case there and would reach the
  // default, which sends the user to check the disk.
  if (std::string n = open_files_note(err); !n.empty())
    return what + " could not be opened (" + port::error_text(err) + "): " + n;
  switch (err) {
    case ENOSPC:
      cause = "the disk that holds " + what + " is full: make room there and run again";
      break;
#ifdef EDQUOT
    // Where the platform does not define EDQUOT, the case drops out and the default covers such
    // errors.
    case EDQUOT:
      cause = "your disk quota is used up at " + what + ": make room and run again";
      break;
#endif
    case EFBIG:
      cause = what + " would grow past the file-size limit of this session (ulimit -f): " +
              "raise the limit and run again";
      break;
    case EPIPE:
      cause = "the program that read " + what + " ended before the run did";
      break;
    default:
      cause = what + " could not be written (" + port::error_text(err) +
              "): check the disk and run again";
  }
  // Added to each cause from the switch, but not to the early return above for a file that could
  // not be opened.
  return cause + "\nevery file finished before this one is complete; a file being replaced " +
         "was not put in place, so its earlier version stays";
}

std::string open_files_note(int err) {
  if (err == EMFILE) {
    // SIZE_MAX stands for no number to show, so the bracket is left out; a limit of 256 gives "
    // (ulimit -n is 256)".
    const std::size_t limit = port::open_files_limit();
    return "the run has as many files open as this session allows" +
           (limit != SIZE_MAX ? " (ulimit -n is " + std::to_string(limit) + ")" : std::string()) +
           ": raise the limit of open files (ulimit -n 1024) and run again";
  }
  if (err == ENFILE)
    return "the system has as many files open as it allows, for all its programs: close other "
           "programs (or raise the system's limit, fs.file-max) and run again";
  return "";
}

std::string read_failure_note(const std::string& path, int err) {
  if (std::string n = open_files_note(err); !n.empty())
    return port::absolute_path(path) + " could not be opened (" + port::error_text(err) + "): " + n;
  return "the system could not read " + port::absolute_path(path) + " (" + port::error_text(err) +
         "): check the disk or the network share it is on, or copy the file again, and run "
         "again";
}

}  // namespace zarvo::io
