#include "io/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo::io {

OutFile::OutFile(int fd, std::string path, std::string temp_path, std::string shown,
                 WriteBehind* behind)
    : out_(fd, shown.empty() ? path : std::move(shown), Out::kFileBuffer, behind),
      path_(std::move(path)),
      temp_path_(std::move(temp_path)) {}

OutFile::~OutFile() {
  if (open_) discard();
}

void OutFile::close() {
  if (!open_) return;
  try {
    out_.flush();
  } catch (...) {
    discard();
    throw;
  }
  open_ = false;
  int fd = out_.fd();
  if (fd >= 0 && port::close(fd) != 0) {
    int err = errno;
    if (!temp_path_.empty()) port::remove(temp_path_);
    fail(out_.name(), std::string("close failed: ") + std::strerror(err));
  }
  if (!temp_path_.empty()) {
    if (int err = port::replace(temp_path_, path_)) {
      port::remove(temp_path_);
      fail(out_.name(), std::string("cannot replace the file: ") + std::strerror(err));
    }
  }
}

void OutFile::discard() {
  if (!open_) return;
  open_ = false;
  if (temp_path_.empty()) {
    // A file rewritten in place (the run log) keeps what was written.
    try {
      out_.flush();
    } catch (...) {
    }
    if (out_.fd() >= 0) port::close(out_.fd());
    return;
  }
  out_.settle();
  if (out_.fd() >= 0) port::close(out_.fd());
  port::remove(temp_path_);
}

int open_replacement(const std::string& path, std::unique_ptr<OutFile>& file,
                     const std::string& shown, WriteBehind* behind) {
  static unsigned temp_counter = 0;
  if (path.empty()) return ENOENT;
  bool is_folder = false;
  if (port::probe(path, is_folder) == 0 && is_folder) return EISDIR;
  std::string folder, base;
  port::split_path(path, folder, base);
  std::string temp = port::join_path(folder, "." + base + ".zarvo-" + std::to_string(port::process_number()) +
                                      "-" + std::to_string(++temp_counter) + ".tmp");
  int fd = port::open_write(temp, true);
  if (fd < 0) return errno;
  file = std::make_unique<OutFile>(fd, path, temp, shown, behind);
  return 0;
}

}  // namespace zarvo::io
