// The InitialElevation of each lake in a year's level file: coefficient 6
// of the rules table, or with --initial-levels recorded the water level the
// lake's daily-flow export records near 1 January of the year (coefficient
// 6 where there is none); and the run-log records of the recorded ones.
#ifndef ZARVO_DRIVER_INITIAL_LEVELS_H_
#define ZARVO_DRIVER_INITIAL_LEVELS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "ensim/output_order.h"
#include "io/out.h"
#include "series/level_days.h"

namespace zarvo::driver {

/// A year's initial levels by output position (index j - 1).
struct YearLevels {
  std::vector<float> elevation;                            // what the level file writes
  std::vector<std::optional<series::InitialLevel>> taken;  // the recorded level, when one
};

/// The initial levels of the year at the output positions of `order`, from
/// `levels` (none: coefficient 6 throughout).
YearLevels year_levels(const ensim::OutputOrder& order, const series::LevelDays* levels,
                       int32_t year);

/// One run-log record per output position that took a recorded level,
/// in output order: " Recorded level of lake", the lake's number (I12), its
/// identifier, " on ", the date (YYYY/MM/DD) and the level (a 15-column
/// real); for a level of the supplementary level file, the same write goes
/// on in a second record, " from Level_<ID>.csv".
void log_year_levels(io::Out& log, const ensim::OutputOrder& order, const YearLevels& levels);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_INITIAL_LEVELS_H_
