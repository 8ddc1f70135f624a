// The platform on POSIX systems (Linux).
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "port/faults.h"
#include "port/platform.h"

namespace zarvo::port {
namespace {

// A path as the system calls take it: as given, or joined to the thread's
// folder (port::thread_folder). Composed on the stack, so that the calls
// that remove or rename a file after a failure (out of memory among them)
// allocate nothing; only a path too long for it takes the heap.
class LocalPath {
 public:
  explicit LocalPath(const std::string& path) : given_(path.c_str()) {
    const std::string& folder = thread_folder();
    if (folder.empty() || path.empty() || path[0] == '/') return;
    if (folder.size() + 1 + path.size() < sizeof buf_) {
      std::memcpy(buf_, folder.data(), folder.size());
      buf_[folder.size()] = '/';
      std::memcpy(buf_ + folder.size() + 1, path.c_str(), path.size() + 1);
      given_ = buf_;
    } else {
      long_ = folder + "/" + path;
      given_ = long_.c_str();
    }
  }
  LocalPath(const LocalPath&) = delete;
  LocalPath& operator=(const LocalPath&) = delete;
  const char* c_str() const { return given_; }

 private:
  const char* given_;
  char buf_[2 * 4096];
  std::string long_;
};

}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv, std::string& wrong) {
  wrong.clear();
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string native_path(std::string_view composed) {
  std::string p(composed);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool is_separator(char c) { return c == '/'; }

char separator() { return '/'; }

int probe(const std::string& path, bool& folder, uint64_t* size) {
  struct stat st;
  if (::stat(LocalPath(path).c_str(), &st) != 0) return errno;
  folder = S_ISDIR(st.st_mode);
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return 0;
}

bool plain_folder(const std::string& path) {
  struct stat st;
  return ::lstat(LocalPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int make_folder(const std::string& path) {
  return ::mkdir(LocalPath(path).c_str(), 0777) == 0 ? 0 : errno;
}

int change_folder(const std::string& path) {
  return ::chdir(LocalPath(path).c_str()) == 0 ? 0 : errno;
}

int check_folder(const std::string& path) {
  // What chdir looks for: a folder, which the process may search.
  const LocalPath local(path);
  struct stat st;
  if (::stat(local.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::faccessat(AT_FDCWD, local.c_str(), X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

std::vector<std::string> list_folder(const std::string& folder) {
  std::vector<std::string> names;
  count_folder_listed();
  if (DIR* d = ::opendir(LocalPath(folder).c_str())) {
    try {
      while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    } catch (...) {  // out of memory
      ::closedir(d);
      throw;
    }
    ::closedir(d);
  }
  return names;
}

int open_read(const std::string& path) {
  // Without waiting: the open of a pipe that no one writes would wait for a
  // writer. What it is shows only once it is open.
  int fd = ::open(LocalPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode))
    err = kNotAFile;
  else if (int flags = ::fcntl(fd, F_GETFL);
           flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    err = errno;
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

int open_write(const std::string& path, bool fresh) {
  return ::open(LocalPath(path).c_str(),
                O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL : O_TRUNC), 0666);
}

namespace {

// An open file description lock on the whole file: unlike a process's
// record lock it conflicts with other descriptors of the same process too,
// and closing another descriptor of the file does not let it go.
int lock_whole_file(int fd, short type) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int create_owned(const std::string& path) {
  int fd = ::open(LocalPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  int err = lock_whole_file(fd, F_WRLCK);
  // Held by a process removing leftovers, which took the new file for one
  // and removes it; or removed by one before the lock, so that the name no
  // longer leads to this file. Either way another name is taken. (A file
  // system without locks leaves the file unmarked; leftovers there are not
  // removed, since no process can tell them from files in use.)
  struct stat mine, now;
  if (err == EAGAIN || err == EACCES ||
      (err == 0 && (::fstat(fd, &mine) != 0 || ::stat(LocalPath(path).c_str(), &now) != 0 ||
                    !same_file(mine, now)))) {
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

void remove_if_unowned(const std::string& path) {
  int fd = ::open(LocalPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  // Removed while the lock is held, so that a process that has just made
  // the file and locks it afterwards finds its name gone (create_owned).
  struct stat mine, now;
  if (::fstat(fd, &mine) == 0 && S_ISREG(mine.st_mode) && lock_whole_file(fd, F_RDLCK) == 0 &&
      ::lstat(LocalPath(path).c_str(), &now) == 0 && same_file(mine, now))
    ::unlink(LocalPath(path).c_str());
  ::close(fd);
}

std::ptrdiff_t read(int fd, char* buf, std::size_t n) { return ::read(fd, buf, n); }

void reserve_space(int fd, uint64_t offset, uint64_t bytes) {
#ifdef __linux__
  ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(bytes));
#else
  (void)fd, (void)offset, (void)bytes;
#endif
}

void release_space_past(int fd) {
#ifdef __linux__
  // A file cut to its own size gives back the room kept past its end.
  struct stat st;
  if (::fstat(fd, &st) == 0) (void)::ftruncate(fd, st.st_size);
#else
  (void)fd;
#endif
}

void will_read(const std::string& path) {
#ifdef POSIX_FADV_WILLNEED
  int fd = open_read(path);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  ::close(fd);
#else
  (void)path;
#endif
}

std::ptrdiff_t write(int fd, const char* data, std::size_t n) { return ::write(fd, data, n); }

int close(int fd) { return ::close(fd); }

void start_sync(int fd) {
#ifdef ZARVO_NO_SYNC
  (void)fd;
#else
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

int sync_file(int fd) {
#ifdef ZARVO_NO_SYNC
  (void)fd;
  return 0;
#else
  while (::fdatasync(fd) != 0)
    if (errno != EINTR) return errno;
  return 0;
#endif
}

int sync_folder(const std::string& folder) {
#ifdef ZARVO_NO_SYNC
  (void)folder;
  return 0;
#else
  int fd = ::open(LocalPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  while (::fsync(fd) != 0) {
    // A file system that cannot sync a folder (EINVAL) writes names through.
    if (errno != EINTR) {
      err = errno == EINVAL ? 0 : errno;
      break;
    }
  }
  ::close(fd);
  return err;
#endif
}

int replace(const std::string& from, const std::string& to) {
  return ::rename(LocalPath(from).c_str(), LocalPath(to).c_str()) == 0 ? 0 : errno;
}

int link_file(const std::string& from, const std::string& to) {
  return ::link(LocalPath(from).c_str(), LocalPath(to).c_str()) == 0 ? 0 : errno;
}

void remove(const std::string& path) { ::unlink(LocalPath(path).c_str()); }

void remove_empty_folder(const std::string& path) { ::rmdir(LocalPath(path).c_str()); }

unsigned long process_number() { return static_cast<unsigned long>(::getpid()); }

namespace {

// Large pages are 2 MiB on x86-64 and most other systems that have them.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void* map_memory(std::size_t bytes) {
  if (refuse_mapping()) return nullptr;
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

uint64_t random_number() {
  uint64_t r = 0;
  if (::getrandom(&r, sizeof r, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof r)) return r;
  // No entropy yet (early at boot): the time, the process and a count,
  // mixed (splitmix64).
  static std::atomic<uint64_t> count{0};
  struct timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  uint64_t z = static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec) +
               (static_cast<uint64_t>(::getpid()) << 40) + ++count * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::string real_path(const std::string& folder) {
  char* resolved = ::realpath(LocalPath(folder).c_str(), nullptr);
  if (!resolved) return folder;
  std::string path;
  try {
    path = resolved;
  } catch (...) {  // out of memory
    std::free(resolved);
    throw;
  }
  std::free(resolved);
  return path;
}

std::string absolute_path(const std::string& path) {
  std::string whole = path;
  if ((whole.empty() || whole[0] != '/') && !thread_folder().empty()) {
    whole = thread_folder() + "/" + path;
  } else if (whole.empty() || whole[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return path;
    try {
      whole = std::string(cwd) + "/" + path;
    } catch (...) {  // out of memory
      std::free(cwd);
      throw;
    }
    std::free(cwd);
  }
  // Lexically normal: no ".", no "..", no doubled or trailing slash.
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= whole.size()) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    std::string name = whole.substr(start, end - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(std::move(name));
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& n : names) out += "/" + n;
  return out.empty() ? "/" : out;
}

int folder_writable(const std::string& folder) {
  // The effective ids, as a file created there would have them.
  return ::faccessat(AT_FDCWD, LocalPath(folder).c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int file_writable(const std::string& path) {
  return ::faccessat(AT_FDCWD, LocalPath(path).c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int replace_problem(const std::string& path) {
  struct stat file, folder;
  if (::lstat(LocalPath(path).c_str(), &file) != 0) return 0;
  std::string parent, name;
  split_path(path, parent, name);
  if (::stat(LocalPath(parent).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return 0;
  const uid_t me = ::geteuid();
  return me == 0 || file.st_uid == me || folder.st_uid == me ? 0 : EPERM;
}

int look_at_lock(const std::string& path, unsigned long& holder) {
  holder = 0;
  // Opened as lock_file opens it, but never created: opening to write
  // changes nothing in the file.
  int f = ::open(LocalPath(path).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (f < 0) {
    const int err = errno;
    if (err != ENOENT) return err;
    std::string parent, name;
    split_path(path, parent, name);
    return folder_writable(parent);
  }
  struct stat st;
  int err = ::fstat(f, &st) != 0   ? errno
            : S_ISDIR(st.st_mode)  ? EISDIR
            : !S_ISREG(st.st_mode) ? kNotAFile
                                   : 0;
  if (err == 0) {
    // Asked, not taken. This process holds no lock of the file, so closing
    // the descriptor lets none go.
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(f, F_GETLK, &lock) != 0) {
      err = errno;
    } else if (lock.l_type != F_UNLCK) {
      if (lock.l_pid > 0) holder = static_cast<unsigned long>(lock.l_pid);
      err = EAGAIN;
    }
  }
  ::close(f);
  return err;
}

int lock_file(const std::string& path, int& fd, unsigned long& holder) {
  holder = 0;
  // A POSIX record lock (not an open-file lock or flock), because the
  // system tells who holds it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Never through a link (ELOOP), never waiting on a pipe; only a regular
    // file is a lock file.
    int f = ::open(LocalPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                   0666);
    if (f < 0) return errno;
    struct stat st;
    int not_file = ::fstat(f, &st) != 0   ? errno
                   : S_ISDIR(st.st_mode)  ? EISDIR
                   : !S_ISREG(st.st_mode) ? kNotAFile
                                          : 0;
    if (not_file != 0) {
      ::close(f);
      return not_file;
    }
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(f, F_SETLK, &lock) != 0) {
      int err = errno;
      if (err == EACCES || err == EAGAIN) {
        std::memset(&lock, 0, sizeof lock);
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(f, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_pid > 0)
          holder = static_cast<unsigned long>(lock.l_pid);
        err = EAGAIN;
      }
      ::close(f);
      return err;
    }
    // The process that held the lock may have removed the file between this
    // open and this lock: the lock is then on a file that the next process
    // will not find. Take the lock of the file the path leads to now.
    struct stat mine, now;
    if (::fstat(f, &mine) == 0 && ::stat(LocalPath(path).c_str(), &now) == 0 &&
        mine.st_dev == now.st_dev && mine.st_ino == now.st_ino) {
      fd = f;
      return 0;
    }
    ::close(f);
  }
  return EAGAIN;
}

void unlock_file(const std::string& path, int fd) {
  ::unlink(LocalPath(path).c_str());
  ::close(fd);
}

std::size_t allow_open_files(std::size_t wanted) {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
  if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < wanted) {
    struct rlimit more = lim;
    more.rlim_cur = lim.rlim_max == RLIM_INFINITY || lim.rlim_max > wanted ? wanted : lim.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &more) == 0) lim = more;
  }
  return lim.rlim_cur == RLIM_INFINITY || lim.rlim_cur > SIZE_MAX
             ? SIZE_MAX
             : static_cast<std::size_t>(lim.rlim_cur);
}

std::size_t open_files_limit() {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY ||
      lim.rlim_cur > SIZE_MAX)
    return SIZE_MAX;
  return static_cast<std::size_t>(lim.rlim_cur);
}

bool is_terminal(int fd) { return ::isatty(fd) != 0; }

void prepare_standard_streams() {
  for (int fd : {kStdIn, kStdOut, kStdErr}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, which is this one: those below are open.
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// The signals of catch_interrupts, in the order they are set up.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void catch_interrupts(void (*handler)(int)) {
  // Without SA_RESTART, so that a blocked read returns EINTR.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int sig : kInterrupts) {
    struct sigaction was;
    // A shell that starts a run in the background ignores SIGINT for it,
    // nohup ignores SIGHUP: the run keeps to that.
    if (sig != SIGTERM && sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

const char* interrupt_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

void block_interrupts(bool block) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kInterrupts) sigaddset(&set, sig);
  pthread_sigmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void name_thread(const char* role) {
#ifdef __linux__
  char name[16];
  std::snprintf(name, sizeof name, "%s", role);
  pthread_setname_np(pthread_self(), name);
#else
  (void)role;
#endif
}

int usable_processors() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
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
  // A limit of the process counts what it holds already: its address space
  // (the program, its libraries, the stacks of its threads) against
  // RLIMIT_AS, its data against RLIMIT_DATA.
  uint64_t held_kb[2] = {0, 0};
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) held_kb[0] = kb;
      if (std::sscanf(line, "VmData: %llu kB", &kb) == 1) held_kb[1] = kb;
    }
    std::fclose(f);
  }
  const int limits[2] = {RLIMIT_AS, RLIMIT_DATA};
  for (int k = 0; k < 2; ++k) {
    struct rlimit lim;
    if (::getrlimit(limits[k], &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) continue;
    const uint64_t held = held_kb[k] * 1024u;
    const uint64_t left = lim.rlim_cur > held ? lim.rlim_cur - held : 0;
    if (left < avail) avail = left;
  }
  return avail;
}

LocalTime local_time() {
  struct timeval tv;
  ::gettimeofday(&tv, nullptr);
  std::time_t secs = tv.tv_sec;
  std::tm local;
  ::localtime_r(&secs, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(tv.tv_usec / 1000)};
}

}  // namespace zarvo::port

#if defined(__GLIBC__)
// Allocations go through the forced faults of the tests (port/faults.h),
// then to the operator new that this program would otherwise have (the C++
// library's, or a sanitizer's): only the throwing forms are taken over, and
// the others and operator delete stay theirs. Weak, so that a runtime
// linked into the program with its own operator new keeps it.
namespace {

using NewFn = void* (*)(std::size_t);

// The C++ library's own way, where no operator new comes after this one (a
// program linked statically): malloc, and the new-handler while it fails.
void* malloc_new(std::size_t n) {
  for (;;) {
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    std::new_handler h = std::get_new_handler();
    if (!h) throw std::bad_alloc();
    h();
  }
}

NewFn next_new(const char* symbol, std::atomic<NewFn>& cached) {
  NewFn f = cached.load(std::memory_order_acquire);
  if (!f) {
    f = reinterpret_cast<NewFn>(::dlsym(RTLD_NEXT, symbol));
    if (!f) f = malloc_new;
    cached.store(f, std::memory_order_release);
  }
  return f;
}

std::atomic<NewFn> g_new{nullptr};
std::atomic<NewFn> g_new_array{nullptr};

}  // namespace

__attribute__((weak)) void* operator new(std::size_t n) {
  if (zarvo::port::refuse_allocation()) throw std::bad_alloc();
  return next_new("_Znwm", g_new)(n);
}

__attribute__((weak)) void* operator new[](std::size_t n) {
  if (zarvo::port::refuse_allocation()) throw std::bad_alloc();
  return next_new("_Znam", g_new_array)(n);
}
#endif
