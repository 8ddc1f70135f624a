// The day rows of a release file, narrow and wide: a wide year is formatted
// by two threads and must read exactly like a row-by-row writing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/calendar.h"
#include "ensim/tb0_writer.h"
#include "io/out.h"
#include "series/daily_series.h"
#include "textio/numbers.h"

namespace zarvo::ensim {
namespace {

std::string expected_rows(const series::DailySeries& s, int64_t iy, int32_t days, int32_t lakes) {
  std::string out;
  for (int32_t d = 1; d <= days; ++d) {
    if (lakes > 0) out += std::string(20, ' ');  // 20X adds nothing without a field after it
    for (int32_t k = 1; k <= lakes; ++k) {
      char field[12];
      textio::format_f_general(field, s.get(iy, d, k), 12, 3);
      out.append(field, 12);
    }
    out += "\r\n";
  }
  return out;
}

TEST(DayRows, NarrowAndWideYearsReadAsWrittenRowByRow) {
  for (int32_t lakes : {0, 1, 3, 63, 64, 150}) {
    series::DailySeries s;
    ASSERT_TRUE(s.create(2, lakes));
    uint32_t x = 12345;
    for (int64_t iy = 1; iy <= 2; ++iy)
      for (int32_t k = 1; k <= lakes; ++k)
        for (int32_t d = 1; d <= 366; d += 1 + (d % 3)) {
          x = x * 1103515245u + 12345u;
          float v = static_cast<float>(x % 2000000) / 100.0f - 1000.0f;
          s.set(iy, d, k, d % 7 == 0 ? -1.0f : v);
        }
    for (int32_t year : {1999, 2000}) {
      Year y;
      y.year = year;
      y.index = year - 1998;
      y.day_count = run_calendar::days_in_year(year);
      y.lake_count = lakes;
      io::Out out;
      write_day_rows(out, y, s);
      EXPECT_TRUE(out.contents() == expected_rows(s, y.index, y.day_count, lakes))
          << lakes << " lakes, " << year;
    }
  }
}

}  // namespace
}  // namespace zarvo::ensim
