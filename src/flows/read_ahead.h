// The export files of the first pass read ahead of the run, by a pool of
// threads beside it.
//
// What the run takes over from a file read ahead is what reading that file
// on its own thread at its turn would give, byte for byte: the file's days
// in the daily series and their symbols, its run-log records, the fields
// its last line leaves, the valid-flow flag, what its reading saw and the
// water levels it kept. So that this holds, a file is read ahead by the
// fast decoder alone and only when it touches nothing but its own lake's
// dense day places, its own lake's water levels and the fields of its own
// lines: at the first line that needs more (the general
// decoder, a day place past 366, a read problem, a log of more than its
// share of the records held: 256 MB over the files held at a time)
// it is given up, what it stored is cleared, and the run reads the file
// itself in its turn. The run also reads the file itself when it would not
// read its lines at all (the station field is blank) or would open another
// file. station_flows_ahead_test holds the two readings equal.
#ifndef ZARVO_FLOWS_READ_AHEAD_H_
#define ZARVO_FLOWS_READ_AHEAD_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "flows/facts.h"
#include "flows/station_file.h"
#include "io/buffer_pool.h"
#include "io/out.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"
#include "series/level_days.h"
#include "textio/free_real_texts.h"

namespace zarvo::flows {

/// The export file of one lake, read into memory ahead of its turn: the
/// lake's days go straight into the daily series (no other lake's places
/// are touched), its log records into memory.
struct AheadFile {
  std::string path;
  bool usable = false;  // read to its end by the fast decoder
  // The fields its last decoded line left, which the fast decoder sets
  // whole; none when it decoded no line (the fields stay as they were).
  std::optional<StationFields> fields_after;
  bool valid_flow = false;  // it stored a value of zero or more
  FileFacts facts;          // what its reading saw
  // Log records in the run's pool of blocks (a century of daily records
  // is 2.2 MB), which go to the log as they are.
  io::Out records{io::BufferPool::blocks()};

  /// Whether it stored anything, which a file the run reads itself clears.
  bool stored() const { return records.bytes() > 0; }
};

/// The supplementary file of one lake, read ahead once the run has taken
/// the lake's export file over (its days are then those the first pass
/// leaves, and no other lake's reading touches them): the days it fills go
/// straight into the daily series, each kept with what it held before, to
/// be put back when the run reads the file itself after all.
struct AheadFills {
  std::string path;
  bool usable = false;  // read to its end by the fast decoder
  std::optional<StationFields> fields_after;
  bool valid_flow = false;
  FileFacts facts;
  std::vector<DayFill> fills;  // in the order they were made
};

/// Puts back the days of `lake` that `fills` filled, last first, and their
/// symbols; `fills` is left empty.
void take_back_fills(series::DailySeries& OUTARRAY, int32_t lake, SymbolDays* symbols,
                     std::vector<DayFill>& fills);

/// The export files shared out between the run and a pool of helper
/// threads. Each lake is claimed once, in lake order, by whichever is free:
/// a helper reads the lakes it claims into memory; the run reads a lake it
/// claims in its turn itself, or (with few helpers) into memory when it
/// would otherwise wait for a helper. The run takes over the lakes read into memory in lake
/// order. At most three lakes more than the helpers are held at a time.
///
/// With the supplementary files' paths, a helper with no export file to
/// read reads the supplementary file of a lake the run has taken over
/// (in lake order); the run takes those over in its second pass.
class ExportsAhead {
 public:
  /// `paths`: lake i's file at i - 1 (none when it is missing).
  /// `symbols` and `levels` (none when not gathered) take the day symbols
  /// and the water levels kept of the lakes read. `workers`: the helper
  /// threads to start; fewer when the system refuses some, down to none
  /// (the run then reads every file itself).
  ExportsAhead(const lakes::LakeTable& table, series::DailySeries& OUTARRAY, YearRange years,
               std::vector<std::optional<std::string>> paths, SymbolDays* symbols,
               series::LevelDays* levels, int workers,
               std::vector<std::optional<std::string>> supplementary_paths = {});
  ~ExportsAhead();
  ExportsAhead(const ExportsAhead&) = delete;
  ExportsAhead& operator=(const ExportsAhead&) = delete;

  /// The run's turn for `lake`: true when nobody has claimed it yet (the
  /// run now has it, to read itself).
  bool claim_in_turn(int32_t lake);
  /// The lake read into memory, once its reading is over (on whichever
  /// thread); with fewer than kHelpersToWaitFor helpers, the run reads the
  /// next unclaimed lakes itself while it waits.
  /// A reading that ran out of memory throws that again here, on the run's
  /// thread (one that met a read problem is given up instead: the run reads
  /// the file itself and reports).
  AheadFile* take(int32_t lake);
  /// The run has taken the lake over: its memory goes.
  void release(int32_t lake);

  /// The first pass is over for lakes 1 .. `lake`: their supplementary
  /// files may be read.
  void exports_taken(int32_t lake);
  /// The second pass's turn for `lake`: true when nobody has claimed its
  /// supplementary file (the run reads it itself).
  bool claim_supplementary_in_turn(int32_t lake);
  /// The supplementary file read ahead, once its reading is over (waits for
  /// it); a reading that ran out of memory throws that again here.
  AheadFills* take_supplementary(int32_t lake);
  void release_supplementary(int32_t lake);

 private:
  struct Slot {
    std::unique_ptr<AheadFile> file;
    bool done = false;
    std::exception_ptr error;  // what its reading threw (out of memory), for take()
  };
  // With this many helpers or more, the run waits for a lake read ahead
  // rather than read the next one into memory meanwhile: its own work is
  // taking the files over in order, which the writing of the log waits on.
  static constexpr std::size_t kHelpersToWaitFor = 4;
  // The log records all the lakes held may have, shared out between them.
  static constexpr std::size_t kRecordsHeld = std::size_t{256} << 20;

  struct FillsSlot {
    std::unique_ptr<AheadFills> file;
    bool done = false;
    std::exception_ptr error;
  };
  // The days filled that all the supplementary files held may keep: 16 MiB.
  static constexpr std::size_t kFillsHeld = std::size_t{1} << 20;

  Slot& slot(int32_t lake) { return files_[static_cast<std::size_t>(lake - 1)]; }
  bool claimable() const;
  bool supplementary_claimable() const;
  // The run's turn for `lake` among those `next` counts: true when nobody
  // has claimed it (the run now has it).
  bool claim(int32_t& next, int32_t lake);
  void read_supplementary(int32_t lake);
  // Lake `lake`'s file of the pass at `path`, read by the fast decoder alone
  // from the fresh fields of `state` (which takes the symbols and levels
  // gathered): false when it cannot be opened or read so to its end (a read
  // problem too: the run then reads the file itself, and reports).
  bool read_file_fast(int32_t lake, Pass pass, const std::string& path, io::Out& log,
                      ReaderState& state, std::size_t records_limit,
                      std::optional<StationFields>& fields_after);
  void run();
  // On the thread that owns `texts` (the texts of the flows it logs, made
  // at its first file).
  void read_into_memory(int32_t lake, std::unique_ptr<textio::FreeRealTexts>& texts);

  const lakes::LakeTable& table_;
  series::DailySeries& OUTARRAY_;
  const YearRange years_;
  const std::vector<std::optional<std::string>> paths_;
  SymbolDays* const symbols_;        // day symbols, or nullptr
  series::LevelDays* const levels_;  // water levels kept, or nullptr
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> files_;
  int32_t next_ = 1;                      // the first lake nobody has claimed
  int in_memory_ = 0;                     // lakes claimed for memory and not yet taken over
  int in_memory_most_ = 4;                // at most that many
  std::size_t records_limit_ = SIZE_MAX;  // the log records one lake may hold
  bool quit_ = false;
  std::atomic<bool> stop_{false};
  const std::vector<std::optional<std::string>> paths2_;  // none: not read ahead
  std::vector<FillsSlot> fills_;
  int32_t taken_ = 0;                 // the first pass is over for lakes 1 .. taken_
  int32_t next2_ = 1;                 // the first supplementary file nobody has claimed
  std::size_t fills_held_ = 0;        // days filled kept by the files held
  std::vector<std::thread> threads_;  // those that could be started
  std::thread hint_;                  // tells the system of the files to come
  // The texts of the lakes take() reads on the run's thread.
  std::unique_ptr<textio::FreeRealTexts> run_texts_;
};

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_READ_AHEAD_H_
