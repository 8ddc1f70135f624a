// What the reading of the station files saw, gathered while the files are
// read, for the coverage warnings and the coverage report: per lake and
// station file, whether the file was found, how many of its lines belong to
// the station, how many fall in the run's years, the dates that did not read
// as year, month and day, the span of years of the record; and, when a
// report is asked for, the WSC data symbol (A, B, D, E, R) of the line whose
// value each day finally holds.
//
// The reader fills these as it goes (flows/station_flows.cc); nothing here
// changes what it reads or stores.
#ifndef ZARVO_FLOWS_FACTS_H_
#define ZARVO_FLOWS_FACTS_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::flows {

/// The WSC data symbols counted, in the report's column order; kNoSymbol
/// for a day whose line carries none (or none of these). kSupplementary,
/// past them, marks a day whose value came from the supplementary file
/// (provisional days, such as zarvo-realtime writes there).
enum Symbol : uint8_t { kNoSymbol = 0, kA, kB, kD, kE, kR, kSupplementary };
inline constexpr int kSymbols = 5;
inline constexpr char kSymbolLetters[kSymbols + 1] = "ABDER";

/// The symbol a field of one letter stands for.
inline Symbol symbol_of_letter(char c) {
  switch (c) {
    case 'A':
      return kA;
    case 'B':
      return kB;
    case 'D':
      return kD;
    case 'E':
      return kE;
    case 'R':
      return kR;
    default:
      return kNoSymbol;
  }
}

/// The symbol of a daily-flow export line as read (ID,PARAM,DATE,FLOW,SYM):
/// its fifth comma-separated field, blanks and quotes around it passed over,
/// when that is one of the letters A, B, D, E, R. `padded`: at least 16
/// bytes after the line may be read (a line reader's record), which lets the
/// common line be read a word at a time.
Symbol line_symbol(std::string_view line, bool padded = false);

/// The station's name in a station file's title line (its first line), or
/// an empty text when it holds none. The title, byte-order marks, blanks
/// and a pair of quotes around it taken off, names the station when it
/// holds the identifier `id` (whatever its letter case) as a word of its
/// own: the name is what follows the identifier, past blanks and one '-',
/// ':' or ','  ("... - 05AA008 - OLDMAN RIVER NEAR WALDRON'S CORNER"); when
/// nothing follows "(ID)", what stands before it, from the title's start or
/// its last " - " ("OLDMAN RIVER NEAR WALDRON'S CORNER (05AA008)"). Control
/// bytes become blanks; a name is cut after kStationNameBytes bytes. What
/// zarvo-hydat writes after the name, from "; water levels in " or
/// "; HYDAT " on, is not part of it.
std::string station_name_of_title(std::string_view title, std::string_view id);
inline constexpr std::size_t kStationNameBytes = 120;

/// The datum of the water levels that a title line written by zarvo-hydat
/// names: what follows "; water levels in ", up to "; HYDAT " or the
/// title's end ("GEODETIC SURVEY OF CANADA DATUM (datum 35)"); an empty
/// text when it names none. Control bytes become blanks; a datum is cut
/// after kStationNameBytes bytes.
std::string level_datum_of_title(std::string_view title);

/// How a station file's text is written, as its first line shows it: as
/// the reader reads it, in UTF-16 (a byte-order mark FF FE or FE FF, or a
/// zero byte: two bytes to a character, which no line of a station
/// matches), or with lines ended by a carriage return alone (the whole file
/// reads as one line, its header).
enum class TextForm : uint8_t { kPlain, kUtf16, kCrOnly };

/// The form of a file whose first line (as the line reader gives it) is
/// `header`.
inline TextForm text_form_of_header(std::string_view header) {
  if (header.substr(0, 2) == "\xFF\xFE" || header.substr(0, 2) == "\xFE\xFF" ||
      header.find('\0') != std::string_view::npos)
    return TextForm::kUtf16;
  // A line ended by a line feed gives no carriage return but its last.
  const std::size_t cr = header.find('\r');
  if (cr != std::string_view::npos && cr + 1 < header.size()) return TextForm::kCrOnly;
  return TextForm::kPlain;
}

/// What the reading of one station file saw.
struct FileFacts {
  bool looked_for = false;   // the pass looked for the file
  int open_error = 0;        // 0 opened; ENOENT not found; else why it could not be opened
  std::string name;          // the name looked for, or the name found on disk
  std::string station_name;  // the station's name in the file's title line, or empty
  std::string level_datum;   // the datum of its water levels the title line names, or empty
  TextForm form = TextForm::kPlain;

  int64_t lines = 0;               // lines of the station (decoded)
  int64_t level_rows = 0;          // of them water-level rows (PARAM 2), never stored
  int64_t bad_dates = 0;           // of them lines whose date is no year, month and day
  int64_t in_years = 0;            // lines stored or looked at for a day of the run's years
  int64_t with_value = 0;          // of them lines whose flow is not negative
  int32_t first_year = INT32_MAX;  // span of the years of the lines with a date
  int32_t last_year = INT32_MIN;
  // The first line whose date did not read: its number, its date as written
  // (or the line's start) and what was read from it.
  int64_t bad_line = 0;
  std::string bad_text;
  int32_t bad_year = 0, bad_month = 0, bad_day = 0;
  bool bad_refused = false;  // that date is in no form read (1/1/1996), nothing read from it

  bool found() const { return looked_for && open_error == 0; }

  /// A line of the station: `level_row` a water-level row, `date_read`
  /// false when its record ended before the day (a '/' in a supplementary
  /// line), then year, month and day as they stand after the line.
  void line(bool level_row, bool date_read, int32_t year, int32_t month, int32_t day,
            long line_number, std::string_view text, char separator) {
    ++lines;
    if (level_row) {
      ++level_rows;
      return;
    }
    if (!date_read || year < 1000 || month < 1 || month > 12) {
      if (bad_dates++ == 0) first_bad_date(year, month, day, line_number, text, separator);
      return;
    }
    if (year < first_year) first_year = year;
    if (year > last_year) last_year = year;
  }
  /// A line of the station whose date is in no form the pass reads, passed
  /// over without being decoded; `date` as written.
  void refused_date(long line_number, std::string_view date) {
    ++lines;
    if (bad_dates++ == 0) {
      bad_line = line_number;
      bad_text = std::string(date);
      bad_refused = true;
    }
  }
  /// A line of a year of the run; `value` when its flow is not negative.
  void line_in_years(bool value) {
    ++in_years;
    with_value += value ? 1 : 0;
  }
  /// Takes over the line counts of a reading done elsewhere (ahead of the
  /// run); what was looked for stays.
  void take_lines(const FileFacts& other);

 private:
  void first_bad_date(int32_t year, int32_t month, int32_t day, long line_number,
                      std::string_view text, char separator);
};

/// The two station files of a lake.
struct LakeFacts {
  FileFacts daily;          // <ID>_Daily_Flow_ts.csv, first pass
  FileFacts supplementary;  // Flow_<ID>.csv, second pass
};

/// The symbol of every day place 1 to 366 of every year and lake, half a
/// byte each (in the layout of the daily series, so that a lake's year is
/// one run of bytes that no other lake shares).
class SymbolDays {
 public:
  SymbolDays(int64_t years, int32_t lakes);

  void set(int64_t iy, int32_t k, int32_t d, Symbol s) {
    uint8_t& b = year(iy, k)[(d - 1) >> 1];
    b = (d & 1) == 0 ? static_cast<uint8_t>((b & 0x0F) | (s << 4))
                     : static_cast<uint8_t>((b & 0xF0) | s);
  }
  Symbol get(int64_t iy, int32_t k, int32_t d) const { return day(year(iy, k), d); }
  /// The 183 bytes of lake k's year iy, and day d's symbol among them.
  uint8_t* year(int64_t iy, int32_t k) { return bytes_.data() + (place(iy, k, 1) >> 1); }
  const uint8_t* year(int64_t iy, int32_t k) const {
    return bytes_.data() + (place(iy, k, 1) >> 1);
  }
  static Symbol day(const uint8_t* year, int32_t d) {
    uint8_t b = year[(d - 1) >> 1];
    return static_cast<Symbol>((d & 1) == 0 ? b >> 4 : b & 0x0F);
  }
  /// Every day of lake k back to no symbol.
  void clear_lake(int32_t k);
  std::size_t bytes() const { return bytes_.size(); }

 private:
  static constexpr int32_t kDays = 366;
  std::size_t place(int64_t iy, int32_t k, int32_t d) const {
    return (static_cast<std::size_t>(iy - 1) * static_cast<std::size_t>(lakes_) +
            static_cast<std::size_t>(k - 1)) *
               kDays +
           static_cast<std::size_t>(d - 1);
  }
  int64_t years_;
  int32_t lakes_;
  std::vector<uint8_t> bytes_;
};

/// Everything gathered over one run's reading.
class Facts {
 public:
  /// For lakes 1 .. lakes; with `symbols`, day symbols over `years` years.
  Facts(int32_t lakes, int64_t years, bool symbols);

  LakeFacts& lake(int32_t k) { return lakes_[static_cast<std::size_t>(k - 1)]; }
  const LakeFacts& lake(int32_t k) const { return lakes_[static_cast<std::size_t>(k - 1)]; }
  int32_t lakes() const { return static_cast<int32_t>(lakes_.size()); }
  /// The day symbols, or nullptr when they are not gathered.
  SymbolDays* symbols() { return symbols_.get(); }
  const SymbolDays* symbols() const { return symbols_.get(); }

 private:
  std::vector<LakeFacts> lakes_;
  std::unique_ptr<SymbolDays> symbols_;
};

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_FACTS_H_
