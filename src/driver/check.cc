#include "driver/check.h"

#include <cerrno>

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo::driver {
namespace {

// The folder of a local path.
std::string parent_of(const std::string& path) {
  std::string folder, name;
  port::split_path(path, folder, name);
  return folder;
}

// What creating the folder `path` and the folders above it that are missing
// would meet: 0, or the error number (ENOTDIR where a file is in the way).
int folders_problem(const std::string& path) {
  bool folder = false;
  int err = port::probe(path, folder);
  if (err == 0) return folder ? 0 : ENOTDIR;
  if (err != ENOENT) return err;
  std::string parent, name;
  port::split_path(path, parent, name);
  if (parent == path || name.empty()) return 0;
  if (int e = folders_problem(parent)) return e;
  bool there = false;
  return port::probe(parent, there) == 0 ? port::folder_writable(parent) : 0;
}

}  // namespace

int run_log_problem(const std::string& name) {
  const std::string path = port::native_path(name);
  bool folder = false;
  const int err = port::probe(path, folder);
  if (err == ENOENT) return port::folder_writable(parent_of(path));
  if (err != 0) return err;
  if (folder) return EISDIR;
  // An earlier log is moved aside and a new one created; where the folder
  // does not let it be moved, it is emptied and written anew.
  if (port::folder_writable(parent_of(path)) == 0 && port::replace_problem(path) == 0) return 0;
  return port::file_writable(path);
}

void check_report_folder(const std::string& dir) {
  const std::string folder = port::native_path(dir);
  if (int err = folders_problem(folder))
    fail(folder, std::string("cannot create the folder: ") + port::error_text(err));
  const std::string lakes = port::join_path(folder, "lakes");
  bool there = false;
  if (port::probe(folder, there) != 0) return;  // made with its lakes/ folder by the report
  if (int err = port::folder_writable(folder))
    fail(folder, std::string("cannot write in the folder: ") + port::error_text(err));
  if (int err = folders_problem(lakes))
    fail(lakes, std::string("cannot create the folder: ") + port::error_text(err));
  if (port::probe(lakes, there) == 0) {
    if (int err = port::folder_writable(lakes))
      fail(lakes, std::string("cannot write in the folder: ") + port::error_text(err));
  }
}

}  // namespace zarvo::driver
