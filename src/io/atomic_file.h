// Output files that replace an earlier file only when they are complete: the
// records go to a hidden temporary file in the target's folder; when the file
// is closed its data is made durable, it is renamed over the target, and the
// rename is made durable. A run that fails removes its temporary file and
// leaves the earlier file as it was; after a power cut the target is the
// earlier file or the complete new one, never an empty or partial one.
//
// Hidden names: `.NAME.zarvo-PROCESS-RANDOM.tmp` for a temporary file and
// `.NAME.zarvo-PROCESS-RANDOM.old` for an earlier file set aside
// (io/file_units), PROCESS the process number and RANDOM a random number,
// 16 hexadecimal digits each: a name is created exclusively, and taken again
// with another RANDOM when it exists.
//
// A temporary file holds its own advisory lock from its creation until it
// is renamed over its target (port::create_owned), and the lock goes with
// the process. So any run, whatever its working folder and whether it holds
// a folder lock, tells a leftover of a run that was killed (free) from a
// file in use (held), and removes the leftovers in every folder it writes
// into. Files set aside are removed by the run of their working folder.
#ifndef ZARVO_IO_ATOMIC_FILE_H_
#define ZARVO_IO_ATOMIC_FILE_H_

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/out.h"
#include "io/worker.h"

namespace zarvo::io {

/// A new hidden name beside `path`: `.NAME.zarvo-PROCESS-RANDOM.<kind>`.
std::string hidden_name(const std::string& path, const char* kind);
/// True for a hidden name of a temporary file or of a file set aside
/// (`.NAME.zarvo-PROCESS-RANDOM.tmp` or `.old`), whatever run made it.
bool is_hidden_file(std::string_view name);
/// Removes the leftovers in `folder`: temporary files that no running
/// process holds and (with `set_aside_too`, under the folder's lock) files
/// set aside.
void remove_leftovers(const std::string& folder, bool set_aside_too);

/// A thread that finishes replacement files behind the run, in the order
/// handed over: it makes each file's data durable, closes it, renames it over
/// its target and makes the rename durable, while the run goes on formatting.
/// The files waiting when it turns to them are finished as one batch: their
/// writes go to the disk together, then each is synced and renamed, then
/// each folder is synced once, so that a slow disk costs a few waits per
/// batch rather than per file. After a failure, the files handed over later
/// are removed unfinished.
/// One thread that removes the paths handed to it, in order, a failure
/// passed over: the earlier versions of replaced files, whose removal (their
/// blocks given back, on some disks a discard that waits for the device)
/// need not hold up the files still to be put in place. Without the thread,
/// each is removed as it is handed over.
class Removals final : Worker {
 public:
  Removals();
  /// Removes what was handed over, then ends the thread.
  ~Removals();
  void add(std::string path);

 private:
  bool has_work() const override { return !paths_.empty(); }
  void work(std::unique_lock<std::mutex>& lock) override;

  std::deque<std::string> paths_;
};

class CloseBehind final : Worker {
 public:
  CloseBehind();
  /// Finishes the files handed over, then ends the thread.
  ~CloseBehind();

  /// Hands over a complete temporary file (all its data written). Waits
  /// while kPending files are waiting to be finished, or while the files it
  /// holds would take more descriptors than the process may spare.
  void submit(int fd, std::string temp, std::string target, std::string shown);
  /// Ends the run with the report of a file that could not be finished.
  /// Does not wait.
  void check();
  /// Waits until every file handed over is finished, then check().
  void settle();

 private:
  struct Job {
    int fd;
    std::string temp, target, shown;
  };
  bool has_work() const override { return !queue_.empty(); }
  void work(std::unique_lock<std::mutex>& lock) override;
  // Finishes a batch; the first failure's place and cause when there is one.
  void finish_batch(std::deque<Job>& batch, bool failed_before, std::string& where,
                    std::string& cause);
  // Syncs the batch's files on up to kSyncThreads threads (this one among
  // them): each one's error number into `synced`.
  static void sync_side_by_side(const std::deque<Job>& batch, std::vector<int>& synced);

  // Files waiting at most: each holds a descriptor, its data is in the
  // system's cache already.
  static constexpr std::size_t kPending = 16;
  // Descriptors left to the run's own files (the standard streams, the
  // folder's lock, the run log, the file being written, the report's, a
  // folder being synced, a database) when the limit of open files is low.
  static constexpr std::size_t kKeptFree = 12;
  static constexpr std::size_t kSyncThreads = 4;
  std::deque<Job> queue_;
  std::deque<Job> batch_;                    // the batch being finished
  std::size_t held_max_ = 2 * kPending;      // files waiting and being finished, at most
  std::size_t in_batch_ = 0;                 // files of the batch being finished
  bool busy_ = false;                        // a job taken from the queue is being finished
  std::string failed_where_, failed_cause_;  // the first failure
  std::exception_ptr failed_error_;          // or what was thrown (out of memory)
  // The earlier versions replaced are removed by a few threads side by
  // side (their waits for the device overlap), handed out in turn.
  static constexpr std::size_t kRemovalThreads = 4;
  std::array<std::unique_ptr<Removals>, kRemovalThreads> removals_;
  std::size_t next_removal_ = 0;
  std::vector<int> synced_;  // the sync of each file of the batch
};

class ReplacementSet;

/// An output file. Files opened for replacement are written under a
/// temporary name in the same folder and renamed over the target when they
/// are closed, so an existing file is replaced only by a complete one.
class OutFile {
 public:
  /// `shown` is what reports call the file (the path when it is empty); with
  /// `behind`, full buffers are written by that thread; with `closer`, a
  /// replacement is finished by that thread.
  OutFile(int fd, std::string path, std::string temp_path, std::string shown = "",
          WriteBehind* behind = nullptr, CloseBehind* closer = nullptr);
  ~OutFile();
  Out& out() { return out_; }
  /// True for a file written under a temporary name, to replace its target.
  bool replaces() const { return !temp_path_.empty(); }
  /// Flushes, then closes it; a replacement is made durable and renamed over
  /// the target (by the closer, when there is one: its failure is reported
  /// by the closer's check).
  void close();
  /// A replacement that goes in place with others: flushes it, starts its
  /// writing out to the disk, and hands it to `set`, which makes it durable
  /// and puts it in place with the rest (or removes it).
  /// With `first`, it goes in place before the files handed over earlier.
  void close_into(ReplacementSet& set, bool first = false);
  /// Closes and removes the unfinished temporary file.
  void discard();

 private:
  /// Flushes what is buffered and marks the file closed; a flush that fails
  /// discards the file and throws. False when it was closed already.
  bool finish_writing();
  /// Copies of the file's names for the closer or a set; when they cannot
  /// be had, the file is closed and removed, and the failure thrown.
  void take_names(int fd, std::string& temp, std::string& target, std::string& shown);

  Out out_;
  std::string path_;
  std::string temp_path_;
  CloseBehind* closer_;
  bool open_ = true;
};

/// Replacements that go in place together, so that files that belong
/// together (the coverage report's) are all new or all as they were: each
/// is complete and durable under its temporary name before any is renamed
/// over its target, and the earlier file of each target keeps a second,
/// hidden name (`.NAME.zarvo-PROCESS-RANDOM.old`) until all of them are in
/// place: when one cannot be replaced (an immutable file, on Windows a file
/// held open without delete sharing), those replaced before it are put back
/// (and those that were new removed). Their writing out to the disk is started as each is
/// handed over and waited for when they are put in place, so that the disk
/// writes them together (one commit of the file system covers many) rather
/// than one after the other. A set that is not put in place (a write
/// failed, the run was interrupted) removes its temporary files when it
/// goes. Each file stays open and held as in use meanwhile (as many as the
/// process may open; past that, made durable and held closed).
class ReplacementSet {
 public:
  /// For `files` files (the limit of open files is raised for them where
  /// the system allows).
  explicit ReplacementSet(std::size_t files);
  ~ReplacementSet();
  ReplacementSet(const ReplacementSet&) = delete;
  ReplacementSet& operator=(const ReplacementSet&) = delete;

  /// Takes a complete temporary file whose writing out has started
  /// (OutFile::close_into).
  /// With `first`, it goes in place before those taken earlier.
  void hold(int fd, std::string temp, std::string target, std::string shown, bool first = false);
  /// Makes every file durable, then renames each over its target, in the
  /// order taken, and makes the renames durable; then removes the earlier
  /// files' second names. A failure ends the run with a report naming the
  /// file, every target as it was.
  void put_in_place();

 private:
  struct Held {
    int fd;  // -1 once closed
    std::string temp, target, shown;
    std::string earlier;  // the earlier file's second name, once in place
    bool moved = false;   // set aside by a rename (no second name could be made)
  };
  // Puts `held` in place, the earlier file kept under a second name: 0 or
  // the error number, the target then as it was.
  int replace_keeping_earlier(Held& held);
  // Puts back the earlier files of the first `count` files, in place.
  void put_back(std::size_t count);
  std::vector<Held> held_;
  std::size_t open_budget_;    // files it may keep open
  std::size_t held_open_ = 0;  // files it keeps open
};

/// Opens `path` (a local path) for writing as a replacement: the records go
/// to a new temporary file in the same folder, held as in use until it is
/// renamed over `path` when the file is closed. The first replacement in a
/// folder removes the leftovers there. Returns 0, or the error number when
/// the temporary file cannot be created or `path` is a folder (EISDIR).
/// Reports call the file `shown` (the path when it is empty). With `behind`,
/// full buffers are written by that thread; with `closer`, the file is
/// finished by that thread.
int open_replacement(const std::string& path, std::unique_ptr<OutFile>& file,
                     const std::string& shown = "", WriteBehind* behind = nullptr,
                     CloseBehind* closer = nullptr);

}  // namespace zarvo::io

#endif  // ZARVO_IO_ATOMIC_FILE_H_
