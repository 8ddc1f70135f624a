// The coordinate system of the lake table and the set-up of the daily
// series and the per-lake column texts.
#ifndef ZARVO_LAKES_COORDINATES_H_
#define ZARVO_LAKES_COORDINATES_H_

#include <cstdint>

#include "lakes/daily_series.h"
#include "lakes/lake_table.h"
#include "textio/console.h"
#include "textio/text.h"

namespace zarvo::lakes {

using CoordSys = Text<10>;

/// A first lake whose y coordinate cannot be a latitude (|y| > 90) means the
/// table is not lat-long: the user is asked which system it is and the
/// answer (ten characters, case kept) replaces COORDSYS_TEMP. A table
/// without lakes asks nothing.
void settle_coordinate_system(const LakeTable& table, textio::Console& console,
                              CoordSys& COORDSYS_TEMP);

/// Creates OUTARRAY for the year count and the lakes, preset to -1.0 (the
/// allocation stop when it cannot be held), and fills COLUMNUNITS and
/// COLUMNTYPE.
void create_output_arrays(LakeTable& table, int64_t year_count, DailySeries& OUTARRAY);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_COORDINATES_H_
