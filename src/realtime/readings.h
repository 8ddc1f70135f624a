// The survey's real-time downloads, read: the web service's CSV (UTC times,
// one row per value, parameter 47 discharge and 46 water level), the
// datamart's daily and hourly files (the station's standard time with its
// offset, a water level and a discharge a row) and the datamart's station
// list (each station's province and time zone). Each layout is told by its
// header (doc/formats.md).
#ifndef ZARVO_REALTIME_READINGS_H_
#define ZARVO_REALTIME_READINGS_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stationfiles/station_list.h"

namespace zarvo::realtime {

enum class Layout { kWebService, kDatamart, kStationList, kOther };

/// The layout of a download, by its first line (byte-order marks and
/// blanks before it taken off).
Layout layout_of(std::string_view body);
/// What a layout is called in reports.
std::string_view layout_name(Layout layout);

enum Parameter { kLevel = 0, kFlow = 1 };

/// A value at a time: seconds since 1970-01-01 00:00 UTC, and the offset of
/// the station's standard time (seconds east of UTC) when the row gives it.
inline constexpr int32_t kNoOffset = INT32_MIN;
struct Reading {
  int64_t utc = 0;
  int32_t offset = kNoOffset;
  double value = 0;
  int rank = 0;  // of the download it came from: a higher rank holds at the same time
  int32_t line = 0;
};

/// Rows that cannot be used, counted by kind, each kind named once with
/// its first row.
enum Problem { kBadTime, kNoOffsetGiven, kBadParameter, kDuplicate, kProblems };
struct ProblemCount {
  int count = 0;
  std::string first;  // "WHERE, line N: 'ROW'"
};

/// What the downloads gave of one station.
struct StationReadings {
  std::array<std::vector<Reading>, 2> series;  // by Parameter
  std::array<ProblemCount, kProblems> problems;
  int rows = 0;  // rows of the station, usable or not
  void problem(Problem kind, std::string_view where, int32_t line, std::string_view row);
};

/// Reads the rows of a web-service or datamart download into the readings
/// of the stations of `stations` (rows of other stations are passed over).
/// `where` names the download in problems; `rank` orders downloads (see
/// Reading). Empty, non-numeric and non-finite values and negative flows
/// are missing (left out); rows with a time that is not a time, without an
/// offset (a time with neither Z nor ±HH:MM), of a parameter other than 46
/// and 47 are counted.
void read_rows(std::string_view body, Layout layout, std::string_view where, int rank,
               const stationfiles::StationIndex& stations, std::vector<StationReadings>& out);

/// A station of the station list.
struct ListedStation {
  std::string province;
  std::optional<int32_t> offset;  // seconds east of UTC, from "UTC-04:00"
};
/// The datamart's station list, by station key (stationfiles::station_key).
std::map<std::string, ListedStation> read_station_list(std::string_view body);

/// "2025-10-21T00:00:00Z" or "2023-05-28T00:00:00-08:00": the UTC seconds
/// and the offset (kNoOffset for Z and for a time without one; `has_zone`
/// tells them apart). None for a malformed time.
struct Time {
  int64_t utc = 0;
  int32_t offset = kNoOffset;
  bool has_zone = false;
};
std::optional<Time> parse_time(std::string_view text);
/// "±HH:MM", "UTC±HH:MM" or "UTC": seconds east of UTC.
std::optional<int32_t> parse_offset(std::string_view text);
/// A value field: empty, not a number or not finite give none; a number
/// may end in a point ("930.").
std::optional<double> parse_value(std::string_view text);

}  // namespace zarvo::realtime

#endif  // ZARVO_REALTIME_READINGS_H_
