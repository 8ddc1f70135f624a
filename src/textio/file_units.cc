#include "textio/file_units.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio/run_end.h"

namespace zarvo::textio {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Splits a local path into its folder ("." when none) and its last name.
void split(const std::string& path, std::string& folder, std::string& name) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

std::string native_path(std::string_view composed) {
  std::string p(composed);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::optional<std::string> FolderCache::find(std::string_view composed) {
  std::string path = native_path(composed);
  if (path.empty()) return std::nullopt;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return path;
  if (errno != ENOENT) return std::nullopt;
  std::string folder, name;
  split(path, folder, name);
  if (name.empty()) return std::nullopt;
  auto it = folders_.find(folder);
  if (it == folders_.end()) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
      ::closedir(d);
    }
    it = folders_.emplace(folder, std::move(names)).first;
  }
  const std::string* match = nullptr;
  for (const std::string& n : it->second) {
    if (!same_ignoring_case(n, name)) continue;
    if (match) return std::nullopt;  // more than one: none is meant
    match = &n;
  }
  if (!match) return std::nullopt;
  return folder == "." ? *match : folder + (folder == "/" ? "" : "/") + *match;
}

OutFile::OutFile(int fd, std::string path, std::string temp_path)
    : out_(fd, path), path_(std::move(path)), temp_path_(std::move(temp_path)) {}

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
  if (fd >= 0 && ::close(fd) != 0) {
    int err = errno;
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    fail(path_, std::string("close failed: ") + std::strerror(err));
  }
  if (!temp_path_.empty() && ::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    int err = errno;
    ::unlink(temp_path_.c_str());
    fail(path_, std::string("cannot replace the file: ") + std::strerror(err));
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
    if (out_.fd() >= 0) ::close(out_.fd());
    return;
  }
  if (out_.fd() >= 0) ::close(out_.fd());
  ::unlink(temp_path_.c_str());
}

FileUnits::FileUnits() : fln_(kFlnSlots, FileName(std::string_view())) {}

FileUnits::~FileUnits() { abandon_all(); }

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
  int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  Unit u;
  u.in = std::make_unique<LineReader>(
      fd, std::string(name) + " (unit " + std::to_string(number) + ")", true);
  units_.emplace(number, std::move(u));
  return 0;
}

int open_replacement(const std::string& path, std::unique_ptr<OutFile>& file) {
  static unsigned temp_counter = 0;
  if (path.empty()) return ENOENT;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  std::string folder, base;
  split(path, folder, base);
  std::string temp = (folder == "." ? std::string() : folder + "/") + "." + base + ".zarvo-" +
                     std::to_string(::getpid()) + "-" + std::to_string(++temp_counter) + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  file = std::make_unique<OutFile>(fd, path, temp);
  return 0;
}

int FileUnits::open_new(int number, std::string_view name, bool replace_atomically) {
  if (is_open(number)) close(number);
  std::string path = native_path(name);
  Unit u;
  if (replace_atomically) {
    if (int err = open_replacement(path, u.out)) return err;
  } else {
    if (path.empty()) return ENOENT;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    u.out = std::make_unique<OutFile>(fd, path, std::string());
  }
  units_.emplace(number, std::move(u));
  return 0;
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
  Unit u = std::move(it->second);
  units_.erase(it);
  if (u.out) u.out->close();
}

void FileUnits::close_all() {
  while (!units_.empty()) close(units_.begin()->first);
}

void FileUnits::abandon_all() {
  for (auto& [number, u] : units_)
    if (u.out) u.out->discard();
  units_.clear();
}

}  // namespace zarvo::textio
