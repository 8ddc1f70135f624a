// The coordinate system of the lake table, and the per-lake column texts of
// the release files.
#ifndef ZARVO_LAKES_COORDINATES_H_
#define ZARVO_LAKES_COORDINATES_H_

#include "base/text.h"
#include "lakes/lake_table.h"

namespace zarvo::lakes {

using CoordSys = Text<10>;

/// Whether the table's first lake has a y coordinate that cannot be a
/// latitude (|y| > 90): the table is then not lat-long, and which system it
/// is must be asked. A table without lakes is taken as it is.
bool not_lat_long(const LakeTable& table);

/// Fills COLUMNUNITS ("m3/s") and COLUMNTYPE ("float") of every lake.
void fill_column_texts(LakeTable& table);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_COORDINATES_H_
