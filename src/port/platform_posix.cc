// The platform on POSIX systems (Linux).
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "port/platform.h"

namespace zarvo::port {

std::string native_path(std::string_view composed) {
  std::string p(composed);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool is_separator(char c) { return c == '/'; }

char separator() { return '/'; }

int probe(const std::string& path, bool& folder) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  folder = S_ISDIR(st.st_mode);
  return 0;
}

int make_folder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int change_folder(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }

std::vector<std::string> list_folder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

int open_read(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

int open_write(const std::string& path, bool fresh) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL : O_TRUNC), 0666);
}

std::ptrdiff_t read(int fd, char* buf, std::size_t n) { return ::read(fd, buf, n); }

std::ptrdiff_t write(int fd, const char* data, std::size_t n) { return ::write(fd, data, n); }

int close(int fd) { return ::close(fd); }

int replace(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void remove(const std::string& path) { ::unlink(path.c_str()); }

unsigned long process_number() { return static_cast<unsigned long>(::getpid()); }

namespace {

// Large pages are 2 MiB on x86-64 and most other systems that have them.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void* map_memory(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (bytes > SIZE_MAX - 2 * kLargePage) return nullptr;
  bytes = bytes == 0 ? page : (bytes + page - 1) / page * page;
  // Mapped with a large page's room to spare, then trimmed to start on a
  // large page: only whole, aligned large pages can back the memory.
  const std::size_t mapped = bytes + kLargePage;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
  const std::size_t head = aligned - start;
  if (head > 0) ::munmap(p, head);
  if (kLargePage - head > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), kLargePage - head);
#ifdef MADV_HUGEPAGE
  // Advice only: where the system has no large pages to give, small ones
  // serve.
  ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void unmap_memory(void* memory, std::size_t bytes) {
  if (memory) ::munmap(memory, bytes == 0 ? 1 : bytes);
}

bool is_terminal(int fd) { return ::isatty(fd) != 0; }

void prepare_standard_streams() { std::signal(SIGPIPE, SIG_IGN); }

void catch_interrupts(void (*handler)(int)) {
  // Without SA_RESTART, so that a blocked read returns EINTR.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void block_interrupts(bool block) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}


uint64_t memory_available() {
  uint64_t avail = 0;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        avail = kb * 1024ull;
        break;
      }
    }
    std::fclose(f);
  }
  if (avail == 0) {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long size = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) avail = static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
  }
  for (int which : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit lim;
    if (::getrlimit(which, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
        lim.rlim_cur < avail)
      avail = lim.rlim_cur;
  }
  return avail;
}


LocalTime local_time() {
  struct timeval tv;
  ::gettimeofday(&tv, nullptr);
  std::time_t secs = tv.tv_sec;
  std::tm local;
  ::localtime_r(&secs, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,      local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(tv.tv_usec / 1000)};
}


}  // namespace zarvo::port
