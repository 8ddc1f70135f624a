#include "io/atomic_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/interrupt.h"
#include "base/run_end.h"
#include "base/threads.h"
#include "port/platform.h"

namespace zarvo::io {
namespace {

// Folders whose leftovers are gone; files are opened on more than one
// thread (the report's plots beside the year loop).
std::set<std::string> g_cleaned;
std::mutex g_cleaned_mutex;

constexpr std::string_view kMark = ".zarvo-";
constexpr std::size_t kHex = 16;

std::string hex(uint64_t v) {
  char s[kHex + 1];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return std::string(s, kHex);
}

bool all_hex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// True for `.NAME.zarvo-PROCESS-RANDOM.<kind>`, whatever process made it
// (also one of an earlier version, which put a folder's tag there).
bool is_leftover(std::string_view name, std::string_view kind) {
  const std::size_t tail = kMark.size() + kHex + 1 + kHex + 1 + kind.size();
  if (name.size() < tail + 2 || name[0] != '.') return false;
  std::string_view t = name.substr(name.size() - tail);
  return t.substr(0, kMark.size()) == kMark && all_hex(t.substr(kMark.size(), kHex)) &&
         t[kMark.size() + kHex] == '-' && all_hex(t.substr(kMark.size() + kHex + 1, kHex)) &&
         t[kMark.size() + 2 * kHex + 1] == '.' && t.substr(t.size() - kind.size()) == kind;
}

std::string folder_of(const std::string& path) {
  std::string folder, base;
  port::split_path(path, folder, base);
  return folder;
}

// Makes a complete temporary file durable, renames it over its target and
// closes it (its folder is left to sync): an empty text, or the cause of the
// failure (the temporary file is then removed and the target left as it
// was). It is renamed while it is still open, so that it is never free for
// another run to take for a leftover under its temporary name.
// `synced`: the error number of its sync, already made (-1: made here).
std::string put_in_place(int fd, const std::string& temp, const std::string& target,
                         int synced = -1) {
  if (int err = synced >= 0 ? synced : port::sync_file(fd)) {
    port::remove(temp);
    port::close(fd);
    return "write failed: " + port::error_text(err);
  }
  if (int err = port::replace(temp, target)) {
    port::remove(temp);
    port::close(fd);
    return "cannot replace the file: " + port::error_text(err);
  }
  if (port::close(fd) != 0) return "close failed: " + port::error_text(errno);
  return "";
}

// The cause of a failure to make the renames into a folder durable.
std::string folder_sync_failure(int err) {
  return "replaced, but its folder could not be synced: " + port::error_text(err);
}

}  // namespace

bool is_hidden_file(std::string_view name) {
  return is_leftover(name, "tmp") || is_leftover(name, "old") || is_leftover(name, "gone");
}

std::string hidden_name(const std::string& path, const char* kind) {
  std::string folder, base;
  port::split_path(path, folder, base);
  return port::join_path(folder, "." + base + std::string(kMark) + hex(port::process_number()) +
                                     "-" + hex(port::random_number()) + "." + kind);
}

void remove_leftovers(const std::string& folder, bool set_aside_too) {
  for (const std::string& name : port::list_folder(folder)) {
    if (is_leftover(name, "tmp") || is_leftover(name, "gone"))
      port::remove_if_unowned(port::join_path(folder, name));
    else if (set_aside_too && is_leftover(name, "old"))
      port::remove(port::join_path(folder, name));
  }
}

// The first time a folder is met, its leftovers are removed.
void clean_once(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_cleaned_mutex);
  if (g_cleaned.insert(folder).second) remove_leftovers(folder, false);
}

Removals::Removals() { start("replaced-removal"); }

Removals::~Removals() { finish(); }

void Removals::add(std::string path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.push_back(std::move(path));
  }
  handed_over();
}

void Removals::work(std::unique_lock<std::mutex>& lock) {
  std::string path = std::move(paths_.front());
  paths_.pop_front();
  lock.unlock();
  try {
    port::remove(path);
  } catch (...) {
    // Out of memory: the second name stays, a leftover the next run removes.
  }
  lock.lock();
  done_.notify_all();
}

CloseBehind::CloseBehind() {
  // Under a low limit of open files (ulimit -n), fewer files wait, down to
  // one at a time: the run's own opens never find the limit reached.
  const std::size_t limit = port::allow_open_files(2 * kPending + kKeptFree);
  held_max_ = limit > kKeptFree + 1 ? std::min(2 * kPending, limit - kKeptFree) : 1;
  for (std::unique_ptr<Removals>& r : removals_) r = std::make_unique<Removals>();
  synced_.reserve(2 * kPending);
  start("close-behind");
}

CloseBehind::~CloseBehind() { finish(); }

void CloseBehind::submit(int fd, std::string temp, std::string target, std::string shown) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(
        lock, [this] { return queue_.size() < kPending && queue_.size() + in_batch_ < held_max_; });
    Job job{fd, std::move(temp), std::move(target), std::move(shown)};
    try {
      queue_.push_back(std::move(job));
    } catch (...) {  // out of memory: the file goes, as after a failed write
      port::close(job.fd);
      port::remove(job.temp);
      throw;
    }
  }
  handed_over();
}

void CloseBehind::check() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_error_) std::rethrow_exception(failed_error_);
  if (!failed_cause_.empty()) fail(failed_where_, failed_cause_);
}

void CloseBehind::settle() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }
  check();
}

void CloseBehind::work(std::unique_lock<std::mutex>& lock) {
  std::deque<Job>& batch = batch_;  // made on the run's thread: no allocation here
  batch.swap(queue_);
  busy_ = true;
  in_batch_ = batch.size();
  const bool failed_before = !failed_cause_.empty() || failed_error_;
  done_.notify_all();  // room for more while these are finished
  lock.unlock();
  std::string where, cause;
  std::exception_ptr error;
  try {
    finish_batch(batch, failed_before, where, cause);
  } catch (...) {
    // Out of memory: the files of the batch not yet finished are removed,
    // and the run ends with the failure at its next check.
    error = std::current_exception();
    for (Job& job : batch) {
      if (job.fd < 0) continue;
      port::close(job.fd);
      port::remove(job.temp);
    }
  }
  lock.lock();
  if (error && !failed_error_ && failed_cause_.empty()) failed_error_ = error;
  if (!cause.empty() && failed_cause_.empty() && !failed_error_) {
    failed_where_ = where;
    failed_cause_ = cause;
  }
  batch.clear();
  busy_ = false;
  in_batch_ = 0;
  done_.notify_all();
}

void CloseBehind::sync_side_by_side(const std::deque<Job>& batch, std::vector<int>& synced) {
  const std::size_t n = batch.size();
  const std::size_t threads = std::min<std::size_t>(kSyncThreads, n);
  auto share = [&batch, &synced, n, threads](std::size_t first) {
    for (std::size_t j = first; j < n; j += threads) synced[j] = port::sync_file(batch[j].fd);
  };
  std::array<std::optional<HelperThread>, kSyncThreads - 1> helpers;
  for (std::size_t t = 1; t < threads; ++t)
    helpers[t - 1].emplace("close-sync", [&share, t] { share(t); });  // or here, when refused
  share(0);
  for (std::optional<HelperThread>& h : helpers)
    if (h) h->join();
}

void CloseBehind::finish_batch(std::deque<Job>& batch, bool failed_before, std::string& where,
                               std::string& cause) {
  // Every file's writes start at once: the disk takes them together, and
  // the first sync's commit of the file system covers the others. The
  // files are synced side by side, so that the device's waits overlap;
  // they are put in place in order after.
  std::vector<int>& synced = synced_;  // made on the run's thread: no allocation here
  synced.assign(batch.size(), -1);
  if (!failed_before) {
    for (const Job& job : batch) port::start_sync(job.fd);
    sync_side_by_side(batch, synced);
  }
  std::set<std::string> folders;
  std::size_t k = 0;
  for (Job& job : batch) {
    const int sync_error = synced[k++];
    // The second name of the earlier version, made while the job is whole
    // (out of memory here leaves it to the catch above).
    std::string earlier;
    if (!failed_before && cause.empty()) earlier = hidden_name(job.target, "gone");
    const int fd = std::exchange(job.fd, -1);  // closed below, whatever happens
    if (failed_before || !cause.empty()) {
      // The run ends at its next check: files after a failure are not put
      // in place, as a run that stopped at the failure would not have
      // written them.
      port::close(fd);
      port::remove(job.temp);
      continue;
    }
    // The earlier version keeps that second name until the new one is in
    // place; it is then removed beside the batches to come.
    if (port::link_file(job.target, earlier) != 0) earlier.clear();
    cause = put_in_place(fd, job.temp, job.target, sync_error);
    if (!earlier.empty()) {
      if (!cause.empty()) {
        port::remove(earlier);  // the target is still the earlier version
      } else {
        try {
          removals_[next_removal_++ % kRemovalThreads]->add(earlier);
        } catch (...) {  // out of memory: removed here, and the run ends
          port::remove(earlier);
          throw;
        }
      }
    }
    if (cause.empty())
      folders.insert(folder_of(job.target));
    else
      where = job.shown;
  }
  for (const std::string& folder : folders) {
    int err = port::sync_folder(folder);
    if (err != 0 && cause.empty()) {
      where = folder;
      cause = folder_sync_failure(err);
    }
  }
}

OutFile::OutFile(int fd, std::string path, std::string temp_path, std::string shown,
                 WriteBehind* behind, CloseBehind* closer)
    : out_(fd, shown.empty() ? path : std::move(shown), Out::kFileBuffer, behind),
      path_(std::move(path)),
      temp_path_(std::move(temp_path)),
      closer_(temp_path_.empty() ? nullptr : closer) {
  out_.set_path(path_);
}

OutFile::~OutFile() {
  if (open_) discard();
}

bool OutFile::finish_writing() {
  if (!open_) return false;
  try {
    out_.flush();
  } catch (...) {
    discard();
    throw;
  }
  open_ = false;
  return true;
}

void OutFile::close() {
  if (!finish_writing()) return;
  int fd = out_.fd();
  if (temp_path_.empty()) {
    out_.release_reserved();
    if (fd >= 0 && port::close(fd) != 0)
      fail(out_.name(), "close failed: " + port::error_text(errno));
    return;
  }
  if (closer_) {
    // Its writes go to the disk from now on, not when the closer takes it.
    port::start_sync(fd);
    std::string temp, target, shown;
    take_names(fd, temp, target, shown);
    closer_->submit(fd, std::move(temp), std::move(target), std::move(shown));
    return;
  }
  std::string cause = put_in_place(fd, temp_path_, path_);
  if (!cause.empty()) fail(out_.name(), cause);
  if (int err = port::sync_folder(folder_of(path_))) fail(out_.name(), folder_sync_failure(err));
}

void OutFile::close_into(ReplacementSet& set, bool first) {
  if (!finish_writing()) return;
  const int fd = out_.fd();
  port::start_sync(fd);
  std::string temp, target, shown;
  take_names(fd, temp, target, shown);
  set.hold(fd, std::move(temp), std::move(target), std::move(shown), first);
}

void OutFile::take_names(int fd, std::string& temp, std::string& target, std::string& shown) {
  try {
    temp = temp_path_;
    target = path_;
    shown = out_.name();
  } catch (...) {  // out of memory: the unfinished file goes
    port::close(fd);
    port::remove(temp_path_);
    throw;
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
    out_.release_reserved();
    if (out_.fd() >= 0) port::close(out_.fd());
    return;
  }
  out_.settle();
  if (out_.fd() >= 0) port::close(out_.fd());
  port::remove(temp_path_);
}

ReplacementSet::ReplacementSet(std::size_t files) {
  // The descriptors the run itself uses (the standard streams, its log, its
  // database, a few in flight) stay free.
  constexpr std::size_t kKeptFree = 64;
  const std::size_t allowed = port::allow_open_files(files + kKeptFree);
  open_budget_ = allowed > kKeptFree ? allowed - kKeptFree : 0;
  held_.reserve(files);
}

ReplacementSet::~ReplacementSet() {
  for (Held& h : held_) {
    if (!h.temp.empty()) port::remove(h.temp);
    if (h.fd >= 0) port::close(h.fd);
  }
}

void ReplacementSet::hold(int fd, std::string temp, std::string target, std::string shown,
                          bool first) {
  // Past what the process may keep open, a file waits closed: then it is no
  // longer held as in use, and another run removing leftovers in its folder
  // could take it for one (its rename then fails with a report).
  if (held_open_ >= open_budget_) {
    const int err = port::sync_file(fd);
    port::close(fd);
    if (err) {
      port::remove(temp);
      fail(shown, "write failed: " + port::error_text(err));
    }
    fd = -1;
  } else {
    ++held_open_;
  }
  Held h{fd, std::move(temp), std::move(target), std::move(shown), "", false};
  try {
    held_.insert(first ? held_.begin() : held_.end(), std::move(h));
  } catch (...) {  // out of memory: the file goes, as after a failed write
    if (h.fd >= 0) port::close(h.fd);
    port::remove(h.temp);
    throw;
  }
}

int ReplacementSet::replace_keeping_earlier(Held& h) {
  bool folder = false;
  if (port::probe(h.target, folder) == 0) {
    if (folder) return EISDIR;  // never set aside: only a file is replaced
    // A second name keeps the earlier file while the new one takes its name
    // in one step; where the file system has no such names, it is renamed
    // aside. An immutable file takes neither.
    h.earlier = hidden_name(h.target, "old");
    if (port::link_file(h.target, h.earlier) != 0) {
      if (int err = port::replace(h.target, h.earlier)) {
        h.earlier.clear();
        return err;
      }
      h.moved = true;
    }
  }
  if (int err = port::replace(h.temp, h.target)) {
    if (h.moved)
      port::replace(h.earlier, h.target);
    else if (!h.earlier.empty())
      port::remove(h.earlier);
    h.earlier.clear();
    h.moved = false;
    return err;
  }
  return 0;
}

void ReplacementSet::put_back(std::size_t count) {
  std::set<std::string> folders;
  for (std::size_t i = count; i-- > 0;) {
    Held& h = held_[i];
    if (h.earlier.empty())
      port::remove(h.target);
    else
      port::replace(h.earlier, h.target);
    h.earlier.clear();
    folders.insert(folder_of(h.target));
  }
  for (const std::string& folder : folders) port::sync_folder(folder);
}

void ReplacementSet::put_in_place() {
  // Every file durable before any goes in place; a failure leaves them all
  // to the destructor.
  for (const Held& h : held_)
    if (h.fd >= 0)
      if (int err = port::sync_file(h.fd)) fail(h.shown, "write failed: " + port::error_text(err));
  std::set<std::string> folders;
  for (std::size_t i = 0; i < held_.size(); ++i) {
    Held& h = held_[i];
    // A failure puts back the files before this one, and leaves this file
    // and the later ones to the destructor.
    if (int err = replace_keeping_earlier(h)) {
      put_back(i);
      fail(h.shown, "cannot replace the file: " + port::error_text(err));
    }
    h.temp.clear();  // in place: nothing to remove
    const int fd = h.fd;
    h.fd = -1;
    if (fd >= 0 && port::close(fd) != 0) {
      const int err = errno;
      put_back(i + 1);
      fail(h.shown, "close failed: " + port::error_text(err));
    }
    folders.insert(folder_of(h.target));
  }
  int sync_err = 0;
  std::string unsynced;
  for (const std::string& folder : folders)
    if (int err = port::sync_folder(folder); err != 0 && sync_err == 0) {
      sync_err = err;
      unsynced = folder;
    }
  for (const Held& h : held_)
    if (!h.earlier.empty()) port::remove(h.earlier);
  held_.clear();
  held_open_ = 0;
  if (sync_err != 0) fail(unsynced, folder_sync_failure(sync_err));
}

int open_replacement(const std::string& path, std::unique_ptr<OutFile>& file,
                     const std::string& shown, WriteBehind* behind, CloseBehind* closer) {
  if (path.empty()) return ENOENT;
  bool is_folder = false;
  if (port::probe(path, is_folder) == 0 && is_folder) return EISDIR;
  const std::string folder = folder_of(path);
  clean_once(folder);
  // A name that exists already (a random part met twice) is never opened:
  // another is taken.
  for (int attempt = 0;; ++attempt) {
    std::string temp = hidden_name(path, "tmp");
    int fd = port::create_owned(temp);
    if (fd >= 0) {
      try {
        file = std::make_unique<OutFile>(fd, path, temp, shown, behind, closer);
      } catch (...) {  // out of memory: the new file goes again
        port::close(fd);
        port::remove(temp);
        throw;
      }
      return 0;
    }
    if (errno != EEXIST || attempt == 99) return errno;
  }
}

}  // namespace zarvo::io
