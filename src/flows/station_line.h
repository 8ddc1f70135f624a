// Decoding one data line of a station file.
//
// Daily-flow export files (first pass) have lines such as
//   05AB001,1,1985/07/14,12.5,B
// and supplementary files (second pass) lines such as
//   05AB001,1985-07-14,12.5
// The date separator ("/" in the first pass, "-" in the second) is turned
// into a comma, then the line is read as one free-form record into the
// decoded fields: station, (first pass) a 20-character text, year, month,
// day and flow. The fields are run-wide: a field that a line does not set
// keeps its value from the last line that set it.
//
// Most lines have one plain shape; a fast path (flows/station_lines.h, for
// the reader's own use) decodes those directly and every other line goes
// through the general free-form reader. Both give the same fields for every
// line.
#ifndef ZARVO_FLOWS_STATION_LINE_H_
#define ZARVO_FLOWS_STATION_LINE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "textio/free_form_in.h"

namespace zarvo::flows {

enum class Pass { kFirst, kSecond };

/// The character each pass turns into a comma before decoding.
constexpr char date_separator(Pass pass) { return pass == Pass::kFirst ? '/' : '-'; }

/// Characters of a line that are read; the rest of a longer line is ignored.
inline constexpr std::size_t kLineChars = 512;

/// The decoded fields of the last line, kept across lines, files and passes.
struct StationFields {
  Text<7> station;  // holds no characters (zero bytes) until a line sets it
  Text<20> text;    // first pass: the PARAM column
  int16_t YEAR = INT16_MIN;
  int16_t MONTH = 1;
  int16_t DAY = 1;
  float FLOW = -1.0f;
};

/// Decodes a line as read, or with its separator already turned into commas
/// (at most 512 characters; blanks past its end count as the rest of the
/// record): the pass's separator is turned into commas, then the line is
/// read as one free-form record. Returns the status of the read: 0, or the
/// failure with its cause; the fields read before a failure keep this
/// line's values.
textio::ReadResult decode_line(std::string_view line, Pass pass, StationFields& f);

/// The pass's separator turned into commas: the first 512 characters of
/// `line` copied into `out` (room for 512). Returns the characters copied.
/// In the second pass a date written YYYY/MM/DD (the export's form) has its
/// two slashes turned into commas too.
std::size_t replace_separator(std::string_view line, Pass pass, char* out);

/// The date of a line of the second pass: its second comma-separated field
/// (blanks around it aside). kSlashes: YYYY/MM/DD (a month and a day of one
/// or two digits), read as YYYY-MM-DD; kOther: a date with a slash in any
/// other form (1/1/1996), which the reader refuses. Every date without a
/// slash is kDashes, read as the pass reads it.
enum class DateForm { kDashes, kSlashes, kOther };
DateForm supplementary_date(std::string_view line);

/// The line's date field as written (second pass: its second field; first
/// pass: its third), at most 40 characters.
std::string_view date_text(std::string_view line, Pass pass);

/// A line whose flow value is followed by a field of digits alone, right
/// after its comma (91,8 or 1,250 or 1,250.5: a decimal comma or a
/// thousands separator, which the decoder reads as the value and a field
/// it passes over), the separator read as a comma.
/// Gives the value and the field as written ("91,8"), or nothing.
std::optional<std::string> value_then_digits(std::string_view line, Pass pass);

/// The general path alone, on a line whose separator is already replaced.
textio::ReadResult decode_general(std::string_view line, Pass pass, StationFields& f);

/// The fast path alone (flows/station_lines.h, for the station that the
/// line's first seven characters name), on a line as read or with its separator
/// already replaced: true when it decoded the line, with the fields
/// decode_general gives; false, the fields untouched, when the line needs
/// the general path.
bool decode_fast(std::string_view line, Pass pass, StationFields& f);

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_STATION_LINE_H_
