// Reading every lake's station files into the daily series, in two passes:
// the daily-flow export files (ID + "_Daily_Flow_ts.csv"), whose values
// overwrite, and the supplementary files ("Flow_" + ID + ".csv"), whose
// values only fill days that are still negative. doc/formats.md describes
// both kinds of file and the run-log records of the reading.
#ifndef ZARVO_FLOWS_STATION_FLOWS_H_
#define ZARVO_FLOWS_STATION_FLOWS_H_

#include <cstdint>

#include "flows/facts.h"
#include "flows/station_file.h"
#include "io/console.h"
#include "io/file_units.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"
#include "series/level_days.h"

namespace zarvo::flows {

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
///
/// With `levels`, the water-level rows of the export files near 1 January
/// of the run's years are kept there (and settled), the same with one
/// thread or two. A natural-flows run then reads the export files for
/// those alone, before the pause, on fields of its own and without a trace
/// in the console or the run log (what it reads and writes otherwise stays
/// as without them).
bool read_station_flows(const lakes::LakeTable& table, series::DailySeries& OUTARRAY,
                        YearRange years, bool natural, io::FileUnits& units, io::Console& console,
                        Line& LINE, bool read_ahead = true, Facts* facts = nullptr,
                        series::LevelDays* levels = nullptr);

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_STATION_FLOWS_H_
