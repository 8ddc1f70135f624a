// Everything the run asks of the operating system: paths, opening, reading
// and writing files, replacing a file by another, the standard streams,
// interruption, the memory it may take and the clock.
//
// One implementation per system, chosen by the build: platform_posix.cc and
// platform_windows.cc. The rest of the program calls only these functions.
// Descriptors are the C run-time's small integers on both systems; calls
// that fail return -1 (or an error number) with errno values, so reports
// read the same everywhere.
#ifndef ZARVO_PORT_PLATFORM_H_
#define ZARVO_PORT_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::port {

/// Descriptors of the standard streams.
inline constexpr int kStdIn = 0;
inline constexpr int kStdOut = 1;
inline constexpr int kStdErr = 2;

/// The program's arguments after its name, in UTF-8 as every path and text
/// inside the program is. On POSIX the bytes of argv. On Windows the
/// command line's own UTF-16, converted (argv, in the ANSI code page, would
/// have changed every character outside it: a stroked L becomes a plain L,
/// and a folder of that name is another folder). `wrong` names an argument that cannot be converted
/// faithfully (an unpaired surrogate, or U+FFFD, the mark of a character lost before the program
/// got it) and is empty when all are.
std::vector<std::string> program_arguments(int argc, char** argv, std::string& wrong);
/// UTF-16 as UTF-8, or false for an unpaired surrogate.
bool utf8_from_utf16(std::u16string_view in, std::string& out);
/// UTF-8 as UTF-16, or false for bytes that are not UTF-8 (an overlong form,
/// an encoded surrogate, a sequence cut short).
bool utf16_from_utf8(std::string_view in, std::u16string& out);

/// A path composed with backslashes as the local system takes it: '/' for
/// '\' on POSIX, unchanged on Windows.
std::string native_path(std::string_view composed);
/// True for a character that ends a folder name in a local path.
bool is_separator(char c);
/// The separator put between a folder and a name.
char separator();
/// Splits a local path into its folder ("." when it has none) and its last
/// name.
void split_path(const std::string& path, std::string& folder, std::string& name);
/// A name in a folder that split_path gave.
std::string join_path(const std::string& folder, const std::string& name);

/// What is at a local path: 0 with `folder` set (and `size`, the bytes of a
/// file, when given), or the error number of the failure (ENOENT when
/// nothing is there).
int probe(const std::string& path, bool& folder, uint64_t* size = nullptr);
/// True when `path` is a folder itself, not a link to one (a symbolic link;
/// on Windows a junction or another reparse point): what a walk of folders
/// goes into.
bool plain_folder(const std::string& path);
/// Creates a folder (its parent must exist): 0, or the error number
/// (EEXIST when something is there already).
int make_folder(const std::string& path);
/// Makes `path` the working folder: 0 or the error number.
int change_folder(const std::string& path);
/// What change_folder(`path`) would meet, without changing the working
/// folder: 0 for a folder the process may work in, or the error number.
int check_folder(const std::string& path);

/// The folder this thread's relative paths are taken from: an absolute
/// path, or empty for the process's working folder. Every path a function
/// of port/ is given is resolved by it (relative ones joined to it), and
/// absolute_path() makes a relative path absolute from it; so a run called
/// as a library works in its project's folder without changing the
/// process's. A helper thread (base/threads.h) takes the folder of the
/// thread that starts it.
const std::string& thread_folder();
/// Makes `folder` the thread's folder (null: none) and returns the one it
/// had; the caller keeps the text alive meanwhile (ThreadFolder does).
const std::string* exchange_thread_folder(const std::string* folder);
/// `path` as the functions of port/ open it: joined to the thread's folder
/// when it is relative and the thread has one; else as given.
std::string in_thread_folder(const std::string& path);

/// While it lives, the thread's relative paths are taken from `folder`
/// (absolute; empty: the process's working folder).
class ThreadFolder {
 public:
  explicit ThreadFolder(std::string folder)
      : folder_(std::move(folder)), earlier_(exchange_thread_folder(&folder_)) {}
  ~ThreadFolder() { exchange_thread_folder(earlier_); }
  ThreadFolder(const ThreadFolder&) = delete;
  ThreadFolder& operator=(const ThreadFolder&) = delete;

 private:
  const std::string folder_;
  const std::string* const earlier_;
};
/// The names in a folder (none when it cannot be listed).
std::vector<std::string> list_folder(const std::string& folder);
/// How many times list_folder has been called in this process (what the
/// tests of the lookups count), and the count's step, taken by each system's
/// list_folder.
long folders_listed();
void count_folder_listed();

/// The error number of a path that names neither a regular file nor a
/// folder (a pipe, a device, a socket): above every system's own numbers.
inline constexpr int kNotAFile = 4096;
/// What an error number means, for reports: the system's text, or "not a
/// regular file" for kNotAFile.
std::string error_text(int err);

/// Opens an existing regular file to read: a descriptor, or -1 with errno
/// set (a folder gives EISDIR, anything else that is not a regular file
/// kNotAFile). The open never waits (a pipe without a writer) and nothing
/// but a regular file is read (a device could give bytes without end).
int open_read(const std::string& path);

/// Takes `bytes` of room on the disk for the file open at `fd` from `offset`
/// on, without changing its size or its bytes, where the system can; says
/// nothing when it cannot (the writes then find their room as they go).
void reserve_space(int fd, uint64_t offset, uint64_t bytes);
/// Gives back the room reserve_space took past the end of the file open at
/// `fd` (its size and bytes stay as they are).
void release_space_past(int fd);

/// Tells the system that the regular file at `path` is to be read soon, so
/// that what of it is not in memory is read meanwhile. Says nothing of a
/// file it cannot open; does nothing where the system has no such hint.
void will_read(const std::string& path);
/// Opens a file to write: created anew when `fresh` (failing if it
/// exists), else created or emptied. A descriptor, or -1 with errno set.
int open_write(const std::string& path, bool fresh);
/// Creates a new file to write (failing with EEXIST if the name exists) and
/// marks it as in use for as long as the descriptor stays open: it holds
/// the file's own advisory lock, which goes with the process, so a file
/// left by a process that was killed is free. A descriptor, or -1 with
/// errno set (EEXIST too when a process removing leftovers took the new
/// file for one: another name is to be taken).
int create_owned(const std::string& path);
/// Removes a file that create_owned made and that no running process holds
/// any longer (a leftover); a file in use, or one whose state cannot be
/// told (a file system without locks), stays.
void remove_if_unowned(const std::string& path);
/// read(2) and write(2): bytes moved, 0 at the end of a file, or -1 with
/// errno set (EINTR when a signal came first).
std::ptrdiff_t read(int fd, char* buf, std::size_t n);
std::ptrdiff_t write(int fd, const char* data, std::size_t n);
/// Writes all of data, retrying short writes and interrupted calls: 0, or
/// the error number of the failure.
int write_all(int fd, const char* data, std::size_t n);
/// 0, or -1 with errno set.
int close(int fd);
/// Starts writing a file's data to the disk without waiting for it, so that
/// a later sync_file of several files finds their writes under way together
/// (nothing to do where the system has no such call).
void start_sync(int fd);
/// Makes the data written to a file durable (it survives a power cut):
/// 0, or the error number of the failure.
int sync_file(int fd);
/// Makes the names in a folder durable (a rename into it survives a power
/// cut): 0, or the error number of the failure. Nothing to do on Windows,
/// where replace() writes the rename through.
int sync_folder(const std::string& folder);

/// Puts `from` in the place of `to`, replacing an existing file in one
/// step: 0 or an error number. `from` may be open (a file of create_owned
/// is renamed while it is still held, so that it is never free under its
/// temporary name).
int replace(const std::string& from, const std::string& to);
/// Gives the file at `from` a second name, `to` (which must not exist): 0 or
/// an error number (an immutable file, a file system without such links).
int link_file(const std::string& from, const std::string& to);
/// Removes a file, quietly.
void remove(const std::string& path);
/// Removes a folder when it is empty, quietly.
void remove_empty_folder(const std::string& path);
/// A number that tells this process from others running at the same time.
unsigned long process_number();
/// 64 bits that differ from one call to the next and from one process to
/// another (for temporary names; not for secrets).
uint64_t random_number();
/// The absolute path of an existing folder, links resolved where the system
/// has them; the path as given when it cannot be resolved.
std::string real_path(const std::string& folder);
/// The absolute form of a local path, existing or not, for what the run
/// shows its user: relative to the thread's folder (thread_folder) or
/// else the working folder, with "." and ".." taken
/// out by the letters of the path.
std::string absolute_path(const std::string& path);
/// Whether the process may create files in an existing folder: 0, or the
/// error number an attempt would meet (EACCES, EROFS).
int folder_writable(const std::string& folder);
/// Whether the process may write into an existing file (open it to write,
/// emptied): 0, or the error number an open would meet (EACCES, EROFS).
int file_writable(const std::string& path);
/// Whether a rename of another file over the file at `path` (in a folder
/// the process may create files in) would go through: 0, or the error
/// number it would meet. POSIX: in a folder with the sticky bit (as /tmp)
/// only the owner of the file or of the folder may replace it (EPERM).
/// Windows: a read-only file is never replaced (EACCES). Nothing there: 0.
int replace_problem(const std::string& path);

/// Takes the advisory lock of the lock file at `path`, creating the file
/// when it is missing, without waiting: 0 with `fd` set; EAGAIN when another
/// process holds it, with `holder` its process id (0 when the system cannot
/// tell); or the error number of a failure to create, open or lock the
/// file: ELOOP for a symbolic link (never followed: its target is never
/// created nor written), EISDIR for a folder, kNotAFile for anything else
/// that is not a regular file, ENOLCK (or EOPNOTSUPP) where the file system
/// has no locks. The lock goes with the process that holds it: a run that
/// is killed never blocks the next one.
int lock_file(const std::string& path, int& fd, unsigned long& holder);
/// Removes the lock file, then releases its lock. A process that opened the
/// file before it was removed and takes the lock afterwards sees that the
/// path no longer leads to it (lock_file checks), so removing cannot let two
/// processes hold the lock of one path.
void unlock_file(const std::string& path, int fd);
/// What lock_file(path) would meet now, found without creating, writing or
/// holding anything: 0 when the lock is free or its file missing in a folder
/// the process may create files in; EAGAIN with `holder` when another
/// process holds it; else the error number lock_file would return. On
/// Windows the lock is taken for an instant and let go (the system tells no
/// other way): a run starting in that instant is refused as by any run.
int look_at_lock(const std::string& path, unsigned long& holder);

/// Memory for one large array, straight from the system: `bytes` bytes of
/// zeros, or nullptr when they cannot be had. Where the system offers
/// large pages for such memory, it is asked for in them: the first touch of
/// every 2 MiB is one page fault rather than one per 4 KiB page.
void* map_memory(std::size_t bytes);
/// Gives back memory from map_memory, with the byte count it was asked for.
void unmap_memory(void* memory, std::size_t bytes);

/// Raises the number of files the process may have open to `wanted`, as
/// far as the system allows; returns the number it may have open.
std::size_t allow_open_files(std::size_t wanted);
/// The number of files the process may have open (RLIMIT_NOFILE), as
/// ulimit -n shows it; SIZE_MAX when there is no limit.
std::size_t open_files_limit();

/// True when the descriptor is a terminal or console.
bool is_terminal(int fd);
/// Readies the standard streams and the files, first thing in a program:
/// each of descriptors 0, 1 and 2 that is closed is opened on the null
/// device (else the next file opened would take its number, and the console
/// would be written into it); records leave exactly as written (no line end
/// translation); a closed pipe and a file-size limit give a write error
/// (EPIPE, EFBIG), not a signal that kills the program.
void prepare_standard_streams();
/// Calls `handler` with the signal's number when the user interrupts the
/// run (Ctrl-C: SIGINT), the terminal goes away (SIGHUP) or the system asks
/// the run to end (SIGTERM; on Windows also closing the console window,
/// logging off and shutting down). SIGINT and SIGHUP stay ignored when they
/// were at the start (a run in the background, under nohup). The handler
/// only sets a flag; a read that waits on the console then returns EINTR.
void catch_interrupts(void (*handler)(int));
/// The name of a signal that catch_interrupts reports ("SIGINT").
const char* interrupt_name(int sig);
/// Blocks (true) or unblocks (false) the signals of catch_interrupts in the
/// calling thread. A thread started while they are blocked keeps them blocked, so
/// that they always reach the run's own thread and interrupt its reads.
/// Nothing to do on Windows, where console events come on a thread of their
/// own.
void block_interrupts(bool block);

/// The local date and time.
struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};
LocalTime local_time();

/// Names the calling thread `role` where the system keeps thread names (the
/// first 15 characters), for `top -H` and profilers.
void name_thread(const char* role);

/// The processors the process may run on (its affinity, as `taskset`
/// sets it), at least 1.
int usable_processors();

/// Bytes the run can still take without risking the machine's memory:
/// the memory available now, bounded by the process's own limits.
uint64_t memory_available();

/// The local date as ccyymmdd and the time as hhmmss.sss.
struct ClockReading {
  std::string CDAY;  // 8 characters
  std::string TIME;  // 10 characters
};
ClockReading read_clock();

}  // namespace zarvo::port

#endif  // ZARVO_PORT_PLATFORM_H_
