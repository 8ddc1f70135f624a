// Test support: the decoded fields of station lines, as a line may find
// them (the fields are run-wide, so a line that sets fewer of them keeps
// the values an earlier line left), compared and shown.
#ifndef ZARVO_TESTS_SUPPORT_STATION_FIELDS_H_
#define ZARVO_TESTS_SUPPORT_STATION_FIELDS_H_

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "flows/station_line.h"

namespace zarvo::test {

/// Fields as an earlier line of another station left them.
inline flows::StationFields fields_an_earlier_line_left() {
  flows::StationFields f;
  f.station = "99ZZ999";
  f.text = "7";
  f.YEAR = 1970;
  f.MONTH = 3;
  f.DAY = 9;
  f.FLOW = -1.0f;  // preset before every line
  return f;
}

/// The fields a line may find: fresh (before any line), or an earlier
/// line's.
inline std::vector<flows::StationFields> starting_fields() {
  flows::StationFields fresh;
  fresh.FLOW = -1.0f;
  return {fresh, fields_an_earlier_line_left()};
}

/// Every field alike, the flow to the bit.
inline bool same_fields(const flows::StationFields& a, const flows::StationFields& b) {
  return a.station.view() == b.station.view() && a.text.view() == b.text.view() &&
         a.YEAR == b.YEAR && a.MONTH == b.MONTH && a.DAY == b.DAY &&
         std::memcmp(&a.FLOW, &b.FLOW, sizeof a.FLOW) == 0;
}

inline std::string show(const flows::StationFields& f) {
  std::ostringstream s;
  s.precision(9);
  s << "[" << f.station.view() << "] [" << f.text.view() << "] " << f.YEAR << " " << f.MONTH << " "
    << f.DAY << " " << f.FLOW;
  return s.str();
}

}  // namespace zarvo::test

#endif  // ZARVO_TESTS_SUPPORT_STATION_FIELDS_H_
