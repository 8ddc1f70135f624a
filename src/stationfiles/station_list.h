// The stations a program writes files of: the identifiers in column 4 of a
// lake-rules table (x, y, station number, station identifier, coefficients
// ...), or those named on the command line; each one once, in the order
// first given.
//
// Identifiers are typed in any letter case and sometimes with blanks around
// them; HYDAT spells them in upper case (05AA008). They are matched by
// their key: the identifier without the blanks around it, its ASCII letters
// in upper case.
#ifndef ZARVO_STATIONFILES_STATION_LIST_H_
#define ZARVO_STATIONFILES_STATION_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::stationfiles {

/// True for a station identifier as the survey writes them: letters and
/// digits only (05AA008; blanks around an identifier typed are taken off
/// before). Only such an identifier names a file in an output folder and
/// nowhere else.
bool is_station_id(std::string_view id);
/// The report's cause for an identifier that is not one.
std::string not_a_station_id(std::string_view id);

/// The default table, looked for in the current folder.
inline constexpr std::string_view kDefaultRules = "lake_rules.csv";

/// Reads the station identifiers of a lake-rules table. The first line is
/// the header, whatever it holds; blank lines are passed over; every other
/// line is read as a free-form record, as zarvo reads the table, and its
/// fourth value is the identifier. A file whose exact name is missing is
/// found by a unique case-insensitive match in its folder. A table that
/// cannot be read (or is not a regular file), a row without a fourth value
/// or with one that is not a station identifier (letters and digits) ends
/// the run (status 2) with a report naming the file and the line.
std::vector<std::string> read_rules_stations(std::string_view name);

/// The identifier without the blanks (spaces, tabs) around it.
std::string_view without_blanks(std::string_view id);

/// The key of an identifier: without blanks around it, ASCII letters in
/// upper case.
std::string station_key(std::string_view id);

/// The identifiers without the blanks around them and without repeats (two
/// with the same key are one station), in the order of their first
/// appearance, each as first written.
std::vector<std::string> without_repeats(const std::vector<std::string>& ids);

/// The stations asked for, found by key: an identifier HYDAT spells in any
/// letter case finds the station asked for with that key. A read of the
/// national DLY_FLOWS looks up every one of its 2.9 million rows, so the
/// look-up is a small open-addressing table of its own.
class StationIndex {
 public:
  /// `ids` without repeats (see without_repeats).
  explicit StationIndex(const std::vector<std::string>& ids);

  std::size_t size() const { return ids_.size(); }
  /// The identifier asked for, as given.
  const std::string& id(std::size_t i) const { return ids_[i]; }
  /// The place in `ids` of the station `hydat_id` finds, or -1.
  int find(std::string_view hydat_id) const;

 private:
  int find_key(std::string_view key, uint32_t hash) const;

  std::vector<std::string> ids_;
  std::vector<std::string> keys_;  // station_key of each identifier
  std::vector<int> slots_;         // places in keys_ by hash, -1 for none; a power of two
};

}  // namespace zarvo::stationfiles

#endif  // ZARVO_STATIONFILES_STATION_LIST_H_
