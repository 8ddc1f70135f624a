// The real test database end to end: zarvo-hydat writes the station files
// of 05AA008 and 08MF005, zarvo turns them into yearly tb0 files, and every
// complete month of the tb0 files must give back the monthly mean that the
// Water Survey of Canada computed and keeps in DLY_FLOWS (MONTHLY_MEAN). A
// day shifted or lost anywhere, leap days included, shows up there.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

namespace chr = std::chrono;

const fs::path kTinyHydat = fs::path(ZARVO_TEST_DATA) / "hydat" / "tinyhydat.sqlite3";
constexpr int kFirstYear = 1910, kLastYear = 2020;

using MonthKey = std::tuple<std::string, int, int>;  // station, year, month

struct MonthSum {
  double sum = 0;
  int days = 0;     // rows of the month in the tb0 files
  int missing = 0;  // rows without data (negative)
};

// Sums every tb0 row of the run by station and calendar month; the row's
// date is counted from 1 January of the file's year by the calendar.
std::map<MonthKey, MonthSum> tb0_months(const Project& p) {
  std::map<MonthKey, MonthSum> months;
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    std::vector<std::string> lines =
        lines_of(p.read(p.root() / "resrl" / (std::to_string(year) + "0101_rel.tb0")));
    std::vector<std::string> columns;
    std::size_t row = 0;
    bool data = false;
    for (const std::string& line : lines) {
      std::istringstream fields(line);
      if (!data) {
        std::string key;
        fields >> key;
        if (key == ":ColumnName")
          for (std::string name; fields >> name;) columns.push_back(name);
        data = key == ":endHeader";
        continue;
      }
      chr::year_month_day date{chr::sys_days{chr::year{year} / 1 / 1} + chr::days{row++}};
      for (const std::string& station : columns) {
        double v = 0;
        fields >> v;
        MonthSum& m = months[{station, year, static_cast<int>(unsigned{date.month()})}];
        ++m.days;
        if (v < 0)
          ++m.missing;
        else
          m.sum += v;
      }
      EXPECT_EQ(int{date.year()}, year) << "more rows than days in " << year;
    }
  }
  return months;
}

// One unit in the third significant digit: the precision MONTHLY_MEAN is
// published to (10800 for a mean of 10752.3, 1.02 for 1.0151).
double third_digit_unit(double v) {
  return v == 0 ? 0.001 : std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 2);
}

TEST(HydatTinyHydat, ZarvoReproducesTheMonthlyMeansOfHydat) {
  Project p;
  p.write("lake_rules.csv", rules_table({"-114.41,49.60,1,05AA008,0,0,0,0,0,1,1,1",
                                         "-121.45,49.38,2,08MF005,0,0,0,0,0,1,1,1"}));
  RunResult exported = run_program({ZARVO_HYDAT_BINARY, "--db", kTinyHydat.string()}, p.wsc(), "");
  ASSERT_EQ(exported.status, 0) << exported.err;
  RunResult run = p.run(answers(kFirstYear, kLastYear), 300);
  ASSERT_EQ(run.status, 0) << run.err;
  // The report names the stations as HYDAT does, from the files' title lines.
  RunResult reported =
      run_program({ZARVO_BINARY, "--report", "rep"}, p.wsc(), answers(kFirstYear, kLastYear), 300);
  ASSERT_EQ(reported.status, 0) << reported.err;
  const std::string page = p.read("rep/index.html");
  for (const char* name : {"<td class=\"name\">CROWSNEST RIVER AT FRANK</td>",
                           "<td class=\"name\">FRASER RIVER AT HOPE</td>"})
    EXPECT_NE(page.find(name), std::string::npos) << name;
  std::map<MonthKey, MonthSum> months = tb0_months(p);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(kTinyHydat.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string sql = "SELECT STATION_NUMBER, YEAR, MONTH, NO_DAYS, FULL_MONTH, MONTHLY_MEAN";
  for (int d = 1; d <= 31; ++d) sql += ", FLOW" + std::to_string(d) + " IS NOT NULL";
  sql += " FROM DLY_FLOWS WHERE STATION_NUMBER IN ('05AA008', '08MF005')";
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);

  int compared = 0, rows = 0;
  double largest = 0, largest_in_units = 0;
  std::string where;
  std::map<MonthKey, MonthSum> in_hydat;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    MonthKey key{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                 sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)};
    const int no_days = sqlite3_column_int(st, 3);
    MonthSum& m = months[key];
    EXPECT_EQ(m.days, no_days) << std::get<0>(key) << " " << std::get<1>(key) << "/"
                               << std::get<2>(key);
    int with_flow = 0;
    for (int d = 0; d < no_days; ++d) with_flow += sqlite3_column_int(st, 6 + d);
    EXPECT_EQ(m.days - m.missing, with_flow)
        << std::get<0>(key) << " " << std::get<1>(key) << "/" << std::get<2>(key);
    in_hydat[key] = m;
    if (sqlite3_column_int(st, 4) != 1) continue;
    const double mean = m.sum / m.days, published = sqlite3_column_double(st, 5);
    const double diff = std::fabs(mean - published), units = diff / third_digit_unit(published);
    EXPECT_LE(units, 1.0) << std::get<0>(key) << " " << std::get<1>(key) << "/" << std::get<2>(key)
                          << ": tb0 mean " << mean << ", MONTHLY_MEAN " << published;
    ++compared;
    if (diff > largest) largest = diff;
    if (units > largest_in_units) {
      largest_in_units = units;
      std::ostringstream s;
      s << std::get<0>(key) << " " << std::get<1>(key) << "/" << std::get<2>(key) << " (tb0 "
        << mean << ", MONTHLY_MEAN " << published << ")";
      where = s.str();
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);

  // Months without a DLY_FLOWS row hold no data in the tb0 files.
  for (const auto& [key, m] : months) {
    if (in_hydat.count(key)) continue;
    EXPECT_EQ(m.missing, m.days) << std::get<0>(key) << " " << std::get<1>(key) << "/"
                                 << std::get<2>(key);
  }
  EXPECT_EQ(rows, 917 + 1066);  // every month row of the two stations
  EXPECT_EQ(compared, 1978);    // every one with FULL_MONTH = 1
  std::cout << "monthly means: " << compared << " months compared; largest difference " << largest
            << " m3/s; largest in units of the third significant digit " << largest_in_units << ", "
            << where << "\n";
  ::testing::Test::RecordProperty("months_compared", compared);
  ::testing::Test::RecordProperty("largest_difference", std::to_string(largest));
}

}  // namespace
}  // namespace zarvo::test
