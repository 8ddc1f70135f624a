// A station file already in the output folder, and whether the new export
// holds every day row of it: only then may the export replace it. Rows the
// export adds are fine; a row it lacks (a day the user added after HYDAT's
// last one, a web download saved under the export's name, a year outside
// the years asked for) or gives another value would be lost.
//
// A day row of the earlier file is held when the export has a row of the
// same station (whatever its letter case), PARAM and date, with the same
// value as a single-precision number (12.50 holds 12.5), or any row of that
// date when the earlier row has no value. Symbols are not compared (HYDAT
// revises them). The title line (the first line that is not blank, when it
// is not a day row), a header line after it (" ID,PARAM,Date,Flow,SYM", any
// line starting "ID,") and blank lines are not rows. Any other line, one not in the
// export's own form "ID,PARAM,YYYY/MM/DD,value,symbol", is a row the export
// does not hold.
#ifndef ZARVO_HYDAT_EARLIER_FILE_H_
#define ZARVO_HYDAT_EARLIER_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hydat/hydat_db.h"

namespace zarvo::hydat {

/// The day rows of the new export of one station, as written: a key of
/// PARAM and date, and the value. 12 bytes a row (a century of flows and
/// levels, 73,000 rows, in under a megabyte).
class ExportRows {
 public:
  /// Every day of the month, as write_daily_flow_month writes it.
  void add_month(const MonthRow& row, char param);
  std::size_t size() const { return rows_.size(); }
  void clear() {
    rows_.clear();
    sorted_ = true;
    next_ = 0;
  }

  struct Row {
    uint32_t key;
    float value;
    bool has_value;
  };
  /// The row of the key (see key_of), or nullptr.
  const Row* find(uint32_t key);

  /// PARAM (1 or 2) and a date as one number, PYYYYMMDD.
  static uint32_t key_of(int param, int year, int month, int day) {
    return static_cast<uint32_t>(param) * 100000000u + static_cast<uint32_t>(year) * 10000u +
           static_cast<uint32_t>(month) * 100u + static_cast<uint32_t>(day);
  }

 private:
  std::vector<Row> rows_;  // in the order written: by key, unless sorted_ is false
  bool sorted_ = true;     // rows_ is in order of key (the export writes it so)
  std::size_t next_ = 0;   // where the next look-up starts: earlier files are in order too
};

/// What an earlier file holds that the export does not.
struct EarlierFile {
  int64_t rows = 0;        // its day rows
  int64_t not_held = 0;    // of them, rows the export does not hold
  long first_line = 0;     // the first such row's line number
  int first_param = 0;     // its PARAM (1 or 2; 0 when it is not a day row)
  std::string first_text;  // its text (at most 120 bytes)
  std::string why;         // why the export does not hold it, in a few words
};

/// Reads the earlier file at `path` (open on `fd`, which it closes) line by
/// line and compares each row with `rows`, the export of station `id`. A
/// read that fails ends the run (status 2) naming the file and the line.
EarlierFile compare_earlier_file(int fd, const std::string& path, std::string_view id,
                                 ExportRows& rows);

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_EARLIER_FILE_H_
