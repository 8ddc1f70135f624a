// Reading every lake's station files into the daily series, in two passes:
// the daily-flow export files (ID + "_Daily_Flow_ts.csv"), whose values
// overwrite, and the supplementary files ("Flow_" + ID + ".csv"), whose
// values only fill days that are still negative.
#ifndef ZARVO_FLOWS_STATION_FLOWS_H_
#define ZARVO_FLOWS_STATION_FLOWS_H_

#include <cstdint>

#include "flows/station_line.h"
#include "lakes/daily_series.h"
#include "lakes/lake_table.h"
#include "lakes/rules_table.h"
#include "textio/console.h"
#include "textio/file_units.h"

namespace zarvo::flows {

/// Day of the year on which each month begins in a year of 365 days.
inline constexpr int32_t S_DAY[12] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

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
  bool valid_flow = false;     // a value of zero or more was stored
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
bool read_station_flows(const lakes::LakeTable& table, lakes::DailySeries& OUTARRAY,
                        YearRange years, bool natural, textio::FileUnits& units,
                        textio::Console& console, lakes::Line& LINE, bool read_ahead = true);

/// Reads one station file already open on `unit` (lake i) by the settings of
/// the pass. Exposed for tests and benchmarks.
void read_station_file(int32_t i, Pass pass, const lakes::StationId& id,
                       lakes::DailySeries& OUTARRAY, YearRange years,
                       textio::LineReader& in, textio::Out& log,
                       const textio::FileName& name, ReaderState& state);

/// Day of the year of a date: S_DAY(month) + day - 1, one more from March on
/// in a year divisible by 4. The month must be 1 to 12.
inline int32_t day_of_year(int32_t year, int32_t month, int32_t day) {
  return S_DAY[month - 1] + day - 1 + ((year % 4 == 0 && month >= 3) ? 1 : 0);
}

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_STATION_FLOWS_H_
