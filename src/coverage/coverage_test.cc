// The pieces of the coverage figures: the figures of a lake's year, the cut
// of long warning lists, percentages.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "coverage/coverage_table.h"
#include "coverage/day_values.h"
#include "coverage/level_warnings.h"
#include "coverage/plot_data.h"
#include "coverage/report_text.h"
#include "coverage/warnings.h"
#include "io/atomic_file.h"
#include "port/platform.h"
#include "support/temp_folder.h"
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

TEST(Coverage, TheLongestGapRunsAcrossTheEndsOfYears) {
  // Years of five days (the tracker takes the days in order, whatever the
  // year's length): m a day without a value, v one with, L one too large
  // for the release files (it ends a gap).
  struct Case {
    const char* name;
    std::vector<std::string> years;  // from 2001 on
    int64_t days, start_year;
    int32_t start_day;
    int64_t end_year;
    int32_t end_day;
  };
  const Case cases[] = {
      {"across 1 January", {"vvvmm", "mvvvv"}, 3, 2001, 4, 2002, 1},
      {"over many years", {"vvvvm", "mmmmm", "mmmmm", "mmvvv", "vmmmm"}, 13, 2001, 5, 2004, 2},
      {"the whole run", {"mmmmm", "mmmmm", "mmmmm"}, 15, 2001, 1, 2003, 5},
      {"the first of two as long", {"mmvvv", "vvvmm"}, 2, 2001, 1, 2001, 2},
      {"longer within a year than across", {"vvvvm", "mvmmm"}, 3, 2002, 3, 2002, 5},
      {"ended by a flow too large", {"mmmmL", "mmvvv"}, 4, 2001, 1, 2001, 4},
      {"none", {"vvvvv", "vLvvv"}, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LongestGap gap;
    int64_t year = 2001;
    for (const std::string& y : c.years) {
      float days[5];
      for (int d = 0; d < 5; ++d) days[d] = y[d] == 'm' ? -1.0f : y[d] == 'L' ? 2.0e8f : 1.0f;
      measure_year(
          days, 5, [](int32_t) { return flows::kNoSymbol; }, &gap, year++);
    }
    EXPECT_EQ(gap.days, c.days) << c.name;
    EXPECT_EQ(gap.start_year * 1000 + gap.start_day, c.start_year * 1000 + c.start_day) << c.name;
    EXPECT_EQ(gap.end_year * 1000 + gap.end_day, c.end_year * 1000 + c.end_day) << c.name;
  }
}

TEST(Coverage, TheCommonPeriodIsTheLongestRunOfYearsWithEveryLakeComplete) {
  // Cells: the days with a value of each lake's year (365 or 366 days).
  struct Case {
    const char* name;
    int32_t percent;
    std::vector<std::vector<int>> lakes;  // days with a value, 2001 on
    int64_t first, last;                  // year indexes; 0 for none
  };
  const Case cases[] = {
      {"95% is 346.75 of 365 days", 95, {{347, 346, 365, 365, 365}}, 3, 5},
      {"every lake, not their sum", 95, {{365, 365, 0, 365}, {365, 365, 365, 0}}, 1, 2},
      {"the first of two as long", 95, {{365, 0, 365, 365, 0, 365, 365}}, 3, 4},
      {"a leap year needs 348", 95, {{365, 365, 365, 347}}, 1, 3},
      {"none", 95, {{300, 300}}, 0, 0},
      {"0% takes every year", 0, {{0, 0, 0}}, 1, 3},
      {"without a lake", 95, {}, 0, 0},
  };
  for (const Case& c : cases) {
    CoverageTable t;
    t.START_YEAR = 2001;
    t.END_YEAR = 2001 + static_cast<int32_t>(c.lakes.empty() ? 2 : c.lakes[0].size()) - 1;
    t.lakes.resize(c.lakes.size());
    t.resize_cells();
    for (std::size_t u = 0; u < c.lakes.size(); ++u)
      for (std::size_t y = 0; y < c.lakes[u].size(); ++y)
        t.at(u, static_cast<int64_t>(y) + 1).with_value = static_cast<uint16_t>(c.lakes[u][y]);
    Period p = common_period(t, c.percent);
    EXPECT_EQ(p.first, c.first) << c.name;
    EXPECT_EQ(p.last, c.last) << c.name;
  }
}

TEST(Coverage, TheCommonPeriodCountsOnlyTheLakesCounted) {
  CoverageTable t;
  t.START_YEAR = 2001;
  t.END_YEAR = 2004;
  t.lakes.resize(3);
  t.resize_cells();
  const int days[3][4] = {{365, 365, 365, 0}, {0, 0, 0, 0}, {0, 365, 365, 365}};
  for (std::size_t u = 0; u < 3; ++u)
    for (int64_t iy = 1; iy <= 4; ++iy)
      t.at(u, iy).with_value = static_cast<uint16_t>(days[u][iy - 1]);
  struct Case {
    std::vector<bool> counted;
    int64_t first, last;
  };
  const Case cases[] = {{{true, true, true}, 0, 0},
                        {{true, false, false}, 1, 3},
                        {{true, false, true}, 2, 3},
                        {{false, false, true}, 2, 4},
                        {{false, false, false}, 0, 0}};
  for (const Case& c : cases) {
    const Period p = common_period(t, 95, c.counted);
    EXPECT_EQ(p.first, c.first) << c.counted[0] << c.counted[1] << c.counted[2];
    EXPECT_EQ(p.last, c.last) << c.counted[0] << c.counted[1] << c.counted[2];
  }
}

std::string base64_decoded(std::string_view text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t w = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    w = w << 6 | static_cast<uint32_t>(digits.find(c));
    if ((bits += 6) >= 8) {
      bits -= 8;
      bytes += static_cast<char>((w >> bits) & 0xFF);
    }
  }
  return bytes;
}

// The text of key `key` ("v", "s" or "l") of lake n in a part file, or
// "(none)".
std::string key_of(const std::string& part, int n, const std::string& key) {
  const std::size_t lake = part.find("{n:" + std::to_string(n) + ",");
  const std::size_t end = part.find('}', lake);
  const std::size_t at = part.find(key + ":\"", lake);
  if (lake == std::string::npos || at == std::string::npos || at > end) return "(none)";
  const std::size_t from = at + key.size() + 2;
  return part.substr(from, part.find('"', from) - from);
}

// The day values of a part file's codes, read as doc/formats.md describes
// them; `count` days.
std::vector<float> day_values_decoded(std::string_view codes, std::size_t count) {
  static const double tenths[8] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};
  std::vector<float> out;
  std::size_t at = 0;
  auto number = [&] {
    uint64_t v = 0;
    for (int shift = 0; at < codes.size(); shift += 7) {
      const auto b = static_cast<unsigned char>(codes[at++]);
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    return v;
  };
  auto signed_of = [](uint64_t z) {
    return (z & 1) ? -static_cast<int64_t>((z + 1) / 2) : static_cast<int64_t>(z / 2);
  };
  int scale = 0;
  int64_t m = 0;
  while (at < codes.size()) {
    const uint64_t c = number();
    if (c % 2 == 0) {
      m += signed_of(c / 2);
      out.push_back(static_cast<float>(static_cast<double>(m) * tenths[scale]));
    } else if (c <= 15) {
      scale = static_cast<int>(c / 2);
      m = signed_of(number());
      out.push_back(static_cast<float>(static_cast<double>(m) * tenths[scale]));
    } else if (c == 17) {
      uint32_t bits = 0;
      for (int k = 0; k < 4; ++k)
        bits |= static_cast<uint32_t>(static_cast<unsigned char>(codes[at++])) << (8 * k);
      out.push_back(std::bit_cast<float>(bits));
    } else {
      out.insert(out.end(), number(), std::numeric_limits<float>::quiet_NaN());
    }
  }
  EXPECT_EQ(out.size(), count);
  return out;
}

// Equal bit for bit, any NaN for a NaN.
bool same_value(float a, float b) {
  return std::isnan(a) ? std::isnan(b) : std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

TEST(Coverage, DayValuesGiveBackEveryFloatExactlyMostInOneByte) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<float> days;
    std::size_t most_bytes;  // of the codes
  };
  const std::vector<Case> cases = {
      {"short decimals near each other", {6.85f, 7.03f, 7.07f, 6.79f, -1.0f, -1.0f, 6.9f}, 14},
      {"a change of scale and back", {7.0f, 7.125f, 7.25f, 0.0000001f, 1.2345678f, 91.8f}, 30},
      {"whole numbers beyond the decimals",
       {123456789.0f, 16777217.0f, 1.0e8f, 2147483520.0f, 4294967296.0f},
       40},
      {"values no short decimal gives",
       {-0.0f, inf, -inf, 3.4e38f, 1e-40f, 0.1f + 1e-8f, std::nextafter(1.0f, 2.0f)},
       40},
      {"runs of days without a value", {nan, nan, nan, 1.5f, nan, 2.5f, nan, nan}, 14},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) {
    DayValues values;
    values.add(c.days.data(), c.days.size());
    const std::string& codes = values.finish();
    EXPECT_LE(codes.size(), c.most_bytes) << c.what;
    const std::vector<float> back = day_values_decoded(codes, c.days.size());
    for (std::size_t d = 0; d < back.size() && d < c.days.size(); ++d)
      EXPECT_TRUE(same_value(back[d], c.days[d])) << c.what << ", day " << d << ": " << back[d];
  }
  // Runs and changes of scale across the pieces the writer takes (256 days):
  // a NaN run over two of them, a scale kept into the next.
  std::vector<float> long_run(600, nan);
  long_run.insert(long_run.end(), 300, 2.5f);
  long_run.insert(long_run.end(), {2.25f, nan, 7.0f});
  {
    DayValues values;
    values.add(long_run.data(), 100);
    values.add(long_run.data() + 100, long_run.size() - 100);
    const std::vector<float> back = day_values_decoded(values.finish(), long_run.size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), long_run.begin(), long_run.end(), same_value));
  }
  // A year of a gauge's flows: one byte a day, two where a day is far from
  // the day before (each 40th) or the scale changes (at the start).
  std::vector<float> year(366);
  for (std::size_t d = 0; d < year.size(); ++d)
    year[d] = static_cast<float>(500 + static_cast<int>(d % 40) - 20) / 100.0f;
  DayValues values;
  values.add(year.data(), year.size());
  const std::string& codes = values.finish();
  EXPECT_LE(codes.size(), 366u + 16);
  const std::vector<float> back = day_values_decoded(codes, year.size());
  EXPECT_TRUE(std::equal(back.begin(), back.end(), year.begin(), year.end(), same_value));
}

TEST(Coverage, ThePlotDataHoldsEveryDayPlaceExactlyWithSymbolsAndLevels) {
  // Output order 2, 1 over 2003-2004: lake 1 has symbols, lake 2 levels.
  CoverageTable t;
  t.START_YEAR = 2003;
  t.END_YEAR = 2004;
  t.lakes.resize(2);
  t.lakes[0].lake = 2;
  t.lakes[0].position = 1;
  t.lakes[1].lake = 1;
  t.lakes[1].position = 2;
  series::DailySeries flows;
  ASSERT_TRUE(flows.create(2, 2));
  for (int64_t iy = 1; iy <= 2; ++iy) {
    for (int32_t k = 1; k <= 2; ++k) {
      for (int d = 1; d <= 366; ++d)
        flows.set(iy, d, k, d % 7 == 0 ? -1.0f : 0.1f * static_cast<float>(d) + k);
    }
  }
  // Lake 2's levels: 31 December 2003 (which 2004's level file takes) and
  // 29 February 2004; a row without a value is no level.
  series::LevelDays levels(2, 2003, 2004, true);
  levels.keep(2, 2004, 2, 29, 123.45f);
  levels.keep(2, 2003, 12, 31, 7.5f);
  levels.keep(2, 2003, 6, 1, std::numeric_limits<float>::quiet_NaN());
  levels.settle();
  flows::SymbolDays symbols(2, 2);
  symbols.set(1, 1, 1, flows::kB);
  symbols.set(1, 1, 2, flows::kE);
  symbols.set(2, 1, 366, flows::kR);

  t.lakes[1].coeff6 = 123456.7f;  // lake 1's, which its level files write in F12.3
  test::TempFolder dir;
  {
    io::ReplacementSet set(1);
    const TakenLevels taken(t, levels);
    write_plot_data(dir.path().string(), t, {flows, &symbols, &levels, &taken}, set);
    set.put_in_place();
  }
  std::ifstream in(dir.path() / "part-001.js", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string part = text.str();
  ASSERT_TRUE(part.starts_with("zarvoPart(1,[\n{n:2,v:\"")) << part.substr(0, 40);
  ASSERT_TRUE(part.ends_with("}]);\n"));
  // Every day place of both years, exactly, from the series in lake order.
  for (int n : {1, 2}) {
    const std::vector<float> v = day_values_decoded(base64_decoded(key_of(part, n, "v")), 2 * 366);
    ASSERT_EQ(v.size(), 2u * 366) << n;
    float days[2 * 366];
    flows.copy_days(1, n, days);
    flows.copy_days(2, n, days + 366);
    EXPECT_EQ(std::memcmp(v.data(), days, sizeof days), 0) << n;
  }
  // Symbols half a byte a day, day 1 in the low half; levels only for the
  // lake that has some.
  const std::string s = base64_decoded(key_of(part, 1, "s"));
  ASSERT_EQ(s.size(), 2u * 183);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), flows::kB | flows::kE << 4);
  EXPECT_EQ(static_cast<unsigned char>(s[183 + 182]), flows::kR << 4);
  EXPECT_EQ(key_of(part, 2, "s"), "(none)");
  EXPECT_EQ(key_of(part, 1, "l"), "(none)");
  const std::vector<float> days = day_values_decoded(base64_decoded(key_of(part, 2, "l")), 2 * 366);
  ASSERT_EQ(days.size(), 2u * 366);
  for (std::size_t d = 0; d < days.size(); ++d) {
    if (d == 364)
      EXPECT_EQ(days[d], 7.5f);
    else if (d == 366 + 59)
      EXPECT_EQ(days[d], 123.45f);
    else
      EXPECT_TRUE(std::isnan(days[d])) << d;
  }
  // The level each year's level file took, or none.
  EXPECT_NE(part.find("{n:1,v:"), std::string::npos);
  EXPECT_NE(part.find(",i:[0,0],c:\"123456.703\"}"), std::string::npos) << part;
  EXPECT_NE(part.find(",i:[0,[\"2003-12-31\",\"7.5\"]],c:\"0.000\"}"), std::string::npos) << part;
}

TEST(Coverage, PartFilesHoldConsecutiveLakesUpToAMillionDayPlaces) {
  CoverageTable t;
  t.lakes.resize(60);
  struct Case {
    int32_t years;
    int32_t lakes_in_first, parts;
  };
  for (const Case& c : {Case{100, 28, 3}, Case{40, 60, 1}, Case{3000, 1, 60}}) {
    t.START_YEAR = 1000;
    t.END_YEAR = 1000 + c.years - 1;
    const std::vector<int32_t> part = part_of_lakes(t);
    EXPECT_EQ(std::count(part.begin(), part.end(), 1), c.lakes_in_first) << c.years;
    EXPECT_EQ(part.back(), c.parts) << c.years;
    EXPECT_TRUE(std::is_sorted(part.begin(), part.end()));
  }
  EXPECT_EQ(part_file_name(7), "part-007.js");
}

TEST(Coverage, TextsFromOutsideAreEscapedAsUtf8WhenTheyAreUtf8ElseAsLatin1) {
  struct Case {
    std::string text, js, html;
  };
  for (const Case& c : {
           Case{"RIVI\xC3\x88RE <A&B>", "\"RIVI\\u00c8RE \\u003cA\\u0026B\\u003e\"",
                "RIVI&#xc8;RE &lt;A&amp;B&gt;"},
           Case{"RIVI\xC8RE \"x\"", "\"RIVI\\u00c8RE \\u0022x\\u0022\"",
                "RIVI&#xc8;RE &quot;x&quot;"},  // Latin-1
           Case{"\xF0\x9F\x8C\x8A", "\"\\ud83c\\udf0a\"", "&#x1f30a;"},
           Case{"a\x1B</script>", "\"a\\u001b\\u003c/script\\u003e\"", "a&#xfffd;&lt;/script&gt;"},
           Case{"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\"", "&#xed;&#xa0;&#x80;"},  // a surrogate
       }) {
    io::Out js, html;
    put_js_string(js, c.text);
    put_html(html, c.text);
    EXPECT_EQ(js.contents(), c.js) << c.text;
    EXPECT_EQ(html.contents(), c.html) << c.text;
  }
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

// The identifiers a lake without station files may have meant come from the
// names the run's lookups read: many lakes in a big folder read it no more,
// and hear of the near misses among thousands of station files.
TEST(Coverage, LakesWithoutStationFilesAreToldTheNearMissesFromTheRunsListing) {
  std::vector<std::string> names = {".", "..", "lake_rules.csv"};
  for (int k = 0; k < 20000; ++k)
    names.push_back("S" + std::to_string(100000 + k) + "_Daily_Flow_ts.csv");
  names.push_back("flow_05ab010.CSV");
  names.push_back("05AB010_Daily_Flow_ts.csv");
  CoverageTable table;
  table.START_YEAR = table.END_YEAR = 2001;
  const int32_t kLakes = 300;
  for (int32_t k = 1; k <= kLakes; ++k) {
    LakeRow row;
    row.lake = row.position = k;
    row.station = k == 1 ? "05AB011" : "Q" + std::to_string(100000 + k);
    table.lakes.push_back(row);
  }
  table.resize_cells();
  flows::Facts facts(kLakes, 1, false);
  for (int32_t k = 1; k <= kLakes; ++k) {
    for (flows::FileFacts* f : {&facts.lake(k).daily, &facts.lake(k).supplementary}) {
      f->looked_for = true;
      f->open_error = ENOENT;
    }
  }
  RunFacts run;
  run.START_YEAR = run.END_YEAR = 2001;
  run.valid_flow = true;
  int listed = 0;
  run.folder_names = [&] {
    ++listed;
    return names;
  };
  const long before = port::folders_listed();
  const std::vector<Warning> w = coverage_warnings(table, facts, run);
  EXPECT_EQ(port::folders_listed(), before);
  EXPECT_EQ(listed, 1);
  ASSERT_EQ(w.size(), static_cast<std::size_t>(kLakes));
  EXPECT_NE(w[0].text.find("; did you mean 05AB010 (05AB010_Daily_Flow_ts.csv, "
                           "flow_05ab010.CSV)?"),
            std::string::npos)
      << w[0].text;
  EXPECT_NE(w[1].text.find("; did you mean S100002 (S100002_Daily_Flow_ts.csv), or S100000 "
                           "(S100000_Daily_Flow_ts.csv), or S100001 (S100001_Daily_Flow_ts.csv)?"),
            std::string::npos)
      << w[1].text;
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
