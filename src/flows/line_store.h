// What the reader does with the lines of one station file, on the run's
// thread and on the thread that reads ahead alike: the lines after the
// header, and the storing of each decoded line of the station. For the
// reader's own use.
#ifndef ZARVO_FLOWS_LINE_STORE_H_
#define ZARVO_FLOWS_LINE_STORE_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "flows/station_file.h"
#include "flows/station_lines.h"
#include "io/out.h"
#include "io/records.h"
#include "series/daily_series.h"
#include "textio/free_real_texts.h"
#include "textio/numbers.h"

namespace zarvo::flows {

/// The next line of a station file after its header, as the reader takes
/// it: none (kStatusEnd) at the end of the file or once the station field
/// is blank; otherwise the flow is reset and the line read (cut to its 512
/// characters when it is ok). Returns the status of the read.
inline int next_station_line(io::LineReader& in, StationFields& f, std::string_view& rec) {
  if (in.at_end() || f.station.view() == "       ") return io::kStatusEnd;
  f.FLOW = -1.0f;
  int st = in.next(rec);
  if (st == io::kStatusOk && rec.size() > kLineChars) rec = rec.substr(0, kLineChars);
  return st;
}

/// What a LineStore keeps of the lines (the rest is checked, not decoded):
/// the flows of the run's years, none when the file is read for its water
/// levels alone, and the level rows when there are level days to keep.
inline KeptLines kept_lines(YearRange years, const ReaderState& state) {
  if (state.levels_only) return {INT_MAX, INT_MIN, state.levels != nullptr};
  return {years.START_YEAR, years.END_YEAR, state.levels != nullptr};
}

/// The log records of the stored values of one file: iy, YEAR, d, i, FLOW
/// (I12, I7, I12, I12 and a 15-column real: 58 columns). The fields of iy,
/// YEAR and i are formatted once per year and file; a record is a copy of
/// them, the day and the flow; the flow's text comes from `texts` when
/// given (the reading thread's own), else it is formatted.
class StoredValueLog {
 public:
  StoredValueLog(io::Out& log, int32_t i, textio::FreeRealTexts* texts) : log_(log), texts_(texts) {
    std::memset(prefix_, ' ', sizeof prefix_);
    textio::format_i(prefix_ + 31, i, textio::kFreeI4Width);
  }
  void set_year(int32_t iy, int16_t year) {
    textio::format_i(prefix_, iy, textio::kFreeI4Width);
    textio::format_i(prefix_ + 12, year, textio::kFreeI2Width);
  }
  // d is 1 to 8784.
  void write(int32_t d, float flow) {
    char* p = log_.reserve(60);
    std::memcpy(p, prefix_, 43);
    textio::digits_before(p + 31, static_cast<uint32_t>(d));  // columns 20-31
    if (texts_)
      texts_->format(p + 43, flow);
    else
      textio::format_free_real(p + 43, flow);
    p[58] = '\r';
    p[59] = '\n';
    log_.commit(60);
  }

 private:
  io::Out& log_;
  textio::FreeRealTexts* const texts_;
  char prefix_[43];  // iy, YEAR, a blank day field, i
};

/// The decoded lines of one station file (lake i, one pass): each counted
/// in the facts, and, when it is no water-level row and its year is one of
/// the run's, stored on its day (the first pass overwrites and logs the
/// value, the second fills a day without one) with its symbol. A water-level
/// row of a day near 1 January is kept in the state's level days, when
/// there are any.
class LineStore {
 public:
  LineStore(int32_t i, Pass pass, series::DailySeries& OUTARRAY, YearRange years, io::Out& log,
            ReaderState& state)
      : i_(i),
        pass_(pass),
        OUTARRAY_(OUTARRAY),
        years_(years),
        log_(log),
        state_(state),
        stored_(log, i, state.texts) {}

  enum class Outcome {
    kDone,       // counted, and stored where it belongs
    kBadMonth,   // a month outside 1 to 12: nothing stored
    kBadDay,     // a day place outside 1 to 8784 (day(): which): nothing stored
    kSparseDay,  // only with dense_only: a day place past 366, not stored
    kLogFull,    // only with a log limit: the log holds more, nothing stored
  };

  /// The line `rec` (number `line`), whose fields stand decoded in the
  /// state; `symbol` its data symbol when the decoder saw it (else it is
  /// read from the line when wanted); `date_read` false when its record
  /// ended before the day. With
  /// `dense_only` a day place past 366 is not stored; with `log_limit` a
  /// new year is not begun once the log holds more bytes (the thread that
  /// reads ahead leaves such files to the run).
  Outcome take(std::string_view rec, std::optional<Symbol> symbol, bool date_read, long line,
               bool dense_only = false, std::size_t log_limit = SIZE_MAX);

  /// The day place of the last line taken.
  int32_t day() const { return day_; }

 private:
  void keep_level(std::string_view rec);

  const int32_t i_;
  const Pass pass_;
  series::DailySeries& OUTARRAY_;
  const YearRange years_;
  io::Out& log_;
  ReaderState& state_;
  StoredValueLog stored_;
  int32_t days_year_ = INT32_MIN;  // the year whose day places days_ points to
  series::Days days_{nullptr};     // days 1 to 366 of lake i in that year
  int32_t day_ = 0;
};

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_LINE_STORE_H_
