// One station file read by the reader of either pass, or by both in turn
// (the decoded fields carry over from one to the other, as in a run). Input:
// one flag byte, the seven characters of the lake's station identifier, then
// the file. The daily series covers 1980 to 2020; a line that ends the run
// (a first-pass decode failure, a month or day out of range) ends the input.
// The coverage facts of each reading are gathered too, and must add up; so
// are the water levels kept near 1 January (the first pass reads for those
// alone with flag 8, as a natural-flows run does), which must agree with
// the facts and with the rule of the nearest day.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/run_end.h"
#include "flows/station_flows.h"
#include "fuzz_support.h"
#include "io/out.h"
#include "series/daily_series.h"
#include "series/level_days.h"

using namespace zarvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const uint8_t flags = in.byte();
  std::string id_text;
  for (int k = 0; k < 7; ++k) id_text += static_cast<char>(in.byte());
  const lakes::StationId id(id_text);

  const flows::YearRange years{1980, 2020};
  series::DailySeries OUTARRAY;
  if (!OUTARRAY.create(years.END_YEAR - years.START_YEAR + 1, 1)) std::abort();
  auto state = std::make_unique<flows::ReaderState>();
  flows::SymbolDays symbols(years.END_YEAR - years.START_YEAR + 1, 1);
  state->symbols = &symbols;
  series::LevelDays levels(1, years.START_YEAR, years.END_YEAR);
  state->levels = &levels;
  io::Out log;
  const flows::StationFileName name("fuzz_Daily_Flow_ts.csv");
  const std::size_t block = (flags & 4) ? 1 + flags % 61 : io::LineReader::kBlock;

  try {
    for (flows::Pass pass : {flows::Pass::kFirst, flows::Pass::kSecond}) {
      bool wanted = pass == flows::Pass::kFirst ? (flags & 1) != 0 : (flags & 2) != 0;
      if (!wanted && !(pass == flows::Pass::kSecond && (flags & 3) == 0)) continue;
      io::LineReader reader(fuzz::memory_fd(in.data, in.size), std::string(name.trimmed()), true,
                            block);
      flows::FileFacts facts;
      const bool levels_only = pass == flows::Pass::kFirst && (flags & 8) != 0;
      state->facts = levels_only ? nullptr : &facts;
      state->levels_only = levels_only;
      flows::read_station_file(1, pass, id, OUTARRAY, years, reader, log, name, *state);
      state->facts = nullptr;
      state->levels_only = false;
      if (facts.level_rows + facts.bad_dates > facts.lines || facts.with_value > facts.in_years ||
          facts.in_years > facts.lines || (facts.bad_dates > 0) != (facts.bad_line > 0))
        std::abort();
      if (pass == flows::Pass::kFirst && !levels_only && levels.rows(1) != facts.level_rows)
        std::abort();
      if (levels_only && log.bytes() != 0) std::abort();  // no trace in the log
      log.clear();
    }
  } catch (const RunEnd& end) {
    if (end.status != kExitError) std::abort();
  }
  levels.settle();
  for (const series::LevelDay& d : levels.days(1))
    if (!levels.kept(d.year, d.month, d.day)) std::abort();
  for (int32_t year = years.START_YEAR; year <= years.END_YEAR; ++year) {
    std::optional<series::InitialLevel> l = levels.initial_level(1, year);
    if (!l) continue;
    const int32_t from_first = l->month == 1 ? l->day - 1 : 32 - l->day;
    if (std::isnan(l->level) || from_first < 0 || from_first > series::LevelDays::kReach ||
        (l->month == 1 ? l->year != year : l->year != year - 1))
      std::abort();
  }
  return 0;
}
