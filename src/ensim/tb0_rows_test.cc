// The day rows of a release file, narrow and wide: a wide year is formatted
// by two threads and must read exactly like a row-by-row writing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "ensim/tb0_writer.h"
#include "io/out.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"
#include "textio/numbers.h"

namespace zarvo::ensim {
namespace {

// Position j takes lake `lake_at[j - 1]`.
std::string expected_rows(const series::DailySeries& s, int64_t iy, int32_t days,
                          const std::vector<int32_t>& lake_at) {
  std::string out;
  for (int32_t d = 1; d <= days; ++d) {
    if (!lake_at.empty()) out += std::string(20, ' ');  // 20X adds nothing without a field after it
    for (int32_t k : lake_at) {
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
    // Every lake in its own order, and the sub-basin list's: every second
    // lake from the last down, the first lake twice.
    std::vector<int32_t> own, listed;
    for (int32_t k = 1; k <= lakes; ++k) own.push_back(k);
    for (int32_t k = lakes; k >= 1; k -= 2) listed.push_back(k);
    if (lakes > 0) listed.push_back(1);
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
    for (const std::vector<int32_t>& lake_at : {own, listed}) {
      lakes::LakeTable table = lakes::create_lake_table(lakes);
      // A lake listed twice makes the list longer than the table.
      table.lake_count = static_cast<int32_t>(lake_at.size());
      table.NEW_LAKE.assign(lake_at.begin(), lake_at.end());
      for (int32_t year : {1999, 2000}) {
        Year y;
        y.year = year;
        y.index = year - 1998;
        y.day_count = run_calendar::days_in_year(year);
        io::Out out;
        write_day_rows(out, y, OutputOrder(table), s);
        EXPECT_TRUE(out.contents() == expected_rows(s, y.index, y.day_count, lake_at))
            << lakes << " lakes, " << lake_at.size() << " positions, " << year;
      }
    }
  }
}

}  // namespace
}  // namespace zarvo::ensim
