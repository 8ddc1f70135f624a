/*
 * Turns a path and an error number into advice for the user. Both functions only build and return
 * the text; reporting it is left to the caller.
 */
#include "io/file_notes.h"

#include <cerrno>

#include "port/platform.h"

namespace zarvo::io {

std::string write_failure_note(const std::string& path, int err) {
  // An empty path gets a plain phrase instead: with EPIPE the note then begins "the program that
  // read the output ended before the run did".
  const std::string what = path.empty() ? std::string("the output") : port::absolute_path(path);
  std::string cause;
  switch (err) {
    case ENOSPC:
      cause = "the disk that holds " + what + " is full: make room there and run again";
      break;
#ifdef EDQUOT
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
  // Added to every cause, so each case above leaves its text without a full stop or line feed at
  // the end.
  return cause + "\nevery file finished before this one is complete; a file being replaced " +
         "was not put in place, so its earlier version stays";
}

std::string read_failure_note(const std::string& path, int err) {
  return "the system could not read " + port::absolute_path(path) + " (" + port::error_text(err) +
         "): check the disk or the network share it is on, or copy the file again, and run "
         "again";
}

}  // namespace zarvo::io
