/*
 * Fills in a loop year's index, fixed-width start date text and day count.
 */
#include "driver/year_step.h"

#include "base/calendar.h"
#include "textio/fixed_field.h"

namespace zarvo::driver {

Text<10> start_date_text(int32_t year) {
  static const textio::FieldList list("(I4, A6)");
  Text<10> date;
  textio::write_fixed(date, list, {year, "/01/01"});
  return date;
}

ensim::Year year_of_run(int32_t year, int32_t START_YEAR) {
  ensim::Year y;
  y.year = year;
  // Widened first, so the subtraction cannot overflow int32_t; START_YEAR itself gets index 1.
  y.index = int64_t{year} - START_YEAR + 1;
  y.start_date = start_date_text(year);
  y.day_count = run_calendar::days_in_year(year);
  return y;
}

}  // namespace zarvo::driver
