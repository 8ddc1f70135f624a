// The coverage of the lakes the run writes, year by year: the days with a
// value, the longest run of days without one, and the days whose value came
// from a line carrying each WSC data symbol. Measured on the daily series
// right after the station files are read (in lake order, before the year
// loop puts each year into output order).
#ifndef ZARVO_COVERAGE_COVERAGE_TABLE_H_
#define ZARVO_COVERAGE_COVERAGE_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "flows/facts.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"

namespace zarvo::coverage {

/// True for a flow that the release files' F12.3 field cannot hold: from
/// 100000000 on it rounds to 13 characters and is written as 12 asterisks.
/// Such a day is counted apart, neither with a value nor missing.
inline bool too_large_for_release(float v) { return v >= 1.0e8f; }

/// One lake's year.
struct YearFigures {
  uint16_t with_value = 0;  // days whose value is not negative (nor too large)
  uint16_t gap_days = 0;    // the longest run of days without a value
  uint16_t gap_start = 0;   // its first day of the year (0 when there is none)
  std::array<uint16_t, flows::kSymbols> symbols{};  // days with a value, by symbol (A B D E R)
  uint16_t too_large = 0;                           // days too large for the release files
  uint16_t first_too_large = 0;                     // the first of them (0 when there is none)
  uint16_t supplementary = 0;                       // days with a value from the supplementary file
};

/// The longest run of days without a value over the whole run, across the
/// ends of years (days too large for the release files end a run, as days
/// with a value do); of runs of the same length, the first.
struct LongestGap {
  int64_t days = 0;  // 0 when every day has a value
  int64_t start_year = 0, end_year = 0;
  int32_t start_day = 0, end_day = 0;  // days of their years

  /// Day d of `year` has no value; the days are given in order.
  void missing(int64_t year, int32_t d) {
    if (run_++ == 0) {
      run_year_ = year;
      run_day_ = d;
    }
    if (run_ > days) {
      days = run_;
      start_year = run_year_;
      start_day = run_day_;
      end_year = year;
      end_day = d;
    }
  }
  /// The day given next ends the run under way.
  void ended() { run_ = 0; }

 private:
  int64_t run_ = 0, run_year_ = 0;
  int32_t run_day_ = 0;
};

/// A lake the run writes.
struct LakeRow {
  int32_t lake = 0;        // its number: its row in the rules table
  int32_t position = 0;    // its first output position (a list may name it twice)
  std::string station;     // its identifier, trailing blanks taken off
  int32_t row_line = 0;    // the rules table's line of its row
  int64_t with_value = 0;  // over every year of the run
  int64_t days = 0;
  int64_t too_large = 0;       // days too large for the release files, over every year
  int64_t too_large_year = 0;  // the first of them: its year, day of the year and flow
  int32_t too_large_day = 0;
  float too_large_flow = 0;
  LongestGap gap;    // over the whole run
  float coeff6 = 0;  // coefficient 6 of its row: the initial level without a recorded one
};

/// A lake without a flow on any day of the run (a levels-only or ungauged
/// lake): the years to pick leave it out unless the reader counts it.
inline bool without_flow(const LakeRow& row) { return row.with_value == 0 && row.too_large == 0; }

/// Years of the run, as indexes 1 .. years() (0 and 0 for none).
struct Period {
  int64_t first = 0, last = 0;
  int64_t years() const { return first > 0 ? last - first + 1 : 0; }
};

class CoverageTable {
 public:
  int32_t START_YEAR = 0;
  int32_t END_YEAR = 0;
  std::vector<LakeRow> lakes;  // each lake once, in output order

  int64_t years() const { return END_YEAR >= START_YEAR ? int64_t{END_YEAR} - START_YEAR + 1 : 0; }
  /// Figures of the lake at index u of `lakes` in year index iy (1-based).
  YearFigures& at(std::size_t u, int64_t iy) {
    return cells_[u * static_cast<std::size_t>(years()) + static_cast<std::size_t>(iy - 1)];
  }
  const YearFigures& at(std::size_t u, int64_t iy) const {
    return cells_[u * static_cast<std::size_t>(years()) + static_cast<std::size_t>(iy - 1)];
  }
  /// Lake-days of the run, those with a value and those too large for the
  /// release files (the rest are missing).
  int64_t days() const;
  int64_t with_value() const;
  int64_t too_large() const;
  /// Lake-days whose value came from a supplementary file (known when the
  /// day symbols are gathered).
  int64_t supplementary() const;

  void resize_cells() { cells_.assign(lakes.size() * static_cast<std::size_t>(years()), {}); }

 private:
  std::vector<YearFigures> cells_;
};

/// The figures of one lake's year from its day places 1 .. day_count (and
/// their symbols, when given: a function of the day). With `gap`, the days
/// without a value go on the run that crosses the years too.
template <typename DayList, typename SymbolOf>
YearFigures measure_year(const DayList& days, int32_t day_count, SymbolOf symbol_of,
                         LongestGap* gap = nullptr, int64_t year = 0) {
  YearFigures y;
  int32_t run = 0;
  // Counted by the symbol's value, kNoSymbol among them, without a branch.
  std::array<uint16_t, 16> by_symbol{};
  for (int32_t d = 1; d <= day_count; ++d) {
    if (too_large_for_release(days[d - 1])) {
      if (y.too_large++ == 0) y.first_too_large = static_cast<uint16_t>(d);
      run = 0;
      if (gap) gap->ended();
      continue;
    }
    if (days[d - 1] < 0.0f) {
      if (gap) gap->missing(year, d);
      if (++run > y.gap_days) {
        y.gap_days = static_cast<uint16_t>(run);
        y.gap_start = static_cast<uint16_t>(d - run + 1);
      }
      continue;
    }
    run = 0;
    if (gap) gap->ended();
    ++y.with_value;
    ++by_symbol[symbol_of(d) & 15];
  }
  for (int s = 1; s <= flows::kSymbols; ++s)
    y.symbols[static_cast<std::size_t>(s - 1)] = by_symbol[static_cast<std::size_t>(s)];
  y.supplementary = by_symbol[flows::kSupplementary];
  return y;
}

/// The table of the lakes at output positions 1 .. lake_count (each once),
/// over the run's years, from OUTARRAY in lake order and the symbols (or
/// nullptr).
CoverageTable measure(const lakes::LakeTable& table, const series::DailySeries& OUTARRAY,
                      const flows::SymbolDays* symbols, int32_t START_YEAR, int32_t END_YEAR);

/// Whether lake u has at least `percent` % of year iy's days with a value.
inline bool complete(const CoverageTable& t, std::size_t u, int64_t iy, int32_t percent,
                     int32_t days) {
  return int64_t{t.at(u, iy).with_value} * 100 >= int64_t{percent} * days;
}

/// The longest run of years in which every lake has at least `percent` % of
/// its days with a value (of runs of the same length, the first); none
/// without a lake or a year.
Period common_period(const CoverageTable& table, int32_t percent);
/// The same of the lakes u for which counted[u] is true; none when none is.
Period common_period(const CoverageTable& table, int32_t percent, const std::vector<bool>& counted);

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_COVERAGE_TABLE_H_
