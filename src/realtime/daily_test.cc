#include "realtime/daily.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stationfiles/supplementary.h"

namespace zarvo::realtime {
namespace {

TEST(Daily, ThreeSignificantFiguresHalfAwayFromZeroOnTheExactValue) {
  struct Case {
    double v;
    const char* text;
  };
  const Case cases[] = {
      {721.4, "721"},     {46.14, "46.1"},
      {0.8734, "0.873"},  {1534, "1530"},
      {1535, "1540"},     {46, "46"},
      {0.0005, "0.0005"}, {999.5, "1000"},
      {9.995, "9.99"},  // the double is 9.99499999999999957...: below the half
      {0.125, "0.125"},   {1.2, "1.2"},
      {0.1255, "0.126"},  {0.12345, "0.123"},
      {2.675, "2.67"},    {1.005, "1"},  // 1.00499999999999989...
      {0.0625, "0.0625"}, {15.25, "15.3"},
      {15.35, "15.3"},  // 15.3499999...
      {0, "0"},           {123456789, "123000000"},
      {-2.5, "-2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(three_figures(c.v), c.text) << c.v;
  EXPECT_EQ(three_decimals(5.0685), "5.069");  // 5.06850000000000022...
  EXPECT_EQ(three_decimals(1.0005), "1.000");  // 1.00049999999999994...
  EXPECT_EQ(three_decimals(5.0625), "5.063");  // exactly half: away from zero
  EXPECT_EQ(three_decimals(-0.0625), "-0.063");
  EXPECT_EQ(three_decimals(9.9996), "10.000");
  EXPECT_EQ(three_decimals(-0.0001), "0.000");
  EXPECT_EQ(three_decimals(1271.255), "1271.255");
}

// A series of values at local times (seconds from the day's start of day
// `d`), in the station's standard time of offset -8 h.
std::vector<Reading> series(std::vector<std::pair<int64_t, double>> at) {
  std::vector<Reading> s;
  for (auto [t, v] : at) s.push_back({t + 8 * 3600, -8 * 3600, v, 0, 0});
  return s;
}

TEST(Daily, EachValueWeighsTheTimeToTheNextAtMostAnHourAndNotPastItsDay) {
  const int64_t d = stationfiles::parse_date("2024-02-29").value() * 86400;
  // 00:00 10 for an hour (capped: the next value is 3 h on), 03:00 20 for
  // 9 h (capped at an hour), then 23:30 40 for half an hour to the day's end
  // (the next value, next day, 00:10 50: its day, weight up to an hour).
  std::vector<Reading> s =
      series({{d, 10}, {d + 3 * 3600, 20}, {d + 23 * 3600 + 1800, 40}, {d + 86400 + 600, 50}});
  std::vector<DayMean> days = daily_means(s);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(stationfiles::date_text(days[0].day), "2024-02-29");
  EXPECT_DOUBLE_EQ(days[0].coverage, 2.5 / 24);
  EXPECT_DOUBLE_EQ(days[0].mean, (10 * 3600 + 20 * 3600 + 40 * 1800) / 9000.0);
  EXPECT_EQ(stationfiles::date_text(days[1].day), "2024-03-01");
  EXPECT_DOUBLE_EQ(days[1].coverage, 1.0 / 24);

  // A regular 5-minute day: coverage 1, the plain mean.
  std::vector<std::pair<int64_t, double>> regular;
  for (int k = 0; k < 288; ++k) regular.push_back({d + 300 * k, k % 2 ? 1.0 : 3.0});
  regular.push_back({d + 86400, 99});
  days = daily_means(series(regular));
  EXPECT_DOUBLE_EQ(days[0].coverage, 1.0);
  EXPECT_DOUBLE_EQ(days[0].mean, 2.0);
}

TEST(Daily, AValueWeighsTheRealTimeToTheNextWhateverTheirRowsOffsets) {
  // 23:00 of 31 December in UTC-01:00, then ten minutes later a row that
  // gives UTC: 00:10 of 1 January. The first weighs ten minutes, not the
  // seventy its row's clock would give.
  const std::vector<Reading> s = {{0, -3600, 4, 0, 1}, {600, 0, 8, 0, 2}};
  const std::vector<DayMean> days = daily_means(s);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(stationfiles::date_text(days[0].day), "1969-12-31");
  EXPECT_DOUBLE_EQ(days[0].coverage, 600.0 / 86400);
  EXPECT_EQ(stationfiles::date_text(days[1].day), "1970-01-01");
  EXPECT_DOUBLE_EQ(days[1].coverage, 3600.0 / 86400);
  EXPECT_DOUBLE_EQ(days[1].mean, 8);

  // A later value on an earlier day (its row's offset is another): the days
  // still come in order, each with its own values.
  const std::vector<Reading> back = {{0, 3600, 4, 0, 1}, {600, -7200, 8, 0, 2}};
  const std::vector<DayMean> two = daily_means(back);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(stationfiles::date_text(two[0].day), "1969-12-31");
  EXPECT_DOUBLE_EQ(two[0].mean, 8);
  EXPECT_DOUBLE_EQ(two[0].coverage, 3600.0 / 86400);
  EXPECT_DOUBLE_EQ(two[1].mean, 4);
  EXPECT_DOUBLE_EQ(two[1].coverage, 600.0 / 86400);
}

TEST(Daily, SettleSortsAndKeepsOneValueATime) {
  std::vector<Reading> s = {
      {300, 0, 2, 0, 3}, {0, 0, 1, 0, 2}, {300, 0, 9, 1, 5}, {300, 0, 7, 0, 4}, {600, 0, 3, 0, 6}};
  ProblemCount duplicates;
  settle(s, {"daily.csv", "hourly.csv"}, duplicates);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].value, 1);
  EXPECT_EQ(s[1].value, 9);  // the hourly file holds
  EXPECT_EQ(s[2].value, 3);
  EXPECT_EQ(duplicates.count, 1);  // lines 3 and 4 of daily.csv
  EXPECT_EQ(duplicates.first, "daily.csv, line 4 (a second value at the time of line 3)");
}

}  // namespace
}  // namespace zarvo::realtime
