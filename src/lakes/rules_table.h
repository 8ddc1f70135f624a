// The lake-rules table: a header record, then one row of twelve values per
// lake (x, y, station number, station identifier, coefficients 1 to 8).
// Read in two passes: the first counts the rows so that every per-lake array
// is created once at its final size; the second reads them into the table.
// doc/formats.md describes the table and the run log's lake record.
#ifndef ZARVO_LAKES_RULES_TABLE_H_
#define ZARVO_LAKES_RULES_TABLE_H_

#include <cstdint>
#include <string>

#include "base/text.h"
#include "io/records.h"
#include "lakes/lake_table.h"

namespace zarvo::lakes {

/// What the counting pass found.
struct RowCount {
  int32_t lakes = 0;       // the rows that are lakes
  long last_line = 0;      // the line of the last of them (0 without one)
  int32_t empty_rows = 0;  // rows of empty fields after it, which are no lakes
  /// What the rows' first values left in one text, each read into it in
  /// turn: the last that was not empty (no characters at all without one).
  /// The reading pass reads the header's first value into this same text, so
  /// that a header whose first value is empty echoes it.
  Line first_value;
};

/// Counting pass over the records of the table (`table_path`, its local
/// path, is what notes name): passes the header and counts the records that
/// hold a value. Rows of empty fields (commas and blanks only, as a
/// spreadsheet leaves the rows below a table) after the last lake are no
/// lakes; one before a lake stops the run, since the lakes after it would
/// take other numbers.
RowCount count_lakes(io::RecordSource& records, const std::string& table_path);

/// What the reading pass tells as it goes, in the order it happens.
class TableEvents {
 public:
  virtual ~TableEvents() = default;
  /// The header was read; `first_value` is what its first value left.
  virtual void header_read(const Line& first_value) = 0;
  /// Lake k's row was read into the table; `STA_NO` is its station number,
  /// which the table does not keep.
  virtual void lake_read(const LakeTable& table, int32_t k, int32_t STA_NO) = 0;
  /// Lake k's row lacks values: the table holds what was read of it. The
  /// run stops right after.
  virtual void lake_unreadable(const LakeTable& table, int32_t k, int32_t STA_NO) = 0;
};

/// Reading pass over the records of the table again: fills the coordinates,
/// identifiers and coefficients of every lake of `table`, which has the
/// size that `count` found. A row that cannot be read ends the run; a row
/// that reads on past the last lake counted into the rows of empty fields
/// after it meets the end of the table there.
void read_lake_table(io::RecordSource& records, const std::string& table_path,
                     const RowCount& count, LakeTable& table, TableEvents& events);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_RULES_TABLE_H_
