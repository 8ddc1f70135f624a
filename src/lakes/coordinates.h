// The coordinate system of the lake table, and the per-lake column texts of
// the release files.
#ifndef ZARVO_LAKES_COORDINATES_H_
#define ZARVO_LAKES_COORDINATES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "base/text.h"
#include "io/console.h"
#include "lakes/lake_table.h"

namespace zarvo::lakes {

using CoordSys = Text<10>;

/// A first lake whose y coordinate cannot be a latitude (|y| > 90) means the
/// table is not lat-long: the user is asked which system it is and the
/// answer (ten characters, case kept) replaces COORDSYS_TEMP; `given` is
/// the answer given on the command line, if any. A table without lakes asks
/// nothing.
void settle_coordinate_system(const LakeTable& table, io::Console& console,
                              const std::optional<std::string>& given, CoordSys& COORDSYS_TEMP);

/// Fills COLUMNUNITS ("m3/s") and COLUMNTYPE ("float") of every lake.
void fill_column_texts(LakeTable& table);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_COORDINATES_H_
