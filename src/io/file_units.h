// The file-unit table: the run-wide file-name table FLN and the files open
// on their fixed unit numbers.
//
// Unit numbers: 51 run log, 99 rules table / sub-basin list, 100 + i station
// files of lake i, 900 yearly release file, 999 yearly lake-level file.
// Opening a unit that is still open first closes its file, keeping it.
//
// Paths are composed with backslashes and opened as the local system takes
// them (with '/' on POSIX); a file to read whose exact name is missing is
// found by the one name of its folder that matches without regard to letter
// case (io/folder_lookup.h). Yearly files are replaced only by complete ones
// (io/atomic_file.h).
#ifndef ZARVO_IO_FILE_UNITS_H_
#define ZARVO_IO_FILE_UNITS_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/text.h"
#include "io/atomic_file.h"
#include "io/folder_lock.h"
#include "io/folder_lookup.h"
#include "io/out.h"
#include "io/records.h"

namespace zarvo::io {

inline constexpr int kUnitLog = 51;
inline constexpr int kUnitRules = 99;
inline constexpr int kUnitStationBase = 100;
inline constexpr int kUnitRelease = 900;
inline constexpr int kUnitLevel = 999;

inline constexpr int kFlnSlots = 999;
using FileName = Text<60>;

class FileUnits {
 public:
  FileUnits();
  ~FileUnits();

  /// Takes the lock of the folder the run works in (io/folder_lock.h), held
  /// until every file is closed: another run there ends the run (status 2)
  /// before anything is written.
  void lock_folder(const std::string& folder);

  /// Slot 1..999 of the file-name table; another index ends the run with an
  /// index-range report that names FLN.
  FileName& FLN(long slot);

  /// Existence check by name.
  bool exists(std::string_view name);
  /// The local path that open_old would open for `name`, if any.
  std::optional<std::string> locate(std::string_view name) { return folders_.find(name); }
  /// The names in a folder as these lookups read it (once for the run).
  const std::vector<std::string>& folder_names(const std::string& folder) {
    return folders_.names(folder);
  }

  /// Opens an existing file to read (status "old"). Returns the open's
  /// status code: 0, or the error number of the failure (a folder is not a
  /// file: EISDIR).
  int open_old(int unit, std::string_view name);
  /// Opens a file to write (status "unknown"): created, or replaced when the
  /// unit is closed. `replace_atomically` false rewrites it in place.
  int open_new(int unit, std::string_view name, bool replace_atomically = true);

  /// A unit whose records go nowhere (a run log that cannot be created).
  void open_discarding(int unit, std::string_view name);

  LineReader& reader(int unit);
  Out& writer(int unit);
  bool is_open(int unit) const;

  /// Closes a unit, keeping its file. A replacement is synced and put in
  /// place behind the run (io/atomic_file.h): a failure there ends the run
  /// at the next open_new or at close_all. Before a replacement is closed,
  /// the run log is written out: a record it cannot take ends the run
  /// before the file replaces its earlier version.
  void close(int unit);
  /// End of a run: every file still open is closed and kept, and every
  /// replacement is in place.
  void close_all();
  /// A run that failed: readers and plain files are closed and kept, an
  /// output under a temporary name is removed (its target stays as it was);
  /// the files already closed are put in place.
  void abandon_all();

 private:
  struct Unit {
    std::unique_ptr<LineReader> in;
    std::unique_ptr<OutFile> out;
  };
  Unit& unit(int number);
  /// Moves an earlier file of a plain (not atomically replaced) output aside
  /// and removes it on a helper thread.
  void set_aside(const std::string& path);
  /// Waits until the file set aside is gone.
  void finish_removal();

  // Declared first, so that it is let go after every file is closed.
  std::unique_ptr<FolderLock> lock_;
  std::vector<FileName> fln_;
  // Declared before the units, so that they outlive their buffers.
  std::unique_ptr<WriteBehind> behind_;
  std::unique_ptr<CloseBehind> closer_;
  std::map<int, Unit> units_;
  FolderCache folders_;
  std::thread removal_;
};

}  // namespace zarvo::io

#endif  // ZARVO_IO_FILE_UNITS_H_
