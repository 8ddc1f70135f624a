// The lock of the folder a run works in, so that two runs never work in one
// folder at the same time: their run logs would be spliced, their yearly or
// station files mixed.
//
// The lock is the system's advisory lock on a hidden file in the folder,
// `.zarvo.lock`: it goes with the process that holds it, so a run that is
// killed never blocks the next one. The file is removed when the lock is let
// go (port::unlock_file says why that cannot let two runs in). While it holds
// the lock, a run removes the leftovers of earlier runs that were killed
// (io/atomic_file.h).
#ifndef ZARVO_IO_FOLDER_LOCK_H_
#define ZARVO_IO_FOLDER_LOCK_H_

#include <string>

namespace zarvo::io {

/// The name of the lock file in the folder.
inline constexpr const char* kLockFile = ".zarvo.lock";

/// What the lock is taken for: a run's working folder, or the folder of its
/// coverage report (held while the report goes in place); or only looked at,
/// by a check (look_at_folder_lock).
enum class LockedFor { kRun, kReport, kCheck };

class FolderLock {
 public:
  /// Takes the lock of `folder` and removes the leftovers of killed runs in
  /// it. When another run holds the lock, ends the run (status 2) with one
  /// line naming the folder and, where the system tells, the other run's
  /// process id; nothing has been written then. A lock file that cannot be
  /// opened or locked (a symbolic link, which is never followed, a folder,
  /// a pipe, a file the run may not open) ends the run the same way. In a
  /// folder the run cannot write in (a read-only medium) the run writes
  /// nothing either, and goes on without the lock; where the system has no
  /// locks (some network file systems) it goes on with a warning. For a
  /// report, the lines say that the report was not written.
  explicit FolderLock(const std::string& folder, LockedFor what = LockedFor::kRun);
  /// Removes the lock file and lets the lock go.
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

/// For a check, which writes nothing: the lock of `folder` is looked at,
/// never taken, and its file neither created nor removed (nor the leftovers
/// of killed runs). What would end a run that takes it ends the check the
/// same way (status 2: another run holds it, a lock file that is a link or
/// a folder), the lines saying that the check did not start; a file system
/// without locks gets the run's warning.
void look_at_folder_lock(const std::string& folder);

}  // namespace zarvo::io

#endif  // ZARVO_IO_FOLDER_LOCK_H_
