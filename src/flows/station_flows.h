// Reading every lake's station files into the daily series, in two passes:
// the daily-flow export files (ID + "_Daily_Flow_ts.csv"), whose values
// overwrite, and the supplementary files ("Flow_" + ID + ".csv"), whose
// values only fill days that are still negative. doc/formats.md describes
// both kinds of file and the run-log records of the reading.
#ifndef ZARVO_FLOWS_STATION_FLOWS_H_
#define ZARVO_FLOWS_STATION_FLOWS_H_

#include <cstdint>

#include "flows/facts.h"
#include "flows/station_line.h"
#include "io/console.h"
#include "io/file_units.h"
#include "lakes/lake_table.h"
#include "lakes/rules_table.h"
#include "series/daily_series.h"

namespace zarvo::flows {

struct YearRange {
  int32_t START_YEAR;
  int32_t END_YEAR;
};

/// What the reader keeps from line to line and pass to pass.
struct ReaderState {
  StationFields fields;
  // The last line read in an earlier file (first 512 characters; blanks
  // after chr_length). Within a file the reader's own last line stands for
  // it; a line that cannot be read goes on with it.
  char CHR[kLineChars];
  std::size_t chr_length = 0;
  bool valid_flow = false;  // a value of zero or more was stored
  // Where the facts of the file being read go, and the day symbols; none
  // when they are not gathered.
  FileFacts* facts = nullptr;
  SymbolDays* symbols = nullptr;
};

/// Reads the station files of lakes 1 .. number of lakes into OUTARRAY, with
/// the open and close reports, the per-value log records of the first pass,
/// the summaries and the pause after the first pass. The first pass opens
/// nothing when `natural` is true. Returns the valid-flow flag.
///
/// With `read_ahead`, the export files are shared out between the run and a
/// helper thread and taken over in lake order; the console, the log and
/// OUTARRAY come out as from one thread (false: one thread, for comparing
/// the two).
///
/// With `facts`, what each file's reading saw is gathered into it (and the
/// day symbols, when it holds room for them), the same with one thread or
/// two.
bool read_station_flows(const lakes::LakeTable& table, series::DailySeries& OUTARRAY,
                        YearRange years, bool natural, io::FileUnits& units, io::Console& console,
                        Line& LINE, bool read_ahead = true, Facts* facts = nullptr);

/// Reads one station file already open on `unit` (lake i) by the settings of
/// the pass. Exposed for tests and benchmarks.
void read_station_file(int32_t i, Pass pass, const lakes::StationId& id,
                       series::DailySeries& OUTARRAY, YearRange years, io::LineReader& in,
                       io::Out& log, const io::FileName& name, ReaderState& state);

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_STATION_FLOWS_H_
