// The recorded water levels a run keeps for the initial lake levels
// (--initial-levels recorded): of each lake, the water-level rows (PARAM 2)
// of its daily-flow export whose date lies within 15 days of 1 January of a
// year of the run, from which each year's level file takes the lake's
// InitialElevation.
//
// Only those days are kept, 17 December of the year before to 16 January of
// each year of the run (at most 31 a year), in a list of each lake's own:
// memory holds the rows the files gave for those days and nothing for any
// other day, year or lake. A run whose report plots the levels keeps every
// day of the run's years as well (`whole_years`): the levels of a lake's year
// at its 366 day places, placed as its flows are, for the years in which
// the lake's file gave a level row, and nothing for the others.
//
// The nearest day is counted in days of the calendar the dates are written
// in. The window never reaches February, so the run's calendar (every
// fourth year a leap year, base/calendar.h) and the Gregorian one give every
// date in it the same distance from 1 January: the month and the day as
// written decide (31 December is 1 day before, 17 December 15 days).
#ifndef ZARVO_SERIES_LEVEL_DAYS_H_
#define ZARVO_SERIES_LEVEL_DAYS_H_

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo::series {

/// A kept water-level row: its date and its level (NaN for a row without a
/// value).
struct LevelDay {
  int16_t year;
  int8_t month;  // 12 or 1
  int8_t day;
  float level;

  bool has_level() const { return !std::isnan(level); }
  /// A level the level file's InitialElevation field (F12.3) can hold:
  /// one that rounds to 99999999.999 or less, and to -9999999.999 or more.
  bool fits() const;
};

/// The level a year's level file takes for a lake, and the day it was
/// recorded on.
struct InitialLevel {
  float level;
  int32_t year, month, day;
  bool supplementary = false;  // from the lake's Level_<ID>.csv, not its export
};

class LevelDays {
 public:
  /// Days before and after 1 January whose level may stand for it.
  static constexpr int32_t kReach = 15;

  /// For lakes 1 .. lakes and the years START_YEAR .. END_YEAR; with
  /// `whole_years`, every day of those years is kept too.
  LevelDays(int32_t lakes, int32_t START_YEAR, int32_t END_YEAR, bool whole_years = false);

  /// Whether a level of this date is kept: 1 to 16 January of a year of the
  /// run, or 17 to 31 December of the year before one; with whole years,
  /// any day 1 to 31 of any month of a year of the run as well.
  bool kept(int32_t year, int32_t month, int32_t day) const {
    if (whole_years_ && year >= first_ && year <= last_)
      return month >= 1 && month <= 12 && day >= 1 && day <= 31;
    return near_new_year(year, month, day);
  }

  /// Keeps lake k's row of a kept date (`level` NaN for a row without a
  /// value). Of rows of one date the last kept stands (settle() sorts that
  /// out). Each lake's list is its own: two threads may keep the rows of
  /// two different lakes at once.
  void keep(int32_t k, int32_t year, int32_t month, int32_t day, float level) {
    if (whole_years_ && year >= first_ && year <= last_) {
      keep_day_place(k, year, month, day, level);
      if (!near_new_year(year, month, day)) return;
    }
    std::vector<LevelDay>& list = lake(k).days;
    const LevelDay row{static_cast<int16_t>(year), static_cast<int8_t>(month),
                       static_cast<int8_t>(day), level};
    if (!list.empty() && same_date(list.back(), row))
      list.back() = row;
    else
      list.push_back(row);
  }
  /// Keeps lake k's level of a line of its supplementary level file
  /// (Level_<ID>.csv) when its date is near a new year of the run (of rows
  /// of one date the first stands): those stand for 1 January only in a
  /// year the export gives no level for.
  void keep_supplementary(int32_t k, int32_t year, int32_t month, int32_t day, float level) {
    if (!near_new_year(year, month, day)) return;
    lake(k).supplementary.push_back(
        {static_cast<int16_t>(year), static_cast<int8_t>(month), static_cast<int8_t>(day), level});
  }
  /// Counts a water-level row of lake k, of any date.
  void count_row(int32_t k) { ++lake(k).rows; }
  /// Forgets what was kept and counted of lake k (a file read ahead whose
  /// reading the run does again).
  void clear_lake(int32_t k) { lake(k) = Lake(); }
  /// Once the files are read: each lake's days in order of date, the last
  /// row of a date standing for it.
  void settle();

  int32_t lakes() const { return static_cast<int32_t>(lakes_.size()); }
  int32_t first_year() const { return first_; }
  int32_t last_year() const { return last_; }
  /// With whole years: lake k's levels of `year` at the run's day places
  /// 1 .. 366 (NaN for a day without one), or nullptr when its file gave no
  /// level row of that year.
  const float* year_levels(int32_t k, int32_t year) const {
    const Lake& l = lakes_[static_cast<std::size_t>(k - 1)];
    if (year < first_ || year > last_ || l.years.empty()) return nullptr;
    return l.years[static_cast<std::size_t>(year - first_)].get();
  }
  /// Lake k's kept days near 1 January (in order of date after settle()).
  const std::vector<LevelDay>& days(int32_t k) const {
    return lakes_[static_cast<std::size_t>(k - 1)].days;
  }
  /// The water-level rows of lake k read, of any date.
  int64_t rows(int32_t k) const { return lakes_[static_cast<std::size_t>(k - 1)].rows; }
  /// The level lake k's level file of `year` takes (after settle()): that of
  /// 1 January, or else of the nearest day with one within 15 days (the
  /// earlier of two as near), in the export; where the export gives none, so
  /// in the supplementary level file; none when no such day has a level. A
  /// level too wide for the level file's field (!fits()) counts as none.
  std::optional<InitialLevel> initial_level(int32_t k, int32_t year) const;

 private:
  static bool same_date(const LevelDay& a, const LevelDay& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
  }
  bool near_new_year(int32_t year, int32_t month, int32_t day) const {
    if (month == 1) return day >= 1 && day <= 1 + kReach && year >= first_ && year <= last_;
    if (month == 12) return day >= 32 - kReach && day <= 31 && year >= first_ - 1 && year < last_;
    return false;
  }
  void keep_day_place(int32_t k, int32_t year, int32_t month, int32_t day, float level);
  // The level of the day nearest 1 January of `year` in a settled list.
  static std::optional<InitialLevel> nearest(const std::vector<LevelDay>& list, int32_t year);

  struct Lake {
    std::vector<LevelDay> days;           // near 1 January
    std::vector<LevelDay> supplementary;  // near 1 January, from Level_<ID>.csv
    int64_t rows = 0;
    // With whole years: per year of the run, its 366 day places or nullptr.
    std::vector<std::unique_ptr<float[]>> years;
  };
  Lake& lake(int32_t k) { return lakes_[static_cast<std::size_t>(k - 1)]; }

  int32_t first_, last_;
  bool whole_years_;
  std::vector<Lake> lakes_;
};

}  // namespace zarvo::series

#endif  // ZARVO_SERIES_LEVEL_DAYS_H_
