// The warnings of a run that takes the initial lake levels from the
// recorded water levels (--initial-levels recorded): a lake whose level
// file of some year takes coefficient 6, since its daily-flow export
// records no water level within 15 days of 1 January of that year; a lake
// whose recorded levels there are too wide for the level file's field; and
// a lake whose level files take recorded levels in some years and a
// coefficient 6 more than a metre from them in others (two datums).
#ifndef ZARVO_COVERAGE_LEVEL_WARNINGS_H_
#define ZARVO_COVERAGE_LEVEL_WARNINGS_H_

#include <vector>

#include "coverage/coverage_table.h"
#include "coverage/warnings.h"
#include "flows/facts.h"
#include "lakes/lake_table.h"
#include "series/level_days.h"

namespace zarvo::coverage {

/// One warning (kNoLevel) per lake the run writes, in output order, that
/// has years without a recorded level, naming the years and the
/// coefficient 6 their level files take; then one (kTooWideLevel) per lake
/// with levels near 1 January too wide for the level file's F12.3 field,
/// which count as none; then one (kMixedLevels) per lake whose level files
/// take recorded levels in some years and coefficient 6 in others, when
/// coefficient 6 lies more than a metre below the lowest of those levels or
/// above the highest, naming the datum its export's title line gives.
/// `lakes` is the lake table in table order (before the year loop puts it
/// into output order).
std::vector<Warning> level_warnings(const CoverageTable& table, const lakes::LakeTable& lakes,
                                    const series::LevelDays& levels, const flows::Facts& facts);

/// The years as a list of spans: "2004", "1995-1999, 2003".
std::string year_list(const std::vector<int32_t>& years);

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_LEVEL_WARNINGS_H_
