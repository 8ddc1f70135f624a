/*
 * Pins the two pure helpers of the year step: the start-date text, where a year too wide for four
 * columns turns into asterisks, and the divisible-by-4 day count.
 */
#include "series/year_step.h"

#include <gtest/gtest.h>

namespace zarvo::series {
namespace {

TEST(YearStep, StartDateAndDayCount) {
  EXPECT_EQ(start_date_text(1990).view(), "1990/01/01");
  EXPECT_EQ(start_date_text(999).view(), " 999/01/01");
  EXPECT_EQ(start_date_text(12345).view(), "****/01/01");
  EXPECT_EQ(start_date_text(-5).view(), "  -5/01/01");
  EXPECT_EQ(days_in_year(2000), 366);
  EXPECT_EQ(days_in_year(1900), 366);  // divisible by 4 is the whole rule
  EXPECT_EQ(days_in_year(2100), 366);
  EXPECT_EQ(days_in_year(2001), 365);
}

}  // namespace
}  // namespace zarvo::series
