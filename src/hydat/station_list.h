// The stations to export: the identifiers in column 4 of a lake-rules table
// (x, y, station number, station identifier, coefficients ...), or those
// named on the command line; each one once, in the order first given.
#ifndef ZARVO_HYDAT_STATION_LIST_H_
#define ZARVO_HYDAT_STATION_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace zarvo::hydat {

/// The default table, looked for in the current folder.
inline constexpr std::string_view kDefaultRules = "lake_rules.csv";

/// Reads the station identifiers of a lake-rules table. The first line is
/// the header, whatever it holds; blank lines are passed over; every other
/// line is read as a free-form record, as zarvo reads the table, and its
/// fourth value is the identifier. A file whose exact name is missing is
/// found by a unique case-insensitive match in its folder. A table that
/// cannot be read, or a row without a fourth value, ends the run (status 2)
/// with a report naming the file and the line.
std::vector<std::string> read_rules_stations(std::string_view name);

/// The identifiers without repeats, in the order of their first appearance.
std::vector<std::string> without_repeats(const std::vector<std::string>& ids);

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_STATION_LIST_H_
