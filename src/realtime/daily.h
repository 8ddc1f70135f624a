// Daily values on the station's own day, from values at irregular times.
//
// A day is 00:00 to 24:00 of the station's standard time. Each value weighs
// the time to the next value of its series, at most one hour and never past
// its day's end (the last value of the series: up to an hour, never past
// its day's end); the day's value is the weighted mean of its values, its
// coverage the sum of their weights over 24 hours.
#ifndef ZARVO_REALTIME_DAILY_H_
#define ZARVO_REALTIME_DAILY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "realtime/readings.h"

namespace zarvo::realtime {

struct DayMean {
  int64_t day = 0;  // days from 1970-01-01 in the station's standard time
  double mean = 0;
  double coverage = 0;  // 0 to 1
};

/// Sorts one series by time and keeps one value a time: of values at the
/// same time from downloads of different ranks the highest rank's; two of
/// one rank are a duplicate, counted in `duplicates` (named by `names`, the
/// downloads by rank), the first kept. Every value's offset must be set.
void settle(std::vector<Reading>& series, const std::vector<std::string>& names,
            ProblemCount& duplicates);

/// The days of a settled series, in order.
std::vector<DayMean> daily_means(const std::vector<Reading>& series);

/// A flow to three significant figures, half away from zero, decided on the
/// double's exact decimal value, without trailing zeros after the point (as
/// the survey writes its daily flows): 721, 46.1, 0.873, 1530, 46, 1.2.
std::string three_figures(double v);
/// A level to three decimals, half away from zero on the exact value: 5.068.
std::string three_decimals(double v);

}  // namespace zarvo::realtime

#endif  // ZARVO_REALTIME_DAILY_H_
