/*
 * Checks that the year is right-aligned in four characters and becomes four asterisks when it
 * needs five.
 */
#include "driver/year_step.h"

#include <gtest/gtest.h>

namespace zarvo::driver {
namespace {

TEST(YearStep, StartDate) {
  EXPECT_EQ(start_date_text(1990).view(), "1990/01/01");
  EXPECT_EQ(start_date_text(999).view(), " 999/01/01");
  EXPECT_EQ(start_date_text(12345).view(), "****/01/01");
  EXPECT_EQ(start_date_text(-5).view(), "  -5/01/01");
}

}  // namespace
}  // namespace zarvo::driver
