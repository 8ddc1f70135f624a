// The platform on Windows (built with MinGW-w64).
//
// Files and the standard streams are in binary mode: a record ends in the
// CR LF the program writes, never CR CR LF, and a bare line feed stays bare.
// Paths are taken as composed, with their backslashes; the file system's
// own lookup already ignores letter case.
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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

int probe(const std::string& path, bool& folder) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return error_number(GetLastError());
  folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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
  return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int open_write(const std::string& path, bool fresh) {
  return _open(path.c_str(),
               _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (fresh ? _O_EXCL : _O_TRUNC),
               _S_IREAD | _S_IWRITE);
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

unsigned long process_number() { return GetCurrentProcessId(); }

void* map_memory(std::size_t bytes) {
  // Large pages need a privilege that programs seldom hold: small ones.
  return VirtualAlloc(nullptr, bytes == 0 ? 1 : bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap_memory(void* memory, std::size_t /*bytes*/) {
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

bool is_terminal(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

void prepare_standard_streams() {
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
