/*
 * Keeps a table from unit numbers to open files and finds existing files even when the letter case
 * of a name differs. Text goes out through an OutFile, which either writes in place or fills a
 * temporary file that replaces the target at close. A unit is opened, used through reader() or
 * writer(), then closed; abandon_all() ends the units without putting temporary files in place.
 * Open calls return 0 or an errno value, while misuse of a unit and a failing close go through
 * fail().
 */
#include "textio/file_units.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "textio/interrupt.h"
#include "textio/platform.h"
#include "textio/run_end.h"

namespace zarvo::textio {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds the letters A to Z only, so names that differ in the case of an accented letter stay
// different.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Splits a local path into its folder ("." when none) and its last name.
void split(const std::string& path, std::string& folder, std::string& name) {
  // Ends just after the last separator, or at 0 when there is none: "out/a.csv" stops at 4, giving
  // folder "out" and name "a.csv".
  std::size_t slash = path.size();
  while (slash > 0 && !os::is_separator(path[slash - 1])) --slash;
  if (slash == 0) {
    folder = ".";
    name = path;
  } else {
    // A separator in first place is the root itself and must be kept: "/a" gives folder "/", not
    // an empty one.
    folder = path.substr(0, slash == 1 ? 1 : slash - 1);
    name = path.substr(slash);
  }
}

// A name in a folder that split() gave.
std::string join(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  if (os::is_separator(folder.back())) return folder + name;
  return folder + os::separator() + name;
}

}  // namespace

// Tries the name exactly as composed, and searches the folder's listing for another letter case
// only when that finds nothing.
std::optional<std::string> FolderCache::find(std::string_view composed) {
  std::string path = os::native_path(composed);
  if (path.empty()) return std::nullopt;
  bool folder_found = false;
  int err = os::probe(path, folder_found);
  if (err == 0) return path;
  // Only a missing file is worth a search; with another error, such as a denied access, the name
  // counts as not found.
  if (err != ENOENT) return std::nullopt;
  std::string folder, name;
  split(path, folder, name);
  if (name.empty()) return std::nullopt;
  auto it = folders_.find(folder);
  // Each folder is listed once and the listing kept, so a file created later is found by its exact
  // name but not by the search.
  if (it == folders_.end()) it = folders_.emplace(folder, os::list_folder(folder)).first;
  const std::string* match = nullptr;
  for (const std::string& n : it->second) {
    if (!same_ignoring_case(n, name)) continue;
    if (match) return std::nullopt;  // more than one: none is meant
    match = &n;
  }
  if (!match) return std::nullopt;
  return join(folder, *match);
}

// An empty `temp_path` marks a file written in place, which close() and discard() test for; an
// empty `shown` makes reports use the path.
OutFile::OutFile(int fd, std::string path, std::string temp_path, std::string shown,
                 WriteBehind* behind)
    : out_(fd, shown.empty() ? path : std::move(shown), Out::kFileBuffer, behind),
      path_(std::move(path)),
      temp_path_(std::move(temp_path)) {}

// A file still open here was never closed properly, so a half-written replacement does not reach
// its target.
OutFile::~OutFile() {
  if (open_) discard();
}

// The order matters: the text is flushed and the descriptor closed before the replacement, so the
// target gets its new content only after both succeeded.
void OutFile::close() {
  if (!open_) return;
  try {
    out_.flush();
  } catch (...) {
    discard();
    throw;
  }
  // Cleared before the steps that can fail, so the destructor does not close the same descriptor
  // again.
  open_ = false;
  int fd = out_.fd();
  if (fd >= 0 && os::close(fd) != 0) {
    // Saved at once, because os::remove() may change errno before the report is built.
    int err = errno;
    if (!temp_path_.empty()) os::remove(temp_path_);
    fail(out_.name(), std::string("close failed: ") + std::strerror(err));
  }
  if (!temp_path_.empty()) {
    if (int err = os::replace(temp_path_, path_)) {
      os::remove(temp_path_);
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
      // A failure is swallowed because the destructor calls discard(), and an exception leaving a
      // destructor ends the program.
      out_.flush();
    } catch (...) {
    }
    if (out_.fd() >= 0) os::close(out_.fd());
    return;
  }
  out_.settle();
  if (out_.fd() >= 0) os::close(out_.fd());
  os::remove(temp_path_);
}

FileUnits::FileUnits() : fln_(kFlnSlots, FileName(std::string_view())) {}

FileUnits::~FileUnits() { abandon_all(); }

// Slots count from 1, so slot 1 is fln_[0]; a number outside the table ends in fail() instead of a
// stray access.
FileName& FileUnits::FLN(long slot) {
  if (slot < 1 || slot > kFlnSlots)
    fail("FLN", "index " + std::to_string(slot) + " is out of range 1 to " +
                    std::to_string(kFlnSlots) + " (the file-name table has " +
                    std::to_string(kFlnSlots) + " slots)");
  return fln_[static_cast<std::size_t>(slot - 1)];
}

bool FileUnits::exists(std::string_view name) { return folders_.find(name).has_value(); }

FileUnits::Unit& FileUnits::unit(int number) {
  auto it = units_.find(number);
  if (it == units_.end()) fail("unit " + std::to_string(number), "no file is open on it");
  return it->second;
}

bool FileUnits::is_open(int number) const { return units_.count(number) != 0; }

// A unit already in use is closed first, which puts its pending replacement in place even if the
// new open then fails.
int FileUnits::open_old(int number, std::string_view name) {
  if (is_open(number)) close(number);
  std::optional<std::string> path = folders_.find(name);
  if (!path) return ENOENT;
  int fd = os::open_read(*path);
  if (fd < 0) return errno;
  Unit u;
  u.in = std::make_unique<LineReader>(
      fd, std::string(name) + " (unit " + std::to_string(number) + ")", true);
  units_.emplace(number, std::move(u));
  return 0;
}

int open_replacement(const std::string& path, std::unique_ptr<OutFile>& file,
                     const std::string& shown, WriteBehind* behind) {
  static unsigned temp_counter = 0;
  if (path.empty()) return ENOENT;
  bool is_folder = false;
  // Refused now, because a temporary file beside the folder would open without trouble and the
  // error would show only at close.
  if (os::probe(path, is_folder) == 0 && is_folder) return EISDIR;
  std::string folder, base;
  split(path, folder, base);
  // The process number keeps two runs apart and the counter two opens within one run: "a.csv" in
  // process 77 first becomes ".a.csv.zarvo-77-1.tmp". It sits in the target's folder so that the
  // final replacement stays on one file system.
  std::string temp = join(folder, "." + base + ".zarvo-" + std::to_string(os::process_number()) +
                                      "-" + std::to_string(++temp_counter) + ".tmp");
  int fd = os::open_write(temp, true);
  if (fd < 0) return errno;
  file = std::make_unique<OutFile>(fd, path, temp, shown, behind);
  return 0;
}

// Enters the unit in the table only once its file is open, so after an error return the number is
// free. All units opened here share one WriteBehind, created at the first call.
int FileUnits::open_new(int number, std::string_view name, bool replace_atomically) {
  if (is_open(number)) close(number);
  std::string path = os::native_path(name);
  // Reports name the file as it was composed, backslashes and all.
  const std::string shown = std::string(name) + " (unit " + std::to_string(number) + ")";
  // Big outputs (the run log, the release files) are written behind.
  if (!behind_) behind_ = std::make_unique<WriteBehind>();
  Unit u;
  if (replace_atomically) {
    if (int err = open_replacement(path, u.out, shown, behind_.get())) return err;
  } else {
    if (path.empty()) return ENOENT;
    bool is_folder = false;
    if (os::probe(path, is_folder) == 0) {
      if (is_folder) return EISDIR;
      set_aside(path);
    }
    int fd = os::open_write(path, false);
    if (fd < 0) return errno;
    u.out = std::make_unique<OutFile>(fd, path, std::string(), shown, behind_.get());
  }
  units_.emplace(number, std::move(u));
  return 0;
}

void FileUnits::set_aside(const std::string& path) {
  // Emptying a large earlier file (a long run's log) stalls while its cached
  // pages are dropped, and makes the file system write the new one out at
  // close; a fresh file costs neither. So the earlier file is moved aside
  // and removed on a helper thread while the run goes on.
  std::string folder, base;
  split(path, folder, base);
  std::string aside = join(folder, "." + base + ".zarvo-" +
                                       std::to_string(os::process_number()) + ".old");
  if (os::replace(path, aside) != 0) return;  // then it is emptied in place
  // `removal_` holds one helper at a time, so the earlier one is joined before it is overwritten.
  finish_removal();
  // The path is captured by copy because the helper can outlive this call.
  removal_ = start_helper_thread([aside] { os::remove(aside); });
}

void FileUnits::finish_removal() {
  if (removal_.joinable()) removal_.join();
}

// Gives the unit a writer whose text goes nowhere; callers can write and close as usual, and no
// file is created.
void FileUnits::open_discarding(int number, std::string_view name) {
  if (is_open(number)) close(number);
  Unit u;
  u.out = std::make_unique<OutFile>(Out::kDiscard, std::string(name), std::string());
  units_.emplace(number, std::move(u));
}

LineReader& FileUnits::reader(int number) {
  Unit& u = unit(number);
  if (!u.in) fail("unit " + std::to_string(number), "not open for reading");
  return *u.in;
}

Out& FileUnits::writer(int number) {
  Unit& u = unit(number);
  if (!u.out) fail("unit " + std::to_string(number), "not open for writing");
  return u.out->out();
}

void FileUnits::close(int number) {
  auto it = units_.find(number);
  if (it == units_.end()) return;
  Unit u = std::move(it->second);
  // Erased before the close, which can throw: the number is then free in either case and
  // close_all() cannot meet the same unit twice.
  units_.erase(it);
  if (u.out) u.out->close();
}

// A close that fails throws out of here and leaves the remaining units in the table, for
// abandon_all() to end.
void FileUnits::close_all() {
  while (!units_.empty()) close(units_.begin()->first);
  finish_removal();
}

void FileUnits::abandon_all() {
  for (auto& [number, u] : units_)
    if (u.out) u.out->discard();
  units_.clear();
  finish_removal();
}

}  // namespace zarvo::textio
