#include "flows/line_store.h"

#include <cmath>

#include "base/calendar.h"

namespace zarvo::flows {

void LineStore::keep_level(std::string_view rec) {
  StationFields& f = state_.fields;
  float level = f.FLOW;
  // An empty value leaves the -1.0 the flow was reset to before the line:
  // a -1.0 is told from it by reading the line again (by the general
  // decoder, which gives the fields the fast one gives) with no number in
  // the flow's place.
  if (level == -1.0f) {
    StationFields again = f;
    again.FLOW = std::nanf("");
    decode_line(rec, pass_, again);
    level = again.FLOW;
  }
  state_.levels->keep(i_, f.YEAR, f.MONTH, f.DAY, level);
}

LineStore::Outcome LineStore::take(std::string_view rec, std::optional<Symbol> symbol,
                                   bool date_read, long line, bool dense_only,
                                   std::size_t log_limit) {
  StationFields& f = state_.fields;
  // Water-level rows (PARAM 2) of web downloads are not discharges.
  const bool level_row = pass_ == Pass::kFirst && f.text[0] == '2' && f.text.equals("2");
  if (state_.facts)
    state_.facts->line(level_row, date_read, f.YEAR, f.MONTH, f.DAY, line, rec,
                       date_separator(pass_));
  if (level_row) {
    if (state_.levels) {
      state_.levels->count_row(i_);
      if (state_.levels->kept(f.YEAR, f.MONTH, f.DAY)) keep_level(rec);
    }
    return Outcome::kDone;
  }
  if (state_.levels_only || f.YEAR < years_.START_YEAR || f.YEAR > years_.END_YEAR)
    return Outcome::kDone;
  const int64_t iy = int64_t{f.YEAR} - years_.START_YEAR + 1;
  if (f.MONTH < 1 || f.MONTH > 12) return Outcome::kBadMonth;
  day_ = run_calendar::day_of_year(f.YEAR, f.MONTH, f.DAY);
  const int32_t d = day_;
  if (d < 1 || d > series::DailySeries::kDayPlaces) return Outcome::kBadDay;
  const bool dense = d <= series::DailySeries::kDenseDays;
  if (dense_only && !dense) return Outcome::kSparseDay;
  if (f.YEAR != days_year_) {
    if (log_.bytes() > log_limit) return Outcome::kLogFull;
    days_year_ = f.YEAR;
    days_ = OUTARRAY_.days(iy, i_);
    stored_.set_year(static_cast<int32_t>(iy), f.YEAR);
  }
  float v;
  if (pass_ == Pass::kFirst) {
    if (dense) {
      days_.set(static_cast<std::size_t>(d - 1), f.FLOW);
      // The record comes from a line reader: bytes after it may be read.
      if (state_.symbols) state_.symbols->set(iy, i_, d, symbol ? *symbol : line_symbol(rec, true));
    } else {
      OUTARRAY_.set(iy, d, i_, f.FLOW);
    }
    stored_.write(d, f.FLOW);
    v = f.FLOW;
  } else {
    v = dense ? days_[static_cast<std::size_t>(d - 1)] : OUTARRAY_.get(iy, d, i_);
    if (v < 0.0f) {
      if (dense) {
        if (state_.fills)
          state_.fills->push_back({static_cast<int32_t>(iy), d, v,
                                   state_.symbols ? state_.symbols->get(iy, i_, d) : kNoSymbol});
        days_.set(static_cast<std::size_t>(d - 1), f.FLOW);
        if (state_.symbols) state_.symbols->set(iy, i_, d, kSupplementary);
      } else {
        OUTARRAY_.set(iy, d, i_, f.FLOW);
      }
      v = f.FLOW;
    }
  }
  if (v >= 0.0f) state_.valid_flow = true;
  if (state_.facts) state_.facts->line_in_years(!(f.FLOW < 0.0f));
  return Outcome::kDone;
}

}  // namespace zarvo::flows
