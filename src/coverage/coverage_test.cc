// The pieces of the coverage figures: the figures of a lake's year, the cut
// of long warning lists, percentages.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "coverage/coverage_table.h"
#include "coverage/level_warnings.h"
#include "coverage/warnings.h"
#include "textio/numbers.h"

namespace zarvo::coverage {
namespace {

TEST(Coverage, AYearsFiguresCountTheDaysWithAValueAndTheLongestGap) {
  // 10 days: values on 1, 2, 5 and 9; gaps 3-4, 6-8 and 10; NaN counts as
  // a value (it is not negative), -0.0 too.
  const float m = -1.0f;
  const float days[10] = {1.5f, 0.0f, m, -2.5f, 3.0f, m, m, m, -0.0f, m};
  const flows::Symbol sym[10] = {flows::kB, flows::kE,        flows::kB,        flows::kNoSymbol,
                                 flows::kA, flows::kNoSymbol, flows::kNoSymbol, flows::kR,
                                 flows::kD, flows::kE};
  YearFigures y = measure_year(days, 10, [&](int32_t d) { return sym[d - 1]; });
  EXPECT_EQ(y.with_value, 4);
  EXPECT_EQ(y.gap_days, 3);
  EXPECT_EQ(y.gap_start, 6);
  // Symbols of the days with a value only: A 1, B 1, D 1, E 1, R 0.
  EXPECT_EQ(y.symbols, (std::array<uint16_t, flows::kSymbols>{1, 1, 1, 1, 0}));
  // The first of two gaps of the same length; a year without a value.
  const float two[6] = {m, m, 1.0f, m, m, 2.0f};
  y = measure_year(two, 6, [](int32_t) { return flows::kNoSymbol; });
  EXPECT_EQ(y.gap_start, 1);
  EXPECT_EQ(y.gap_days, 2);
  const float none[3] = {m, m, m};
  y = measure_year(none, 3, [](int32_t) { return flows::kB; });
  EXPECT_EQ(y.with_value, 0);
  EXPECT_EQ(y.gap_days, 3);
  EXPECT_EQ(y.symbols[1], 0);
  // Flows too large for the release files count apart: neither with a
  // value (nor a symbol) nor missing, and they end a gap.
  const float large[6] = {1.5f, 1.0e8f, m, m, 3.0e9f, m};
  y = measure_year(large, 6, [](int32_t) { return flows::kE; });
  EXPECT_EQ(y.with_value, 1);
  EXPECT_EQ(y.too_large, 2);
  EXPECT_EQ(y.first_too_large, 2);
  EXPECT_EQ(y.gap_days, 2);
  EXPECT_EQ(y.gap_start, 3);
  EXPECT_EQ(y.symbols[3], 1);
}

TEST(Coverage, AFlowIsTooLargeForTheReleaseFilesWhenItsF12_3FieldIsAsterisks) {
  std::vector<float> values{0.0f, 5.5f, 9999999.5f, 12345678.0f, 3.0e9f, 3.4e38f};
  for (float v = 99999000.0f; v <= 100000100.0f; v = std::nextafter(v, 2.0e8f)) values.push_back(v);
  for (float v : values) {
    char field[12];
    textio::format_f(field, v, 12, 3);
    EXPECT_EQ(too_large_for_release(v), std::string(field, 12) == std::string(12, '*')) << v;
  }
}

TEST(Coverage, DateOfDayUndoesDayOfYearInTheRunsCalendar) {
  for (int64_t year : {1900, 1985, 2000, 2003, 2100}) {
    for (int32_t d = 1; d <= run_calendar::days_in_year(year); ++d) {
      int32_t month = 0, day = 0;
      run_calendar::date_of_day(year, d, month, day);
      ASSERT_EQ(run_calendar::day_of_year(static_cast<int32_t>(year), month, day), d)
          << year << " " << d;
    }
  }
  int32_t month = 0, day = 0;
  run_calendar::date_of_day(1900, 60, month, day);  // every fourth year is a leap year
  EXPECT_EQ(month * 100 + day, 229);
  run_calendar::date_of_day(1985, 60, month, day);
  EXPECT_EQ(month * 100 + day, 301);
}

TEST(Coverage, PastTwentyLakesOfAKindOneLineCountsTheRest) {
  std::vector<Warning> w;
  for (int k = 1; k <= 25; ++k) w.push_back({WarningKind::kNoFile, "no file " + std::to_string(k)});
  w.push_back({WarningKind::kNoValue, "no value"});
  w.push_back({WarningKind::kSummary, "summary"});
  RunFacts run;
  std::vector<std::string> lines = lines_to_show(w, run);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[19], "no file 20");
  EXPECT_EQ(lines[20], "5 more lakes without a station file (--report DIR lists them all)");
  EXPECT_EQ(lines[21], "no value");
  EXPECT_EQ(lines[22], "summary");
  run.report_dir = "out";
  EXPECT_EQ(lines_to_show(w, run)[20],
            "5 more lakes without a station file (the report lists them all)");
  w.erase(w.begin() + 21, w.begin() + 25);
  EXPECT_EQ(lines_to_show(w, run)[20],
            "1 more lake without a station file (the report lists them all)");
  // The lakes whose level files take coefficient 6 come after the summary.
  for (int k = 1; k <= 22; ++k) w.push_back({WarningKind::kNoLevel, "no level"});
  lines = lines_to_show(w, run);
  ASSERT_EQ(lines.size(), 23u + 21u);
  EXPECT_EQ(lines.back(),
            "2 more lakes with level files that take coefficient 6 (the report lists them all)");
}

TEST(Coverage, YearsAreListedAsSpans) {
  EXPECT_EQ(year_list({2004}), "2004");
  EXPECT_EQ(year_list({1995, 1996, 1997, 2003, 2005, 2006}), "1995-1997, 2003, 2005-2006");
  EXPECT_EQ(year_list({}), "");
}

TEST(Coverage, APercentageIsNeverRoundedToNoneOrAll) {
  EXPECT_EQ(percent(1, 4386), "<0.1%");
  EXPECT_EQ(percent(4385, 4386), ">99.9%");
  EXPECT_EQ(percent(42, 2193), "1.9%");
  EXPECT_EQ(percent(0, 10), "0.0%");
  EXPECT_EQ(percent(10, 10), "100.0%");
  EXPECT_EQ(percent(0, 0), "-");
}

}  // namespace
}  // namespace zarvo::coverage
