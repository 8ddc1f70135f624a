// Reading one station file into the daily series: the lines of the station,
// decoded and stored by the rules of the pass, with the run-log record of
// every value the first pass stores. doc/formats.md describes both kinds of
// file and the records.
#ifndef ZARVO_FLOWS_STATION_FILE_H_
#define ZARVO_FLOWS_STATION_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "flows/facts.h"
#include "flows/station_line.h"
#include "io/out.h"
#include "io/records.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"
#include "series/level_days.h"
#include "textio/free_real_texts.h"

namespace zarvo::flows {

/// A station file's name as the run's table of file names holds it.
using StationFileName = Text<60>;

struct YearRange {
  int32_t START_YEAR;
  int32_t END_YEAR;
};

/// The warnings about lines of the station files that are read, but not as
/// written: one per file and kind, naming the first such line and counting
/// the others; of each kind the first kShownFiles files of the run, then
/// one line (finish()) with the count of the rest.
class LineWarnings {
 public:
  enum Kind { kValueThenDigits, kRefusedDate, kKinds };
  static constexpr int64_t kShownFiles = 20;

  /// What one file held of a kind: `lines` such lines, the first of them
  /// line `first` with `text` (the value and the field, or the date).
  void file(Kind kind, const std::string& path, long first, const std::string& text, int64_t lines);
  /// The count of the files not named.
  void finish();

 private:
  int64_t files_[kKinds] = {0, 0};
};

/// What the reader keeps from file to file and pass to pass.
/// A day of lake i the second pass filled (days 1 to 366), with the value
/// and the symbol it held before.
struct DayFill {
  int32_t iy;
  int32_t d;
  float before;
  Symbol symbol_before;
};

struct ReaderState {
  // The decoded fields of the last line: a field a line does not set keeps
  // its value from the line before, in an earlier file too.
  StationFields fields;
  bool valid_flow = false;  // a value of zero or more was stored
  // Where the facts of the file being read go, and the day symbols; none
  // when they are not gathered.
  FileFacts* facts = nullptr;
  SymbolDays* symbols = nullptr;
  // Where the water levels near 1 January go (--initial-levels recorded);
  // none when they are not kept. With `levels_only`, the export files are
  // read for those alone (a natural-flows run): no flow is stored or
  // logged, and a line that cannot be read is passed over.
  series::LevelDays* levels = nullptr;
  bool levels_only = false;
  // Where the warnings about lines go; none: each file's are said alone.
  LineWarnings* line_warnings = nullptr;
  // The texts of the flows logged, kept by the reading thread; none: each
  // is formatted.
  textio::FreeRealTexts* texts = nullptr;
  // Where the days the second pass fills go, with what they held before,
  // so that a reading ahead can be taken back; none: they are not kept.
  std::vector<DayFill>* fills = nullptr;
};

/// What the first line of a station file (a header, or a title) tells of
/// it: the station's name and the datum of its levels the title names, and
/// the text form of the header.
void take_title(std::string_view rec, const lakes::StationId& id, FileFacts& facts);

/// Reads one station file already open (lake i) by the settings of the pass,
/// from the fields `state` holds. A line that cannot be read (the first
/// pass), a month outside 1 to 12 or a date before its year end the run
/// with a report and its note; so does a read error, after its records in
/// the run log.
void read_station_file(int32_t i, Pass pass, const lakes::StationId& id,
                       series::DailySeries& OUTARRAY, YearRange years, io::LineReader& in,
                       io::Out& log, const StationFileName& name, ReaderState& state);

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_STATION_FILE_H_
