// The platform on Windows (built with MinGW-w64).
//
// Files and the standard streams are in binary mode: a record ends in the
// CR LF the program writes, never CR CR LF, and a bare line feed stays bare.
// Paths are taken as composed, with their backslashes; the file system's
// own lookup already ignores letter case.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "port/faults.h"
#include "port/platform.h"

namespace zarvo::port {
namespace {

// The error number of a failed Windows call, as reports show it.
int error_number(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

// At most this many bytes go to one _read or _write (their count is an int).
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

void (*g_handler)(int) = nullptr;
HANDLE g_run_thread = nullptr;  // the thread that reads and writes
volatile LONG g_interrupted = 0;

// Console events come on a thread of their own: raise the flag, then cut
// short a read the run may be waiting in (a pipe read is not ended by
// Ctrl-C as a console read is), so the run sees EINTR as on POSIX. Wine
// cannot cancel a pipe read: there the run sees the interruption when the
// read returns.
void interrupt_run(int sig) {
  if (g_handler) g_handler(sig);
  InterlockedExchange(&g_interrupted, 1);
  if (g_run_thread) CancelSynchronousIo(g_run_thread);
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      interrupt_run(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      interrupt_run(SIGTERM);
      // The process ends when this returns: give the run the time the
      // system allows to remove its unfinished file and close the others.
      Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::string native_path(std::string_view composed) { return std::string(composed); }

bool is_separator(char c) { return c == '\\' || c == '/'; }

char separator() { return '\\'; }

int probe(const std::string& path, bool& folder, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return error_number(GetLastError());
  folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (size) *size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return 0;
}

int make_folder(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) ? 0 : error_number(GetLastError());
}

int change_folder(const std::string& path) {
  return SetCurrentDirectoryA(path.c_str()) ? 0 : error_number(GetLastError());
}

std::vector<std::string> list_folder(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  if (!pattern.empty() && !is_separator(pattern.back())) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA entry;
  HANDLE h = FindFirstFileA(pattern.c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(entry.cFileName);
  } while (FindNextFileA(h, &entry));
  FindClose(h);
  return names;
}

int open_read(const std::string& path) {
  bool folder = false;
  if (probe(path, folder) == 0 && folder) {
    errno = EISDIR;
    return -1;
  }
  int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  // A device (NUL, CON, a serial port) or a pipe is not a file to read.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
    _close(fd);
    errno = kNotAFile;
    return -1;
  }
  return fd;
}

int open_write(const std::string& path, bool fresh) {
  return _open(path.c_str(),
               _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (fresh ? _O_EXCL : _O_TRUNC),
               _S_IREAD | _S_IWRITE);
}

namespace {

// Takes the lock of a file that marks it as in use, without waiting: on a
// byte far past its end, so that the lock never stands in the way of its
// reads and writes.
bool lock_byte(HANDLE h) {
  OVERLAPPED at = {};
  at.OffsetHigh = 1;
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

}  // namespace

int create_owned(const std::string& path) {
  // Shared for deleting, so that the file can be renamed over its target
  // while it is still open and locked.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = error_number(GetLastError());
    return -1;
  }
  // Held, or already marked for deletion, by a process removing leftovers
  // that took the new file for one: another name is taken.
  FILE_STANDARD_INFO info;
  if (!lock_byte(h) || (GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) &&
                        info.DeletePending)) {
    CloseHandle(h);
    errno = EEXIST;
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return -1;
  }
  return fd;
}

void remove_if_unowned(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  // Marked for deletion while the lock is held (create_owned checks the
  // mark after taking its lock).
  if (lock_byte(h)) {
    FILE_DISPOSITION_INFO gone = {TRUE};
    SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
  }
  CloseHandle(h);
}

std::ptrdiff_t read(int fd, char* buf, std::size_t n) {
  SetLastError(0);
  int got = _read(fd, buf, static_cast<unsigned>(n < kMaxTransfer ? n : kMaxTransfer));
  if (got <= 0 && (GetLastError() == ERROR_OPERATION_ABORTED || g_interrupted)) {
    // Cut short by an interruption: Ctrl-C ends a console read at once,
    // and the console event, on a thread of its own, may come a moment
    // later; a read that could not be cut short ends as the input does.
    // Either way the run was interrupted, not at the end of its input.
    for (int k = 0; k < 40 && !g_interrupted; ++k) Sleep(25);
    errno = EINTR;
    return -1;
  }
  return got;
}

std::ptrdiff_t write(int fd, const char* data, std::size_t n) {
  int put = _write(fd, data, static_cast<unsigned>(n < kMaxTransfer ? n : kMaxTransfer));
  if (put == 0 && n > 0) {
    // A write that moves nothing on Windows means the disk is full.
    errno = ENOSPC;
    return -1;
  }
  return put;
}

int close(int fd) { return _close(fd); }

void start_sync(int) {}

int sync_file(int fd) {
#ifdef ZARVO_NO_SYNC
  (void)fd;
  return 0;
#else
  if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) return 0;
  return error_number(GetLastError());
#endif
}

int sync_folder(const std::string&) { return 0; }

int replace(const std::string& from, const std::string& to) {
  // A virus scanner or indexer may hold the file that was just closed for a
  // moment: try again a few times before giving up.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 0;
    DWORD code = GetLastError();
    if (attempt == 5 || (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION))
      return error_number(code);
    Sleep(50 * (attempt + 1));
  }
}

void remove(const std::string& path) { DeleteFileA(path.c_str()); }

void remove_empty_folder(const std::string& path) { RemoveDirectoryA(path.c_str()); }

unsigned long process_number() { return GetCurrentProcessId(); }

void* map_memory(std::size_t bytes) {
  if (refuse_mapping()) return nullptr;
  // Large pages need a privilege that programs seldom hold: small ones.
  return VirtualAlloc(nullptr, bytes == 0 ? 1 : bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap_memory(void* memory, std::size_t /*bytes*/) {
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

uint64_t random_number() {
  // The clock, the process and a count, mixed (splitmix64): names made
  // with it are created exclusively, so a repeat costs only a retry.
  static volatile LONG count = 0;
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  uint64_t z = static_cast<uint64_t>(t.QuadPart) + (uint64_t{GetCurrentProcessId()} << 40) +
               static_cast<uint64_t>(InterlockedIncrement(&count)) * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::string real_path(const std::string& folder) {
  char full[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return folder;
  return std::string(full, n);
}

std::string absolute_path(const std::string& path) { return real_path(path.empty() ? "." : path); }

int folder_writable(const std::string& folder) {
  // Windows tells no more than that a file could be made there: one is,
  // and goes again when its handle is closed.
  char name[64];
  std::snprintf(name, sizeof name, ".zarvo-probe-%016llx.tmp",
                static_cast<unsigned long long>(random_number()));
  const std::string path = join_path(folder, name);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return error_number(GetLastError());
  CloseHandle(h);
  return 0;
}

int lock_file(const std::string& path, int& fd, unsigned long& holder) {
  holder = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Shared for deleting too, so that the holder can remove the file while
    // another process has it open.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      // A lock file that its holder removed stays until every handle to it
      // is closed, and cannot be opened meanwhile: try again shortly.
      if (code == ERROR_ACCESS_DENIED && attempt < 5) {
        Sleep(20);
        continue;
      }
      return error_number(code);
    }
    // The lock is on one byte far past the end, so that the process number
    // written at the start stays readable to others.
    OVERLAPPED at = {};
    at.OffsetHigh = 1;
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      DWORD code = GetLastError();
      int err = error_number(code);
      if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
        char text[24] = {};
        DWORD got = 0;
        OVERLAPPED start = {};
        if (ReadFile(h, text, sizeof text - 1, &got, &start))
          holder = std::strtoul(text, nullptr, 10);
        err = EAGAIN;
      }
      CloseHandle(h);
      return err;
    }
    // Removed by the process that held it between this open and this lock:
    // take the lock of the file the path will lead to.
    FILE_STANDARD_INFO info;
    if (GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) &&
        info.DeletePending) {
      CloseHandle(h);
      Sleep(10);
      continue;
    }
    char text[24];
    int n = std::snprintf(text, sizeof text, "%lu\r\n", GetCurrentProcessId());
    DWORD put = 0;
    OVERLAPPED start = {};
    SetEndOfFile(h);
    WriteFile(h, text, static_cast<DWORD>(n), &put, &start);
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      CloseHandle(h);
      return EMFILE;
    }
    return 0;
  }
  return EAGAIN;
}

void unlock_file(const std::string& path, int fd) {
  DeleteFileA(path.c_str());
  _close(fd);
}

std::size_t allow_open_files(std::size_t) {
  // The C run-time's own limit of descriptors; Windows has none below it.
  return 2048;
}

std::size_t open_files_limit() { return 2048; }

bool is_terminal(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

void prepare_standard_streams() {
  // A stream the program was started without goes to the null device.
  for (int fd : {kStdIn, kStdOut, kStdErr}) {
    if (_get_osfhandle(fd) >= 0) continue;
    int null = _open("NUL", _O_RDWR | _O_BINARY);
    if (null >= 0 && null != fd) {
      _dup2(null, fd);
      _close(null);
    }
  }
  // Standard input too: the records read are the bytes sent, as on POSIX
  // (the reader itself drops the CR of a CR LF).
  _setmode(kStdIn, _O_BINARY);
  _setmode(kStdOut, _O_BINARY);
  _setmode(kStdErr, _O_BINARY);
}

void catch_interrupts(void (*handler)(int)) {
  g_handler = handler;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_run_thread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

const char* interrupt_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

void block_interrupts(bool) {}

LocalTime local_time() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

uint64_t memory_available() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  // Physical memory free now, bounded by what the process may still commit
  // (the page file) and address.
  uint64_t avail = status.ullAvailPhys;
  if (status.ullAvailPageFile < avail) avail = status.ullAvailPageFile;
  if (status.ullAvailVirtual < avail) avail = status.ullAvailVirtual;
  return avail;
}

}  // namespace zarvo::port
