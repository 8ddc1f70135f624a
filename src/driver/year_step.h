// The year loop's own step, once per year before the two writers: the
// year's announcement, its start date, and the lakes put into output order.
#ifndef ZARVO_DRIVER_YEAR_STEP_H_
#define ZARVO_DRIVER_YEAR_STEP_H_

#include <cstdint>

#include "base/text.h"
#include "ensim/yearly_file.h"
#include "io/console.h"
#include "io/out.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"

namespace zarvo::driver {

/// The year as I4 followed by "/01/01": 1990/01/01, " 999/01/01", "****/01/01".
Text<10> start_date_text(int32_t year);

/// Announces the year (console, then run log), builds its start date and
/// puts the year's slice of OUTARRAY into output order: position j takes
/// lake NEW_LAKE(j), from the values before the step. In the first year the
/// lake table itself is put into output order.
ensim::Year year_step(int32_t year, int32_t START_YEAR, lakes::LakeTable& table,
                      series::DailySeries& OUTARRAY, io::Out& log, io::Console& console);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_YEAR_STEP_H_
