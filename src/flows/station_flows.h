// Reading every lake's station files into the daily series, in two passes:
// the daily-flow export files (ID + "_Daily_Flow_ts.csv"), whose values
// overwrite, and the supplementary files ("Flow_" + ID + ".csv"), whose
// values only fill days that are still negative. doc/formats.md describes
// both kinds of file and the run-log records of the reading.
#ifndef ZARVO_FLOWS_STATION_FLOWS_H_
#define ZARVO_FLOWS_STATION_FLOWS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "flows/facts.h"
#include "flows/station_file.h"
#include "io/out.h"
#include "io/records.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"
#include "series/level_days.h"

namespace zarvo::flows {

/// How the reader reaches each lake's station files, and where it tells
/// what it does with them, in the order it does it. The run's transcript
/// holds the names in the run's file-name table, opens the files on their
/// units and writes the open and close records and what the run says
/// between the passes; a test may hold them in memory.
class LakeFiles {
 public:
  virtual ~LakeFiles() = default;

  /// The files of lakes 1 .. `lakes` are to be read.
  virtual void begin_station_files(int32_t lakes) = 0;
  /// Lake `lake`'s file is now the one named `name`. The first pass names
  /// every lake's file before it opens one; the second names each as it
  /// comes to it.
  virtual void name_station_file(int32_t lake, const StationFileName& name) = 0;
  /// Where lake `lake`'s file is found, when it is there.
  virtual std::optional<std::string> locate_station_file(int32_t lake) = 0;
  /// Where the file `name` of the project's folder is found, when it is
  /// there (the supplementary level files, read without a trace).
  virtual std::optional<std::string> locate_file(std::string_view name) = 0;
  /// Opens lake `lake`'s file: its reader, or none with the error number in
  /// `error`. Says nothing.
  virtual io::LineReader* open_station_file(int32_t lake, int& error) = 0;
  /// Closes lake `lake`'s file. Says nothing.
  virtual void close_station_file(int32_t lake) = 0;
  /// The run log, where the reading records the values it stores.
  virtual io::Out& station_log() = 0;

  // What the reading tells.
  /// Lake `lake`'s file was opened, to be read.
  virtual void station_file_opened(int32_t lake) = 0;
  /// Lake `lake`'s supplementary file was closed.
  virtual void station_file_closed(int32_t lake) = 0;
  /// The export files of `lakes` lakes were read (or passed over): the run
  /// may pause before the supplementary files.
  virtual void exports_read(int32_t lakes) = 0;
  /// The supplementary files of `lakes` lakes were read.
  virtual void supplementary_read(int32_t lakes) = 0;
};

/// What a reading of the station files is asked to do besides storing the
/// flows.
struct StationReading {
  YearRange years;
  /// A natural-flows run: the first pass opens nothing (but see
  /// `keep_levels`).
  bool natural = false;
  /// The export files are shared out between the run and a pool of helper
  /// threads and taken over in lake order; what is told, logged and stored
  /// comes out as from one thread (false: one thread, for comparing the
  /// two).
  bool read_ahead = true;
  /// The helper threads of that pool; 0: as many as help on the processors
  /// the run may use (all but two of them, at least one, at most eight).
  int read_workers = 0;
  /// That pool also reads the supplementary files of the lakes the first
  /// pass is over with (false when the files may change before the second
  /// pass: while the run waits at its pause for a person).
  bool supplementary_ahead = false;
  /// The facts gather the day symbols too (half a byte per day place).
  bool day_symbols = false;
  /// The water-level rows of the export files near 1 January of the run's
  /// years are kept (and settled), the same with one thread or two. A
  /// natural-flows run then reads the export files for those alone, before
  /// the pause, on fields of its own and without telling of them (what it
  /// reads and tells otherwise stays as without them).
  bool keep_levels = false;
  /// With `keep_levels`: every day of the run's years is kept as well.
  bool levels_of_whole_years = false;
};

/// What the reading of the station files gives the run.
struct StationRecords {
  /// The daily series the reading was given, holding the flows stored.
  series::DailySeries OUTARRAY;
  /// What each file's reading saw (and the day symbols, when asked for).
  Facts facts;
  /// The water levels kept, when asked for.
  std::optional<series::LevelDays> levels;
  /// A value of zero or more was stored.
  bool valid_flow = false;
};

/// Reads the station files of lakes 1 .. number of lakes into OUTARRAY
/// (created for the run's years and lakes, every place -1.0), in two passes,
/// telling `files` of each open, close and pass as it goes; the first pass
/// records each value it stores in the log. Returns the series filled, with
/// what the reading saw.
StationRecords read_station_flows(const lakes::LakeTable& table, const StationReading& reading,
                                  LakeFiles& files, series::DailySeries OUTARRAY);

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_STATION_FLOWS_H_
