/*
 * Pins both calendars to hand-worked dates, chiefly where they part: 1900 is a leap year for the
 * run but not for the Gregorian months.
 */
#include "base/calendar.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(RunCalendar, EveryFourthYearIsLeapAndThatIsTheWholeRule) {
  EXPECT_EQ(run_calendar::days_in_year(2000), 366);
  EXPECT_EQ(run_calendar::days_in_year(1900), 366);
  EXPECT_EQ(run_calendar::days_in_year(2100), 366);
  EXPECT_EQ(run_calendar::days_in_year(2001), 365);
}

TEST(RunCalendar, DayOfYear) {
  struct Case {
    int year, month, day, d;
  };
  // The day is not checked, so 29 February 1985 gives 32 + 29 - 1 = 60, the same as 1 March, and
  // 40 December gives 335 + 39 = 374. In 1984 the leap day moves 1 March to 61.
  const Case cases[] = {{1984, 2, 29, 60}, {1984, 3, 1, 61},    {1985, 3, 1, 60},
                        {1900, 3, 1, 61},  {1985, 2, 29, 60},   {1985, 12, 40, 374},
                        {1985, 1, 1, 1},   {1985, 12, 31, 365}, {2000, 12, 31, 366},
                        {1985, 7, 14, 195}};
  for (const Case& c : cases)
    EXPECT_EQ(run_calendar::day_of_year(c.year, c.month, c.day), c.d)
        << c.year << "/" << c.month << "/" << c.day;
}

TEST(Gregorian, DaysOfTheMonth) {
  struct Case {
    int year, month, days;
  };
  // Month 13 must give 0 days rather than read past the table.
  const Case cases[] = {{2000, 2, 29}, {1900, 2, 28},  {2004, 2, 29}, {2001, 2, 28},
                        {2001, 4, 30}, {2001, 12, 31}, {2001, 13, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(gregorian::days_in_month(c.year, c.month), c.days) << c.year << "/" << c.month;
}

}  // namespace
}  // namespace zarvo
