// The warnings of values the yearly files cannot hold in their fields: a
// lake's coordinates or coefficients that a fixed field writes as
// asterisks. The files keep their asterisks; the warning says which value
// of which lake they stand for.
#ifndef ZARVO_COVERAGE_FIELD_WARNINGS_H_
#define ZARVO_COVERAGE_FIELD_WARNINGS_H_

#include <vector>

#include "coverage/coverage_table.h"
#include "coverage/warnings.h"
#include "lakes/lake_table.h"
#include "series/level_days.h"

namespace zarvo::coverage {

/// One warning (kTooWideField) per lake the run writes, in output order,
/// with a value too wide for its field: x and y in the release files
/// (F12.4 with latitudes and longitudes, else F12.0) and the level files
/// (F10.4, else F10.0), coefficients 1 to 5 in the release files (E12.4),
/// coefficients 7 and 8 in the level files (F12.3), and coefficient 6 there
/// (F12.3) in the years whose level file takes it (every year, or with
/// `levels` those without a recorded level). `lakes` is the lake table in
/// table order. None for a run that writes no yearly file.
std::vector<Warning> field_warnings(const CoverageTable& table, const lakes::LakeTable& lakes,
                                    bool lat_long, const series::LevelDays* levels);

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_FIELD_WARNINGS_H_
