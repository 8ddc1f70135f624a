// The supplementary station files, Flow_<ID>.csv and Level_<ID>.csv: a
// header line, then one line "ID,YYYY-MM-DD,value" per day, which zarvo's
// second pass reads into the days its export files left empty (Flow_), or
// takes the 1 January water level from (Level_). Users type such files by
// hand; zarvo-realtime writes them too, and tells its own lines from the
// user's by a last field that zarvo's reader never reaches
// ("ID,YYYY-MM-DD,value,zarvo-realtime": what follows the value is not read).
// Every line it writes ends in CR LF; the user's lines are kept byte for
// byte (doc/formats.md).
#ifndef ZARVO_STATIONFILES_SUPPLEMENTARY_H_
#define ZARVO_STATIONFILES_SUPPLEMENTARY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::stationfiles {

enum class Series { kFlow, kLevel };

/// The field after the value that marks a line zarvo-realtime wrote.
inline constexpr std::string_view kOwnMark = "zarvo-realtime";

/// "Flow_<ID>.csv" or "Level_<ID>.csv". An identifier that is not letters
/// and digits ends the run (status 2).
std::string supplementary_name(Series series, std::string_view id);
/// The header line of a file made anew: "ID,Date,Flow" or "ID,Date,Level".
std::string_view supplementary_header(Series series);

/// A day's value: the day counted from 1970-01-01 (Gregorian) and the
/// value's text.
struct DayValue {
  int64_t day = 0;
  std::string value;
};

/// "YYYY-MM-DD" of a day counted from 1970-01-01.
std::string date_text(int64_t day);
/// The day of "YYYY-MM-DD" (a real date of a four-digit year), or none.
std::optional<int64_t> parse_date(std::string_view text);

/// One line of zarvo-realtime: "ID,YYYY-MM-DD,value,zarvo-realtime" and
/// CR LF.
std::string own_line(std::string_view id, const DayValue& v);

/// What a merge did.
struct MergeCounts {
  int added = 0;     // days that had no line
  int replaced = 0;  // own lines of earlier runs given a new value
  int same = 0;      // own lines whose value is the same
  int users = 0;     // days left to a line of the user's (no own line for them)
};

/// The file after the merge of `values` (in day order, one per day) into
/// `existing` (the file's bytes; none when there is no file). Line 1 is
/// kept as it stands (a file made anew gets the header); every line of the
/// user's (any line without the own mark) is kept byte for byte and in its
/// place; own lines of days in `values` take the new value, own lines of
/// other days stay. The own lines go in day order, each before the first
/// later-dated line of the station's that follows the own lines before it,
/// so that a file in date order stays so. A day that a line of the user's
/// holds gets no own line (the user's value is the one zarvo reads). The
/// user's last line gets a line end when own lines follow it. Merging the
/// same values again gives the same bytes.
std::string merge_lines(const std::optional<std::string>& existing, Series series,
                        std::string_view id, const std::vector<DayValue>& values,
                        MergeCounts& counts);

/// Merges `values` into the file at `path` (read whole, then replaced
/// through a temporary file, synced and renamed: the file is the old one or
/// the complete new one). Nothing is written when the bytes would not
/// change (nor when there is no file and nothing to write). A file that
/// cannot be read or written ends the run (status 2), the file as it was.
MergeCounts update_supplementary(const std::string& path, Series series, std::string_view id,
                                 const std::vector<DayValue>& values);

/// The bytes of a local file: none when there is no such file; a file that
/// cannot be read (or is not a regular file) ends the run (status 2).
std::optional<std::string> read_whole_file(const std::string& path);

/// A dated line's value as zarvo reads values: the single-precision number
/// nearest the decimal written.
struct DayNumber {
  int64_t day = 0;  // from 1970-01-01
  float value = 0;
};
/// The station's lines of a supplementary file after line 1 ("ID,YYYY-MM-DD,
/// value...", the identifier whatever its letter case), in file order: the
/// day and the value of each whose value is a finite number; the others are
/// passed over.
std::vector<DayNumber> day_numbers(std::string_view file, std::string_view id);

/// The last day with a flow in a daily-flow export file's lines: lines
/// "ID,1,YYYY/MM/DD,value..." of the station (its identifier whatever the
/// letter case) whose value is a number of zero or more. None when there
/// is none.
std::optional<int64_t> last_export_flow_day(std::string_view file, std::string_view id);

}  // namespace zarvo::stationfiles

#endif  // ZARVO_STATIONFILES_SUPPLEMENTARY_H_
