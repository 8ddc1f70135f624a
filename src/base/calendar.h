// The two calendars of the programs, each in one place.
//
// The run's calendar is the one the yearly files and the daily series follow:
// every fourth year is a leap year, and that is the whole rule (1900 and 2100
// have 366 days too). HYDAT's months follow the Gregorian calendar, which the
// station files written from it keep.
#ifndef ZARVO_BASE_CALENDAR_H_
#define ZARVO_BASE_CALENDAR_H_

#include <cstdint>

namespace zarvo {

/// The years both programs take: those of four digits, which the names of
/// the yearly files hold (YYYY0101_rel.tb0) and the station files' dates.
inline constexpr int32_t kFirstYear = 1000;
inline constexpr int32_t kLastYear = 9999;
constexpr bool four_digit_year(int64_t year) { return year >= kFirstYear && year <= kLastYear; }

namespace run_calendar {

/// Day of the year on which each month begins in a year of 365 days.
inline constexpr int32_t S_DAY[12] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

/// A year divisible by 4.
constexpr bool leap(int64_t year) { return year % 4 == 0; }

/// 366 in a leap year of the run, else 365.
constexpr int32_t days_in_year(int64_t year) { return leap(year) ? 366 : 365; }

/// Day of the year of a date: S_DAY(month) + day - 1, one more from March
/// on in a leap year. The month must be 1 to 12; the day is not checked (a
/// day 40 lands past the month).
constexpr int32_t day_of_year(int32_t year, int32_t month, int32_t day) {
  return S_DAY[month - 1] + day - 1 + ((leap(year) && month >= 3) ? 1 : 0);
}

/// The month (1 to 12) and day of day `d` (1 to days_in_year(year)) of a
/// year: the inverse of day_of_year.
constexpr void date_of_day(int64_t year, int32_t d, int32_t& month, int32_t& day) {
  const int32_t extra = leap(year) ? 1 : 0;
  month = 12;
  while (month > 1 && d < S_DAY[month - 1] + (month >= 3 ? extra : 0)) --month;
  day = d - S_DAY[month - 1] - (month >= 3 ? extra : 0) + 1;
}

}  // namespace run_calendar

namespace gregorian {

/// Days of a month (0 for a month outside 1 to 12): February has 29 in a
/// year divisible by 4 but not by 100, or by 400.
constexpr int days_in_month(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

/// Days from 1970-01-01 to a date (negative before it), by the Gregorian
/// rule; the month must be 1 to 12.
constexpr int64_t days_from_civil(int64_t year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

/// The date of a day counted from 1970-01-01: the inverse of
/// days_from_civil.
constexpr void civil_from_days(int64_t days, int64_t& year, int& month, int& day) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace gregorian

}  // namespace zarvo

#endif  // ZARVO_BASE_CALENDAR_H_
