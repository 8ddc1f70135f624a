// The year loop's own step, once per year before the two writers: the
// year's announcement, its start date, and the lakes put into output order.
#ifndef ZARVO_SERIES_YEAR_STEP_H_
#define ZARVO_SERIES_YEAR_STEP_H_

#include <cstdint>

#include "lakes/daily_series.h"
#include "lakes/lake_table.h"
#include "textio/console.h"
#include "textio/file_units.h"
#include "textio/text.h"

namespace zarvo::series {

/// What the writers of a year need to know about it.
struct Year {
  int32_t year = 0;          // the current year
  int64_t index = 0;         // year - START_YEAR + 1, the first index of OUTARRAY
  Text<10> start_date;       // the year as I4, then "/01/01"
  int32_t day_count = 0;     // 366 when the year is divisible by 4, else 365
  int32_t lake_count = 0;    // output positions 1 .. lake_count
};

/// 366 when the year is divisible by 4 (the whole rule: 1900 counts), else 365.
inline int32_t days_in_year(int64_t year) { return year % 4 == 0 ? 366 : 365; }

/// The year as I4 followed by "/01/01": 1990/01/01, " 999/01/01", "****/01/01".
Text<10> start_date_text(int32_t year);

/// Announces the year (console, then run log), builds its start date and
/// puts the year's slice of OUTARRAY into output order: position j takes
/// lake NEW_LAKE(j), from the values before the step. In the first year the
/// lake table itself is put into output order.
Year year_step(int32_t year, int32_t START_YEAR, lakes::LakeTable& table,
               lakes::DailySeries& OUTARRAY, textio::Out& log, textio::Console& console);

}  // namespace zarvo::series

#endif  // ZARVO_SERIES_YEAR_STEP_H_
