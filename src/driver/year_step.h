// A year of the year loop, as the two writers take it: its index into
// OUTARRAY, its start date and its days.
#ifndef ZARVO_DRIVER_YEAR_STEP_H_
#define ZARVO_DRIVER_YEAR_STEP_H_

#include <cstdint>

#include "base/text.h"
#include "ensim/yearly_file.h"

namespace zarvo::driver {

/// The year as I4 followed by "/01/01": 1990/01/01, " 999/01/01", "****/01/01".
Text<10> start_date_text(int32_t year);

/// The year `year` of a run that starts in START_YEAR.
ensim::Year year_of_run(int32_t year, int32_t START_YEAR);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_YEAR_STEP_H_
