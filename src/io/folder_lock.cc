#include "io/folder_lock.h"

#include <cerrno>
#include <string>

#include "base/report.h"
#include "base/run_end.h"
#include "io/atomic_file.h"
#include "io/file_notes.h"
#include "port/platform.h"

namespace zarvo::io {

namespace {

// A lock that could not be taken (`err`, lock_file's or look_at_lock's):
// ends the run (another run holds it; a lock file that is not a file of its
// own) or returns, when the run goes on without the lock. `refused` ends
// the lines that say the run did not start.
void lock_not_taken(int err, const std::string& folder, const std::string& path,
                    unsigned long holder, LockedFor what) {
  const bool report = what == LockedFor::kReport;
  const char* refused = report                      ? "this report was not written"
                        : what == LockedFor::kCheck ? "this check did not start"
                                                    : "this run did not start";
  const std::string real = port::real_path(folder);
  if (err == EAGAIN) {
    std::string who = holder != 0 ? "another run (process " + std::to_string(holder) + ")"
                                  : std::string("another run");
    fail(real,
         who + (report ? " is writing a report in this folder; " : " is working in this folder; ") +
             (what == LockedFor::kRun ? "this one did not start" : refused),
         "wait for the other run to end" +
             (holder != 0 ? ", or end it (kill " + std::to_string(holder) + ") if it hangs"
                          : std::string(", or end it if it hangs")) +
             "; a run that was killed never holds the folder");
  }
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
  if (port::probe(path, is_folder) == 0 && is_folder) err = EISDIR;
  if ((err == EACCES || err == EPERM || err == EROFS) && port::folder_writable(folder) != 0) return;
  const std::string why = err == ELOOP    ? std::string("it is a symbolic link")
                          : err == EISDIR ? std::string("it is a folder")
                                          : port::error_text(err);
  fail(port::join_path(real, kLockFile), "cannot lock the folder with it: " + why + "; " + refused,
       open_files_note(err));
}

}  // namespace

FolderLock::FolderLock(const std::string& folder, LockedFor what)
    : path_(port::join_path(folder, kLockFile)) {
  unsigned long holder = 0;
  int err = port::lock_file(path_, fd_, holder);
  if (err != 0) {
    fd_ = -1;
    lock_not_taken(err, folder, path_, holder, what);
    return;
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

void look_at_folder_lock(const std::string& folder) {
  const std::string path = port::join_path(folder, kLockFile);
  unsigned long holder = 0;
  if (int err = port::look_at_lock(path, holder))
    lock_not_taken(err, folder, path, holder, LockedFor::kCheck);
}

}  // namespace zarvo::io
