#include "series/level_days.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zarvo::series {
namespace {

struct Row {
  int32_t year, month, day;
  float level;  // NaN: no value
};

const float kNone = std::nanf("");

// The level lake 1's file of `year` takes from these rows (kept or not, in
// this order), as "level from YYYY/MM/DD" or "none"; `whole_years` keeps
// every day of the run's years as well.
std::string taken(const std::vector<Row>& rows, int32_t year, int32_t first, int32_t last,
                  bool whole_years) {
  LevelDays levels(1, first, last, whole_years);
  for (const Row& r : rows)
    if (levels.kept(r.year, r.month, r.day)) levels.keep(1, r.year, r.month, r.day, r.level);
  levels.settle();
  std::optional<InitialLevel> l = levels.initial_level(1, year);
  if (!l) return "none";
  char s[64];
  std::snprintf(s, sizeof s, "%g from %04d/%02d/%02d", static_cast<double>(l->level), l->year,
                l->month, l->day);
  return s;
}

TEST(LevelDays, TakeTheLevelOfTheNearestDayWithinFifteenDaysOfTheFirstOfJanuary) {
  struct Case {
    std::vector<Row> rows;
    int32_t year;
    std::string want;
    int32_t first = 1990, last = 2010;  // the run's years
  };
  const Case cases[] = {
      {{{2003, 12, 31, 5.5f}, {2004, 1, 1, 6.25f}, {2004, 1, 2, 7.0f}},
       2004,
       "6.25 from 2004/01/01"},
      // 1 January without a value: the nearest day with one.
      {{{2004, 1, 1, kNone}, {2004, 1, 3, 7.0f}, {2003, 12, 29, 5.5f}}, 2004, "7 from 2004/01/03"},
      // Two days as near: the earlier one.
      {{{2004, 1, 2, 7.0f}, {2003, 12, 31, 5.5f}}, 2004, "5.5 from 2003/12/31"},
      {{{2004, 1, 16, 7.0f}, {2003, 12, 17, 5.5f}}, 2004, "5.5 from 2003/12/17"},
      // 15 days either side, and not 16.
      {{{2004, 1, 16, 7.0f}}, 2004, "7 from 2004/01/16"},
      {{{2004, 1, 17, 7.0f}, {2003, 12, 16, 5.5f}}, 2004, "none"},
      // The rows of other years and of the year's own end are not its own.
      {{{2004, 12, 31, 5.5f}, {2005, 1, 1, 6.0f}, {2003, 1, 1, 4.0f}}, 2004, "none"},
      // 31 December of a leap year (day 366 of the run's calendar) is one
      // day before; so is 31 December 1900, a leap year of the run's
      // calendar only.
      {{{2004, 12, 31, 5.5f}, {2005, 1, 3, 6.0f}}, 2005, "5.5 from 2004/12/31"},
      {{{1900, 12, 31, 5.5f}, {1901, 1, 2, 6.0f}}, 1901, "5.5 from 1900/12/31", 1901, 1901},
      // Of rows of one date, the last stands, also when it has no value.
      {{{2004, 1, 1, 6.0f}, {2004, 1, 2, 7.0f}, {2004, 1, 1, 6.5f}}, 2004, "6.5 from 2004/01/01"},
      {{{2004, 1, 1, 6.0f}, {2004, 1, 1, kNone}, {2004, 1, 4, 7.0f}}, 2004, "7 from 2004/01/04"},
      // A negative level is a level (in its datum); rows in no order.
      {{{2004, 1, 5, 1.0f}, {2003, 12, 30, -0.25f}, {2004, 1, 9, 2.0f}},
       2004,
       "-0.25 from 2003/12/30"},
      {{}, 2004, "none"},
  };
  // Keeping the whole years (for the report's plots) takes the same levels.
  for (bool whole : {false, true})
    for (const Case& c : cases)
      EXPECT_EQ(taken(c.rows, c.year, c.first, c.last, whole), c.want) << "whole years " << whole;
}

TEST(LevelDays, KeepOnlyTheDaysNearTheFirstOfJanuaryOfTheRunsYears) {
  LevelDays levels(2, 2001, 2002);
  const LevelDays whole(2, 2001, 2002, true);
  struct Case {
    int32_t year, month, day;
    bool kept, kept_in_whole_years;
  };
  const Case cases[] = {
      {2000, 12, 17, true, true}, {2000, 12, 16, false, false}, {2000, 12, 31, true, true},
      {2001, 1, 1, true, true},   {2001, 1, 16, true, true},    {2001, 1, 17, false, true},
      {2002, 1, 16, true, true},  {2002, 12, 31, false, true},  {1999, 12, 31, false, false},
      {2003, 1, 1, false, false}, {2001, 2, 29, false, true},   {2001, 12, 32, false, false},
      {2001, 1, 0, false, false}, {2001, 6, 1, false, true},    {2001, 13, 1, false, false},
      {2000, 6, 1, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(levels.kept(c.year, c.month, c.day), c.kept)
        << c.year << "/" << c.month << "/" << c.day;
    EXPECT_EQ(whole.kept(c.year, c.month, c.day), c.kept_in_whole_years)
        << c.year << "/" << c.month << "/" << c.day << " (whole years)";
  }
  // Each lake's days are its own.
  levels.keep(2, 2001, 1, 1, 3.0f);
  levels.keep(1, 2001, 1, 1, 4.0f);
  levels.clear_lake(1);
  levels.settle();
  EXPECT_TRUE(levels.days(1).empty());
  ASSERT_EQ(levels.days(2).size(), 1u);
  EXPECT_EQ(levels.initial_level(2, 2001)->level, 3.0f);
  EXPECT_FALSE(levels.initial_level(2, 2002));
}

}  // namespace
}  // namespace zarvo::series
