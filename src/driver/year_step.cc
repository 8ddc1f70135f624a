/*
 * Prepares one year for the two file writers: it announces the year, fills an ensim::Year with its
 * dates and counts, and moves data into output order through NEW_LAKE. The daily series is
 * reordered one year's slice at a time, the lake table once, in the first year. NEW_LAKE itself
 * stays unchanged, so later years use the same mapping.
 */
#include "driver/year_step.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "textio/fixed_field.h"
#include "textio/free_form_out.h"

namespace zarvo::driver {
namespace {

const std::string kTildes(45, '~');

// The lake table in output order: position j takes lake NEW_LAKE(j).
void order_lake_table(lakes::LakeTable& t) {
  // The copy is needed because a row can be overwritten before it is read: with NEW_LAKE = 2, 1,
  // position 1 is replaced before position 2 takes lake 1.
  const lakes::LakeTable before = t;
  for (int32_t j = 1; j <= t.lake_count; ++j) {
    std::size_t to = lakes::LakeTable::at(j);
    std::size_t from = lakes::LakeTable::at(before.NEW_LAKE[to]);
    t.IDSTA[to] = before.IDSTA[from];
    t.XSTA[to] = before.XSTA[from];
    t.YSTA[to] = before.YSTA[from];
    for (int c = 1; c <= 8; ++c) t.coeff(c)[to] = before.coeff(c)[from];
  }
}

// The year's slice of OUTARRAY in output order, days 1 .. day count.
void order_year(series::DailySeries& OUTARRAY, const lakes::LakeTable& t, int64_t iy,
                int32_t day_count) {
  if (t.lake_count < 1) return;
  const std::size_t days = static_cast<std::size_t>(day_count);
  // Holds all lakes, not just the first lake_count, because NEW_LAKE may name a lake beyond the
  // output positions.
  std::vector<float> before(static_cast<std::size_t>(t.lakes) * days);
  for (int32_t k = 1; k <= t.lakes; ++k)
    std::memcpy(&before[lakes::LakeTable::at(k) * days], OUTARRAY.days(iy, k),
                days * sizeof(float));
  for (int32_t j = 1; j <= t.lake_count; ++j) {
    int32_t k = t.NEW_LAKE[lakes::LakeTable::at(j)];
    std::memcpy(OUTARRAY.days(iy, j), &before[lakes::LakeTable::at(k) * days],
                days * sizeof(float));
  }
}

}  // namespace

Text<10> start_date_text(int32_t year) {
  static const textio::FieldList list("(I4, A6)");
  Text<10> date;
  textio::write_fixed(date, list, {year, "/01/01"});
  return date;
}

ensim::Year year_step(int32_t year, int32_t START_YEAR, lakes::LakeTable& table,
                      series::DailySeries& OUTARRAY, io::Out& log, io::Console& console) {
  ensim::Year y;
  y.year = year;
  // Counts from 1: with START_YEAR 1990, year 1992 has index 3. Widening before the subtraction
  // keeps it from overflowing int32_t.
  y.index = int64_t{year} - START_YEAR + 1;
  io::Out& con = console.out();
  textio::free_form(con);
  textio::free_form(con, kTildes);
  textio::free_form(log, kTildes);
  textio::free_form(con, "year_now=", year);
  textio::free_form(log, "year_now=", year);
  y.start_date = start_date_text(year);
  y.day_count = run_calendar::days_in_year(year);
  if (!lakes::output_in_lake_order(table)) {
    order_year(OUTARRAY, table, y.index, y.day_count);
    // Done once, since a second pass would apply NEW_LAKE to rows already moved.
    if (year == START_YEAR) order_lake_table(table);
  }
  y.lake_count = table.lake_count;
  return y;
}

}  // namespace zarvo::driver
