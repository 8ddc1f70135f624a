// Notes in the user's words after a file could not be read or written: the
// file's absolute path, what the system said in plain terms, and the fix.
#ifndef ZARVO_IO_FILE_NOTES_H_
#define ZARVO_IO_FILE_NOTES_H_

#include <string>

namespace zarvo::io {

/// After a failed write of the file at local path `path` (empty: not a
/// file of a path, such as standard output) with error number `err`.
std::string write_failure_note(const std::string& path, int err);

/// When `err` says that no more files can be opened (EMFILE: the process's
/// limit of open files, which the note names; ENFILE: the system's), what
/// that means and the fix; else an empty text. Every note made from an
/// error number of an open takes it before any other fix.
std::string open_files_note(int err);

/// After a failed read of the file at local path `path` with error number
/// `err`.
std::string read_failure_note(const std::string& path, int err);

}  // namespace zarvo::io

#endif  // ZARVO_IO_FILE_NOTES_H_
