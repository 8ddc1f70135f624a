#include "io/folder_lock.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "base/report.h"
#include "base/run_end.h"
#include "io/atomic_file.h"
#include "port/platform.h"

namespace zarvo::io {
namespace {

// FNV-1a: the tag of the hidden names of runs under the lock of a folder.
// Equal tags mean the same folder, and so the same lock; a folder reached by
// two paths (a link) gets two tags, which only leaves its leftovers to the
// runs that reach it by the same path.
uint64_t tag_of(std::string_view folder) {
  const bool fold = port::names_ignore_case();
  uint64_t h = 0xcbf29ce484222325u;
  for (char c : folder) {
    if (fold && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3u;
  }
  return h | 1;  // never 0, which means "no lock"
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) : path_(port::join_path(folder, kLockFile)) {
  const std::string real = port::real_path(folder);
  unsigned long holder = 0;
  int err = port::lock_file(path_, fd_, holder);
  if (err == EAGAIN) {
    std::string who = holder != 0 ? "another run (process " + std::to_string(holder) + ")"
                                  : std::string("another run");
    fail(real, who + " is working in this folder; this one did not start",
         "wait for the other run to end" +
             (holder != 0 ? ", or end it (kill " + std::to_string(holder) + ") if it hangs"
                          : std::string(", or end it if it hangs")) +
             "; a run that was killed never holds the folder");
  }
  if (err != 0) {
    fd_ = -1;
    // A folder the run cannot write in gets nothing from it: no log, no
    // leftovers to remove, nothing to mix.
    if (err != EACCES && err != EPERM && err != EROFS)
      warn("cannot lock the folder " + real + " (" + port::error_text(err) +
           "); another run could work in it at the same time");
    return;
  }
  set_lock_tag(tag_of(real));
  remove_leftovers(folder, true);
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  set_lock_tag(0);
  port::unlock_file(path_, fd_);
}

}  // namespace zarvo::io
