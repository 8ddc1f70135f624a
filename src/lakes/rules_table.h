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

/// What the counting pass found.
struct RowCount {
  int32_t lakes = 0;       // the rows that are lakes
  long last_line = 0;      // the line of the last of them (0 without one)
  int32_t empty_rows = 0;  // rows of empty fields after it, which are no lakes
};

/// Counting pass over the table already open on unit 99: passes the header,
/// counts the records that hold a value, shows "no locations found =" and
/// closes the unit. Rows of empty fields (commas and blanks only, as a
/// spreadsheet leaves the rows below a table) after the last lake are no
/// lakes; one before a lake stops the run, since the lakes after it would
/// take other numbers.
RowCount count_lakes(io::FileUnits& units, io::Console& console, Line& LINE);

/// Reading pass: opens the table named by FLN(choice) again on unit 99,
/// writes "Lake rules:" and one record per lake to the run log, echoes the
/// header's first value and every row on the console, and closes the unit.
/// A row that cannot be read ends the run with its messages; a row that
/// reads on past `last_line` (the last lake counted) into the rows of empty
/// fields after it meets the end of the table there.
void read_lake_table(LakeTable& table, int32_t choice, long last_line, io::FileUnits& units,
                     io::Console& console, Line& LINE);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_RULES_TABLE_H_
