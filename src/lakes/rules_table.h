// The lake-rules table: a header record, then one row of twelve values per
// lake (x, y, station number, station identifier, coefficients 1 to 8).
// Read in two passes: the first counts the rows so that every per-lake array
// is created once at its final size; the second reads and echoes them.
// doc/formats.md describes the table and the run log's lake record.
#ifndef ZARVO_LAKES_RULES_TABLE_H_
#define ZARVO_LAKES_RULES_TABLE_H_

#include <cstdint>

#include "base/text.h"
#include "io/console.h"
#include "io/file_units.h"
#include "lakes/lake_table.h"

namespace zarvo::lakes {

/// Counting pass over the table already open on unit 99: passes the header,
/// counts the records that hold a value, shows "no locations found =" and
/// closes the unit.
int32_t count_lakes(io::FileUnits& units, io::Console& console, Line& LINE);

/// Reading pass: opens the table named by FLN(choice) again on unit 99,
/// writes "Lake rules:" and one record per lake to the run log, echoes the
/// header's first value and every row on the console, and closes the unit.
/// A row that cannot be read ends the run with its messages.
void read_lake_table(LakeTable& table, int32_t choice, io::FileUnits& units, io::Console& console,
                     Line& LINE);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_RULES_TABLE_H_
