#include "io/file_units.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/interrupt.h"
#include "base/run_end.h"
#include "base/threads.h"
#include "io/atomic_file.h"
#include "port/platform.h"

namespace zarvo::io {
FileUnits::FileUnits() : fln_(kFlnSlots, FileName(std::string_view())) {}

FileUnits::~FileUnits() { abandon_all(); }

void FileUnits::lock_folder(const std::string& folder) {
  lock_ = std::make_unique<FolderLock>(folder);
}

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

int FileUnits::open_old(int number, std::string_view name) {
  if (is_open(number)) close(number);
  std::optional<std::string> path = folders_.find(name);
  if (!path) return ENOENT;
  int fd = port::open_read(*path);
  if (fd < 0) return errno;
  Unit u;
  u.in = std::make_unique<LineReader>(
      fd, std::string(name) + " (unit " + std::to_string(number) + ")", true);
  u.in->set_path(*path);
  units_.emplace(number, std::move(u));
  return 0;
}

int FileUnits::open_new(int number, std::string_view name, bool replace_atomically) {
  if (is_open(number)) close(number);
  std::string path = port::native_path(name);
  // Reports name the file as it was composed, backslashes and all.
  const std::string shown = std::string(name) + " (unit " + std::to_string(number) + ")";
  // Big outputs (the run log, the release files) are written behind, and
  // the replacements finished behind.
  if (!behind_) behind_ = std::make_unique<WriteBehind>();
  if (!closer_) closer_ = std::make_unique<CloseBehind>();
  closer_->check();  // a file closed earlier that could not be put in place
  Unit u;
  if (replace_atomically) {
    if (int err = open_replacement(path, u.out, shown, behind_.get(), closer_.get())) return err;
  } else {
    if (path.empty()) return ENOENT;
    bool is_folder = false;
    if (port::probe(path, is_folder) == 0) {
      if (is_folder) return EISDIR;
      set_aside(path);
    }
    int fd = port::open_write(path, false);
    if (fd < 0) return errno;
    try {
      u.out = std::make_unique<OutFile>(fd, path, std::string(), shown, behind_.get());
      // The run log grows to gigabytes in a long run, from its first byte.
      if (number == kUnitLog) u.out->out().set_reserve_ahead(true);
    } catch (...) {  // out of memory
      port::close(fd);
      throw;
    }
  }
  units_.emplace(number, std::move(u));
  return 0;
}

void FileUnits::set_aside(const std::string& path) {
  // Emptying a large earlier file (a long run's log) stalls while its cached
  // pages are dropped, and makes the file system write the new one out at
  // close; a fresh file costs neither. So the earlier file is moved aside
  // and removed on a helper thread while the run goes on.
  std::string aside = hidden_name(path, "old");
  if (port::replace(path, aside) != 0) return;  // then it is emptied in place
  finish_removal();
  try {
    removal_ = start_helper_thread("removal", [aside] { port::remove(aside); });
  } catch (...) {  // out of memory
    port::remove(aside);
    throw;
  }
  if (!removal_.joinable()) port::remove(aside);  // no thread for it
}

void FileUnits::finish_removal() {
  if (removal_.joinable()) removal_.join();
}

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
  // A replacement goes in place only when the run log holds every record
  // written before it: a log that cannot be written stops the run there,
  // before this file (and any later one) replaces its earlier version.
  if (number != kUnitLog && it->second.out && it->second.out->replaces()) {
    auto log = units_.find(kUnitLog);
    if (log != units_.end() && log->second.out) log->second.out->out().flush();
  }
  Unit u = std::move(it->second);
  units_.erase(it);
  if (u.out) u.out->close();
}

void FileUnits::close_all() {
  while (!units_.empty()) close(units_.begin()->first);
  if (closer_) closer_->settle();
  finish_removal();
}

void FileUnits::abandon_all() {
  for (auto& [number, u] : units_)
    if (u.out) u.out->discard();
  units_.clear();
  if (closer_) {
    try {
      closer_->settle();
    } catch (...) {
      // The run already ends with its own report (out of memory, too).
    }
  }
  finish_removal();
}

}  // namespace zarvo::io
