/*
 * Builds the coverage table of a run from its daily flow series and searches it for the longest
 * run of sufficiently complete years. measure() lists the lakes in output order, sizes the cells,
 * then has two threads call measure_lake(), which stores each year's figures in a cell and adds
 * them to the lake's row. common_period() works from the finished cells.
 */
#include "coverage/coverage_table.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/calendar.h"
#include "base/threads.h"

namespace zarvo::coverage {

int64_t CoverageTable::days() const {
  int64_t n = 0;
  for (const LakeRow& l : lakes) n += l.days;
  return n;
}

int64_t CoverageTable::with_value() const {
  int64_t n = 0;
  for (const LakeRow& l : lakes) n += l.with_value;
  return n;
}

int64_t CoverageTable::supplementary() const {
  int64_t n = 0;
  // Summed from the cells because LakeRow keeps no such total.
  for (const YearFigures& y : cells_) n += y.supplementary;
  return n;
}

int64_t CoverageTable::too_large() const {
  int64_t n = 0;
  for (const LakeRow& l : lakes) n += l.too_large;
  return n;
}

namespace {

// The figures of the table's lake u, every year of the run.
void measure_lake(CoverageTable& t, std::size_t u, const series::DailySeries& OUTARRAY,
                  const flows::SymbolDays* symbols) {
  const int32_t START_YEAR = t.START_YEAR;
  LakeRow row = t.lakes[u];
  // Years must ascend: row.gap carries an open run of missing days into the next year.
  for (int64_t iy = 1; iy <= t.years(); ++iy) {
    const int32_t day_count = run_calendar::days_in_year(START_YEAR + iy - 1);
    const series::ConstDays days = OUTARRAY.days(iy, row.lake);
    YearFigures y;
    if (symbols) {
      const uint8_t* year = symbols->year(iy, row.lake);
      y = measure_year(
          days, day_count, [&](int32_t d) { return flows::SymbolDays::day(year, d); }, &row.gap,
          START_YEAR + iy - 1);
    } else {
      y = measure_year(
          days, day_count, [](int32_t) { return flows::kNoSymbol; }, &row.gap, START_YEAR + iy - 1);
    }
    t.at(u, iy) = y;
    // Tested before this year is added to the row's total, so only the first year with such a flow
    // is recorded.
    if (y.too_large > 0 && row.too_large == 0) {
      row.too_large_year = START_YEAR + iy - 1;
      row.too_large_day = y.first_too_large;
      row.too_large_flow = days[y.first_too_large - 1];
    }
    row.too_large += y.too_large;
    row.with_value += y.with_value;
    row.days += day_count;
  }
  t.lakes[u] = std::move(row);
}

}  // namespace

CoverageTable measure(const lakes::LakeTable& table, const series::DailySeries& OUTARRAY,
                      const flows::SymbolDays* symbols, int32_t START_YEAR, int32_t END_YEAR) {
  CoverageTable t;
  t.START_YEAR = START_YEAR;
  t.END_YEAR = END_YEAR;
  std::set<int32_t> seen;
  for (int32_t j = 1; j <= table.lake_count; ++j) {
    const int32_t k = table.NEW_LAKE[lakes::LakeTable::at(j)];
    // Skips numbers outside the table and repeats: positions naming 5, 3, 5 give two rows, lake 5
    // keeping position 1.
    if (k < 1 || k > table.lakes || !seen.insert(k).second) continue;
    LakeRow row;
    row.lake = k;
    row.position = j;
    row.station = std::string(table.IDSTA[lakes::LakeTable::at(k)].trimmed());
    row.row_line = table.row_line[lakes::LakeTable::at(k)];
    row.coeff6 = table.COEFF6[lakes::LakeTable::at(k)];
    t.lakes.push_back(row);
  }
  // The series holds the run's years (none when the range is reversed).
  if (OUTARRAY.years() != t.years()) return t;
  // Sized before the helper starts, so neither thread moves the cells while the other writes.
  t.resize_cells();
  // Each lake's row and cells are its own: a helper thread measures the
  // second half of the lakes while the run measures the first.
  auto measure_lakes = [&](std::size_t first, std::size_t end) {
    for (std::size_t u = first; u < end; ++u) measure_lake(t, u, OUTARRAY, symbols);
  };
  // With 5 lakes the run takes indexes 0-1 and the helper 2-4; a single lake goes to the helper.
  const std::size_t half = t.lakes.size() / 2;
  HelperThread helper("coverage", [&] { measure_lakes(half, t.lakes.size()); });
  measure_lakes(0, half);
  helper.join();
  return t;
}

Period common_period(const CoverageTable& t, int32_t percent) {
  return common_period(t, percent, std::vector<bool>(t.lakes.size(), true));
}

Period common_period(const CoverageTable& t, int32_t percent, const std::vector<bool>& counted) {
  Period best;
  // Without this, no counted lake would leave every year complete and return the whole run.
  if (std::find(counted.begin(), counted.end(), true) == counted.end()) return best;
  int64_t run_first = 0;
  for (int64_t iy = 1; iy <= t.years(); ++iy) {
    const int32_t days = run_calendar::days_in_year(t.START_YEAR + iy - 1);
    bool all = true;
    for (std::size_t u = 0; u < t.lakes.size() && all; ++u)
      all = !counted[u] || complete(t, u, iy, percent, days);
    if (!all) {
      run_first = 0;
      continue;
    }
    if (run_first == 0) run_first = iy;
    // Strictly longer, so the first of equal runs stays: with years 3-4 and 6-7 complete, 3-4 is
    // kept.
    if (iy - run_first + 1 > best.years()) best = {run_first, iy};
  }
  return best;
}

}  // namespace zarvo::coverage
