#include "io/folder_lock.h"

#include <cerrno>
#include <string>

#include "base/report.h"
#include "base/run_end.h"
#include "io/atomic_file.h"
#include "io/file_notes.h"
#include "port/platform.h"

namespace zarvo::io {

FolderLock::FolderLock(const std::string& folder, LockedFor what)
    : path_(port::join_path(folder, kLockFile)) {
  const bool report = what == LockedFor::kReport;
  const std::string real = port::real_path(folder);
  unsigned long holder = 0;
  int err = port::lock_file(path_, fd_, holder);
  if (err == EAGAIN) {
    std::string who = holder != 0 ? "another run (process " + std::to_string(holder) + ")"
                                  : std::string("another run");
    fail(real,
         who + (report ? " is writing a report in this folder; this report was not written"
                       : " is working in this folder; this one did not start"),
         "wait for the other run to end" +
             (holder != 0 ? ", or end it (kill " + std::to_string(holder) + ") if it hangs"
                          : std::string(", or end it if it hangs")) +
             "; a run that was killed never holds the folder");
  }
  if (err != 0) {
    fd_ = -1;
    // Only a file system without locks lets the run go on unlocked (with a
    // warning), and a folder the run cannot write in, which gets nothing from
    // it: no log, no leftovers to remove, nothing to mix. A lock file that is
    // a link, a folder or anything but a file of its own refuses the run, as
    // another run would: a second run would start beside the first.
    if (err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS) {
      warn("cannot lock the folder " + real + " (" + port::error_text(err) +
           "); another run could work in it at the same time");
      return;
    }
    bool is_folder = false;
    if (port::probe(path_, is_folder) == 0 && is_folder) err = EISDIR;
    if ((err == EACCES || err == EPERM || err == EROFS) && port::folder_writable(folder) != 0)
      return;
    const std::string why = err == ELOOP    ? std::string("it is a symbolic link")
                            : err == EISDIR ? std::string("it is a folder")
                                            : port::error_text(err);
    fail(port::join_path(real, kLockFile),
         "cannot lock the folder with it: " + why +
             (report ? "; this report was not written" : "; this run did not start"),
         open_files_note(err));
  }
  try {
    remove_leftovers(folder, true);
  } catch (...) {  // out of memory: the folder is let go again
    port::unlock_file(path_, fd_);
    fd_ = -1;
    throw;
  }
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  port::unlock_file(path_, fd_);
}

}  // namespace zarvo::io
