// Output files that replace an earlier file only when they are complete: the
// records go to a hidden temporary file in the target's folder, which is
// renamed over the target when the file is closed. A run that fails removes
// its temporary file and leaves the earlier file as it was.
#ifndef ZARVO_IO_ATOMIC_FILE_H_
#define ZARVO_IO_ATOMIC_FILE_H_

#include <memory>
#include <string>

#include "io/out.h"

namespace zarvo::io {

/// An output file. Files opened for replacement are written under a
/// temporary name in the same folder and renamed over the target when they
/// are closed, so an existing file is replaced only by a complete one.
class OutFile {
 public:
  /// `shown` is what reports call the file (the path when it is empty); with
  /// `behind`, full buffers are written by that thread.
  OutFile(int fd, std::string path, std::string temp_path, std::string shown = "",
          WriteBehind* behind = nullptr);
  ~OutFile();
  Out& out() { return out_; }
  /// Flushes, closes and (for a replacement) renames over the target.
  void close();
  /// Closes and removes the unfinished temporary file.
  void discard();

 private:
  Out out_;
  std::string path_;
  std::string temp_path_;
  bool open_ = true;
};

/// Opens `path` (a local path) for writing as a replacement: the records go
/// to a new temporary file in the same folder, renamed over `path` when the
/// file is closed. Returns 0, or the error number when the temporary file
/// cannot be created or `path` is a folder (EISDIR). Reports call the file
/// `shown` (the path when it is empty). With `behind`, full buffers are
/// written by that thread.
int open_replacement(const std::string& path, std::unique_ptr<OutFile>& file,
                     const std::string& shown = "", WriteBehind* behind = nullptr);

}  // namespace zarvo::io

#endif  // ZARVO_IO_ATOMIC_FILE_H_
