// The optional sub-basin lake list, "sub_basin_lakes.txt": one lake number
// per record, in output order; only the first value of a record counts
// (doc/formats.md).
#ifndef ZARVO_LAKES_SUB_BASIN_H_
#define ZARVO_LAKES_SUB_BASIN_H_

#include "io/console.h"
#include "io/file_units.h"
#include "lakes/lake_table.h"

namespace zarvo::lakes {

inline constexpr const char* kSubBasinFile = "sub_basin_lakes.txt";

/// Fills NEW_LAKE and lake_count from the list (echoing every entry), or
/// with every lake in table order when there is no list. An entry that is
/// not a lake number of the table, or one more entry than the table has
/// lakes, stops the run with a line naming the file, line and entry. The
/// list stays open on unit 99 until the unit is opened again.
void read_sub_basin_list(LakeTable& table, io::FileUnits& units, io::Console& console);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_SUB_BASIN_H_
