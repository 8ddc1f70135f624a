// The platform on Windows (built with MinGW-w64).
//
// Files and the standard streams are in binary mode: a record ends in the
// CR LF the program writes, never CR CR LF, and a bare line feed stays bare.
// Paths are taken as composed, with their backslashes; the file system's
// own lookup already ignores letter case.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "port/faults.h"
#include "port/platform.h"

// The C run-time's own splitting of the command line, which it calls
// before wmain.
struct StartupInfo {
  int newmode;
};
extern "C" int __wgetmainargs(int* count, wchar_t*** args, wchar_t*** environment,
                              int expand_wildcards, StartupInfo* startup);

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

// A path as the wide-character calls take it. Each name in it is UTF-8, as
// the command line gives names and the program composes them; a name that
// is not (read from a file written in the ANSI code page) is taken in that
// code page, as the ANSI calls took every name.
std::wstring wide_name(std::string_view path) {
  std::wstring out;
  std::u16string name16;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view name = path.substr(start, end - start);
    if (utf16_from_utf8(name, name16)) {
      out.append(name16.begin(), name16.end());
    } else {
      const int n =
          MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(n > 0 ? n : 0));
      if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), &out[at], n);
    }
    if (end < path.size()) out += static_cast<wchar_t>(path[end]);
    start = end + 1;
  }
  return out;
}

// A path as the wide-character calls take it, from the thread's folder.
std::wstring wide(std::string_view path) { return wide_name(in_thread_folder(std::string(path))); }

// A name or path from the system in UTF-8; false for one that is not
// Unicode (an unpaired surrogate, which NTFS allows).
bool narrow(std::wstring_view in, std::string& out) {
  return utf8_from_utf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(in.data()), in.size()), out);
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

std::vector<std::string> program_arguments(int argc, char** argv, std::string& wrong) {
  wrong.clear();
  // The C run-time splits the UTF-16 command line by the same rules as the
  // ANSI one it gave main (no wildcards expanded).
  int count = 0;
  wchar_t** args = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo startup = {0};
  if (__wgetmainargs(&count, &args, &environment, 0, &startup) < 0 || !args)
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> given;
  for (int i = 1; i < count; ++i) {
    std::string text;
    if (!narrow(args[i], text)) {
      if (wrong.empty())
        wrong = "argument " + std::to_string(i) +
                " is not Unicode (it holds an unpaired surrogate): it cannot be taken as a name";
      continue;
    }
    if (wrong.empty() && text.find("\xEF\xBF\xBD") != std::string::npos)
      wrong = "argument " + std::to_string(i) + " '" + text +
              "' holds U+FFFD, the mark of a character lost before the program got it: give "
              "the name as it is written";
    given.push_back(std::move(text));
  }
  return given;
}

std::string native_path(std::string_view composed) { return std::string(composed); }

bool is_separator(char c) { return c == '\\' || c == '/'; }

char separator() { return '\\'; }

int probe(const std::string& path, bool& folder, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data))
    return error_number(GetLastError());
  folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (size) *size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return 0;
}

bool plain_folder(const std::string& path) {
  const DWORD a = GetFileAttributesW(wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

int make_folder(const std::string& path) {
  return CreateDirectoryW(wide(path).c_str(), nullptr) ? 0 : error_number(GetLastError());
}

int change_folder(const std::string& path) {
  return SetCurrentDirectoryW(wide(path).c_str()) ? 0 : error_number(GetLastError());
}

int check_folder(const std::string& path) {
  // What SetCurrentDirectory looks for: a folder.
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return error_number(GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : error_number(ERROR_DIRECTORY);
}

std::vector<std::string> list_folder(const std::string& folder) {
  std::vector<std::string> names;
  count_folder_listed();
  std::string pattern = folder;
  if (!pattern.empty() && !is_separator(pattern.back())) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW entry;
  HANDLE h = FindFirstFileW(wide(pattern).c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return names;
  std::string name;
  do {
    // A name that is not Unicode cannot be written in UTF-8: no lookup
    // finds it.
    if (narrow(entry.cFileName, name)) names.push_back(name);
  } while (FindNextFileW(h, &entry));
  FindClose(h);
  return names;
}

int open_read(const std::string& path) {
  bool folder = false;
  if (probe(path, folder) == 0 && folder) {
    errno = EISDIR;
    return -1;
  }
  int fd = _wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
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
  return _wopen(wide(path).c_str(),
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
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE,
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
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | DELETE,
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

void reserve_space(int, uint64_t, uint64_t) {}

void release_space_past(int) {}

void will_read(const std::string&) {}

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

namespace {

// Text for a console: the program's UTF-8, which a console would show in its
// own code page (437, 850...) as other characters. Text of characters
// outside ASCII goes through WriteConsoleW; a character cut between two
// writes waits for its other bytes. Bytes that are not UTF-8 go as they are,
// as does everything written to a file or a pipe.
std::mutex g_console_lock;
std::string g_console_pending[3];  // by standard descriptor

// The bytes at the end of `text` that begin a character without ending it.
std::size_t cut_short(std::string_view text) {
  std::size_t back = 0;
  while (back < 3 && back < text.size() &&
         (static_cast<unsigned char>(text[text.size() - 1 - back]) & 0xC0) == 0x80)
    ++back;
  if (back == text.size()) return 0;
  const unsigned char lead = static_cast<unsigned char>(text[text.size() - 1 - back]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > back + 1 ? back + 1 : 0;
}

// True when the text was written (all of it) to the console.
bool write_console(HANDLE h, int fd, const char* data, std::size_t n, bool& failed) {
  std::lock_guard<std::mutex> hold(g_console_lock);
  std::string& pending = g_console_pending[fd];
  bool outside_ascii = !pending.empty();
  for (std::size_t i = 0; i < n && !outside_ascii; ++i)
    outside_ascii = static_cast<unsigned char>(data[i]) >= 0x80;
  if (!outside_ascii) return false;
  std::string text = pending;
  text.append(data, n);
  const std::size_t cut = cut_short(text);
  std::u16string wide_text;
  if (!utf16_from_utf8(std::string_view(text).substr(0, text.size() - cut), wide_text)) {
    // Not UTF-8: the bytes held back go first, as they are.
    if (!pending.empty()) _write(fd, pending.data(), static_cast<unsigned>(pending.size()));
    pending.clear();
    return false;
  }
  pending = text.substr(text.size() - cut);
  for (std::size_t at = 0; at < wide_text.size();) {
    std::size_t k = std::min<std::size_t>(wide_text.size() - at, 4096);
    // A surrogate pair stays in one call.
    if (at + k < wide_text.size() && wide_text[at + k - 1] >= 0xD800 &&
        wide_text[at + k - 1] <= 0xDBFF)
      --k;
    DWORD put = 0;
    if (!WriteConsoleW(h, wide_text.data() + at, static_cast<DWORD>(k), &put, nullptr) ||
        put == 0) {
      failed = true;
      return true;
    }
    at += put;
  }
  return true;
}

}  // namespace

std::ptrdiff_t write(int fd, const char* data, std::size_t n) {
  if (n > kMaxTransfer) n = kMaxTransfer;
  if ((fd == kStdOut || fd == kStdErr) && n > 0) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode;
    bool failed = false;
    if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) &&
        write_console(h, fd, data, n, failed)) {
      if (failed) {
        errno = EIO;
        return -1;
      }
      return static_cast<std::ptrdiff_t>(n);
    }
  }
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
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 0;
    DWORD code = GetLastError();
    if (attempt == 5 || (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION))
      return error_number(code);
    Sleep(50 * (attempt + 1));
  }
}

int link_file(const std::string& from, const std::string& to) {
  return CreateHardLinkW(wide(to).c_str(), wide(from).c_str(), nullptr)
             ? 0
             : error_number(GetLastError());
}

void remove(const std::string& path) { DeleteFileW(wide(path).c_str()); }

void remove_empty_folder(const std::string& path) { RemoveDirectoryW(wide(path).c_str()); }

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
  const std::wstring given = wide(folder);
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n);
    n = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  std::string text;
  if (n == 0 || n >= full.size() || !narrow(std::wstring_view(full.data(), n), text)) return folder;
  return text;
}

std::string absolute_path(const std::string& path) { return real_path(path.empty() ? "." : path); }

int folder_writable(const std::string& folder) {
  // Windows tells no more than that a file could be made there: one is,
  // and goes again when its handle is closed.
  char name[64];
  std::snprintf(name, sizeof name, ".zarvo-probe-%016llx.tmp",
                static_cast<unsigned long long>(random_number()));
  const std::string path = join_path(folder, name);
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return error_number(GetLastError());
  CloseHandle(h);
  return 0;
}

namespace {

// The error of a lock on the byte lock_file locks, refused with `code`:
// EAGAIN when another process holds it, whose number (written at the start
// of the file) goes in `holder`.
int lock_refused(HANDLE h, DWORD code, unsigned long& holder) {
  if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) return error_number(code);
  char text[24] = {};
  DWORD got = 0;
  OVERLAPPED start = {};
  if (ReadFile(h, text, sizeof text - 1, &got, &start)) holder = std::strtoul(text, nullptr, 10);
  return EAGAIN;
}

}  // namespace

int lock_file(const std::string& path, int& fd, unsigned long& holder) {
  holder = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Shared for deleting too, so that the holder can remove the file while
    // another process has it open.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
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
      const int err = lock_refused(h, GetLastError(), holder);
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
  DeleteFileW(wide(path).c_str());
  _close(fd);
}

int look_at_lock(const std::string& path, unsigned long& holder) {
  holder = 0;
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int err = error_number(GetLastError());
    if (err != ENOENT) return err;
    std::string parent, name;
    split_path(path, parent, name);
    return folder_writable(parent);
  }
  // The byte lock_file locks, taken shared and let go at once.
  int err = 0;
  OVERLAPPED at = {};
  at.OffsetHigh = 1;
  if (LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    UnlockFileEx(h, 0, 1, 0, &at);
  } else {
    err = lock_refused(h, GetLastError(), holder);
  }
  CloseHandle(h);
  return err;
}

int file_writable(const std::string& path) {
  DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return error_number(GetLastError());
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

int replace_problem(const std::string& path) {
  DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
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

void name_thread(const char*) {}

int usable_processors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int n = 0;
    for (; process != 0; process &= process - 1) ++n;
    return n;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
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
