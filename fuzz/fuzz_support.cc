/*
 * Sets up what a fuzz target runs on: a project folder tree, files in it, and in-memory
 * descriptors. The tree's path sits in one static string, and while that is empty no tree exists
 * yet. File names are relative to the working folder, so enter_project_tree must come before
 * put_file and drop_file; memory_fd needs no folder.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zarvo::fuzz {
namespace {

std::string& tree_root() {
  static std::string root;
  return root;
}

void remove_tree() {
  if (tree_root().empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(tree_root(), ec);
}

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

void enter_project_tree() {
  if (!tree_root().empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zarvo-fuzz-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so pattern holds the real path from here on.
  if (!::mkdtemp(pattern.data())) die("mkdtemp");
  tree_root() = pattern;
  // tree_root's static string was built before this registration, so at exit the handler runs
  // first and still finds the path.
  std::atexit(remove_tree);
  namespace fs = std::filesystem;
  const fs::path proj = fs::path(pattern) / "proj";
  fs::create_directories(proj / "resrl" / "WSC_data");
  for (const char* folder :
       {"resrl_mrbhm", "resrl_natural", "level", "level_mrbhm", "level_natural"})
    fs::create_directories(proj / folder);
  if (::chdir((proj / "resrl" / "WSC_data").c_str()) != 0) die("chdir");
}

void put_file(const char* name, std::string_view content) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die(name);
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) die(name);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void drop_file(const char* name) { ::unlink(name); }

int memory_fd(const uint8_t* bytes, std::size_t size) {
  int fd = ::memfd_create("zarvo-fuzz", MFD_CLOEXEC);
  if (fd < 0) die("memfd_create");
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n <= 0) die("memfd write");
    done += static_cast<std::size_t>(n);
  }
  // The writes left the offset at the end, where a reader would see an empty file.
  if (::lseek(fd, 0, SEEK_SET) != 0) die("lseek");
  return fd;
}

}  // namespace zarvo::fuzz
