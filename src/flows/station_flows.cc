#include "flows/station_flows.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/run_end.h"
#include "flows/read_ahead.h"
#include "port/platform.h"
#include "stationfiles/daily_flow_file.h"
#include "stationfiles/supplementary.h"
#include "textio/fixed_field.h"
#include "textio/free_real_texts.h"

namespace zarvo::flows {
namespace {

// The names of a lake's files: the identifier at its full seven
// characters between the parts stationfiles/ gives.
const textio::FieldList& export_name() {
  static const textio::FieldList list("(A7, A)");
  return list;
}
const textio::FieldList& supplementary_name() {
  static const textio::FieldList list("(A, A7, A)");
  return list;
}

// The name of lake i's file of the pass, composed as the run names it.
StationFileName file_name(const lakes::LakeTable& table, int32_t i, Pass pass) {
  const lakes::StationId& id = table.IDSTA[lakes::LakeTable::at(i)];
  Line line;
  if (pass == Pass::kFirst) {
    textio::write_fixed(line, export_name(), {id, stationfiles::kDailyFlowSuffix});
    return StationFileName(line.first(7 + stationfiles::kDailyFlowSuffix.size()));
  }
  textio::write_fixed(line, supplementary_name(),
                      {stationfiles::kSupplementaryPrefix, id, stationfiles::kSupplementarySuffix});
  return StationFileName(line.first(stationfiles::kSupplementaryPrefix.size() + 7 +
                                    stationfiles::kSupplementarySuffix.size()));
}

struct PassContext {
  const lakes::LakeTable& table;
  series::DailySeries& OUTARRAY;
  YearRange years;
  LakeFiles& files;
  io::Out& log;
  ReaderState& state;
  Facts* facts;               // or nullptr
  series::LevelDays* levels;  // or nullptr
};

// Lake i's days back to -1.0, as before the first pass (a file read ahead
// whose result is not used may have stored some), and their symbols.
void clear_lake(series::DailySeries& OUTARRAY, int32_t i, SymbolDays* symbols) {
  for (int64_t iy = 1; iy <= OUTARRAY.years(); ++iy) OUTARRAY.days(iy, i).clear();
  if (symbols) symbols->clear_lake(i);
}

// The facts of lake i's file in this pass: what was looked for, and found.
FileFacts* look_for(PassContext& c, int32_t i, Pass pass, int ios, const StationFileName& name) {
  if (!c.facts) return nullptr;
  LakeFacts& lake = c.facts->lake(i);
  FileFacts& f = pass == Pass::kFirst ? lake.daily : lake.supplementary;
  f = FileFacts();
  f.looked_for = true;
  f.open_error = ios;
  f.name = std::string(name.trimmed());
  if (ios == 0) {
    if (std::optional<std::string> path = c.files.locate_station_file(i)) {
      std::string folder;
      port::split_path(*path, folder, f.name);
    }
  }
  return &f;
}

// Opens lake i's station file, tells of the open, reads the file (or takes
// over what was read ahead for it) and closes it.
void read_lake(PassContext& c, int32_t i, Pass pass, AheadFile* ahead = nullptr,
               AheadFills* fills = nullptr) {
  const StationFileName name = file_name(c.table, i, pass);
  SymbolDays* symbols = c.facts ? c.facts->symbols() : nullptr;
  // A file read ahead may have stored values and kept levels, or filled
  // days; they count only when taken.
  auto forget_ahead = [&] {
    if (fills) take_back_fills(c.OUTARRAY, i, symbols, fills->fills);
    if (!ahead) return;
    if (ahead->stored()) clear_lake(c.OUTARRAY, i, symbols);
    if (c.levels) c.levels->clear_lake(i);
  };
  int ios = 0;
  io::LineReader* in = c.files.open_station_file(i, ios);
  FileFacts* facts = look_for(c, i, pass, ios, name);
  if (!in) {  // nothing for this lake
    // A file that is there but cannot be read (a folder, a pipe, a device,
    // no permission) is passed over as a missing one is, but not in silence.
    if (ios != ENOENT) {
      std::optional<std::string> local = c.files.locate_station_file(i);
      warn(port::absolute_path(local ? *local : port::native_path(name.trimmed())) + ": " +
           port::error_text(ios) + "; passed over like a missing file");
    }
    forget_ahead();
    return;
  }
  c.files.station_file_opened(i);
  // What was read ahead stands for the file when it was read to its end by
  // the fast decoder, whose lines set every field (so the fields before it
  // do not matter), and when the run would read its lines at all.
  if (ahead && ahead->usable && c.state.fields.station.view() != "       ") {
    c.log.append(ahead->records);
    if (ahead->fields_after) c.state.fields = *ahead->fields_after;
    if (ahead->valid_flow) c.state.valid_flow = true;
    if (facts) facts->take_lines(ahead->facts);
  } else if (fills && fills->usable && c.state.fields.station.view() != "       ") {
    // The fast decoder sets every field but the PARAM column, which the
    // second pass does not read.
    if (fills->fields_after) {
      const Text<20> text = c.state.fields.text;
      c.state.fields = *fills->fields_after;
      c.state.fields.text = text;
    }
    if (fills->valid_flow) c.state.valid_flow = true;
    if (facts) facts->take_lines(fills->facts);
  } else {
    forget_ahead();
    c.state.facts = facts;
    c.state.symbols = symbols;
    read_station_file(i, pass, c.table.IDSTA[lakes::LakeTable::at(i)], c.OUTARRAY, c.years, *in,
                      c.log, name, c.state);
    c.state.facts = nullptr;
  }
  // Closed at its end in both passes, so that no run holds hundreds of
  // files open; only the supplementary file's close is told.
  c.files.close_station_file(i);
  if (pass == Pass::kSecond) c.files.station_file_closed(i);
}

// The most threads that read ahead: more add little, as the run takes the
// files over on one thread.
constexpr int kMostReadWorkers = 8;

// The pool of threads beside the run that reads the export files of the
// first pass (ExportsAhead), and with `supplementary` the supplementary
// files of the lakes whose first pass is over; none for a single lake.
std::unique_ptr<ExportsAhead> start_reading_ahead(PassContext& c, int32_t n, int workers,
                                                  bool supplementary) {
  if (n < 2) return nullptr;
  if (workers <= 0) workers = std::clamp(port::usable_processors() - 2, 1, kMostReadWorkers);
  workers = std::min(workers, n - 1);
  std::vector<std::optional<std::string>> paths, paths2;
  paths.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 1; i <= n; ++i) paths.push_back(c.files.locate_station_file(i));
  if (supplementary) {
    paths2.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i)
      paths2.push_back(c.files.locate_file(file_name(c.table, i, Pass::kSecond).trimmed()));
  }
  return std::make_unique<ExportsAhead>(c.table, c.OUTARRAY, c.years, std::move(paths),
                                        c.facts ? c.facts->symbols() : nullptr, c.levels, workers,
                                        std::move(paths2));
}

// The first pass over lakes 1 .. n. With a pool reading ahead, what is told
// and logged comes from the run alone, in lake order.
void first_pass(PassContext& c, int32_t n, ExportsAhead* ahead) {
  for (int32_t i = 1; i <= n; ++i) {
    check_interrupt();
    if (!ahead || ahead->claim_in_turn(i)) {
      read_lake(c, i, Pass::kFirst);
    } else {
      AheadFile* a = ahead->take(i);
      // The file read ahead counts only if the run would open the same one.
      if (c.files.locate_station_file(i) != std::optional<std::string>(a->path)) a->usable = false;
      read_lake(c, i, Pass::kFirst, a);
      ahead->release(i);
    }
    if (ahead) ahead->exports_taken(i);
  }
}

// The second pass over lakes 1 .. n, each supplementary file read ahead
// taken over when it is the one the run would open.
void second_pass(PassContext& c, int32_t n, ExportsAhead* ahead) {
  for (int32_t i = 1; i <= n; ++i) {
    c.files.name_station_file(i, file_name(c.table, i, Pass::kSecond));
    if (!ahead || ahead->claim_supplementary_in_turn(i)) {
      read_lake(c, i, Pass::kSecond);
      continue;
    }
    AheadFills* a = ahead->take_supplementary(i);
    // The file read ahead counts only if the run would open the same one
    // (read_lake puts back what it filled otherwise).
    if (a && c.files.locate_station_file(i) != std::optional<std::string>(a->path))
      a->usable = false;
    read_lake(c, i, Pass::kSecond, nullptr, a);
    ahead->release_supplementary(i);
  }
}

// A natural-flows run reads no export file for its flows; with levels to
// keep it reads them for their water-level rows alone, on fields of its
// own (so that the supplementary files are read as without it), telling
// nothing and logging nothing. A file that cannot be opened is
// passed over (the warnings about the initial levels name the lakes left
// without one). Of what the reading saw only the datum its title line
// names is kept, for the warnings about the levels.
void levels_pass(PassContext& c, int32_t n) {
  ReaderState own;
  own.levels = c.levels;
  own.line_warnings = c.state.line_warnings;
  own.levels_only = true;
  io::Out nowhere(io::Out::kDiscard, "");
  for (int32_t i = 1; i <= n; ++i) {
    check_interrupt();
    int ios = 0;
    io::LineReader* in = c.files.open_station_file(i, ios);
    if (!in) continue;
    FileFacts seen;
    own.facts = c.facts ? &seen : nullptr;
    read_station_file(i, Pass::kFirst, c.table.IDSTA[lakes::LakeTable::at(i)], c.OUTARRAY, c.years,
                      *in, nowhere, file_name(c.table, i, Pass::kFirst), own);
    own.facts = nullptr;
    if (c.facts) c.facts->lake(i).daily.level_datum = std::move(seen.level_datum);
    c.files.close_station_file(i);
  }
}

// The levels near 1 January of each lake's supplementary level file,
// Level_<ID>.csv (written by zarvo-realtime), for the years its export gives
// none: read without a trace in the console or the run log, a missing file
// passed over.
void supplementary_levels(PassContext& c, int32_t n) {
  for (int32_t i = 1; i <= n; ++i) {
    check_interrupt();
    const std::string_view id = c.table.IDSTA[lakes::LakeTable::at(i)].trimmed();
    if (id.empty()) continue;
    const std::optional<std::string> path =
        c.files.locate_file("Level_" + std::string(id) + ".csv");
    if (!path) continue;
    bool folder = false;
    if (const int err = port::probe(*path, folder); err != 0 || folder) {
      warn(port::absolute_path(*path) + ": " + port::error_text(folder ? EISDIR : err) +
           "; passed over like a missing file");
      continue;
    }
    const std::optional<std::string> bytes = stationfiles::read_whole_file(*path);
    if (!bytes) continue;
    for (const stationfiles::DayNumber& d : stationfiles::day_numbers(*bytes, id)) {
      int64_t year;
      int month, day;
      gregorian::civil_from_days(d.day, year, month, day);
      c.levels->keep_supplementary(i, static_cast<int32_t>(year), month, day, d.value);
    }
  }
}

}  // namespace

StationRecords read_station_flows(const lakes::LakeTable& table, const StationReading& reading,
                                  LakeFiles& files, series::DailySeries OUTARRAY) {
  const int64_t year_count = OUTARRAY.years();
  StationRecords read{std::move(OUTARRAY), Facts(table.lakes, year_count, reading.day_symbols),
                      std::nullopt, false};
  if (reading.keep_levels)
    read.levels.emplace(table.lakes, reading.years.START_YEAR, reading.years.END_YEAR,
                        reading.levels_of_whole_years);
  series::LevelDays* const levels = read.levels ? &*read.levels : nullptr;
  auto state = std::make_unique<ReaderState>();
  auto texts = std::make_unique<textio::FreeRealTexts>();
  state->texts = texts.get();
  state->levels = levels;
  LineWarnings line_warnings;
  state->line_warnings = &line_warnings;
  PassContext c{table,  read.OUTARRAY, reading.years, files, files.station_log(),
                *state, &read.facts,   levels};
  const int32_t n = table.lakes;
  files.begin_station_files(n);
  std::unique_ptr<ExportsAhead> ahead;
  if (!reading.natural || levels) {
    for (int32_t i = 1; i <= n; ++i) files.name_station_file(i, file_name(table, i, Pass::kFirst));
    if (!reading.natural) {
      if (reading.read_ahead)
        ahead = start_reading_ahead(c, n, reading.read_workers, reading.supplementary_ahead);
      first_pass(c, n, ahead.get());
    } else {
      levels_pass(c, n);
    }
    if (levels) {
      supplementary_levels(c, n);
      levels->settle();
    }
  }
  files.exports_read(n);

  second_pass(c, n, ahead.get());
  ahead.reset();
  files.supplementary_read(n);
  line_warnings.finish();
  read.valid_flow = state->valid_flow;
  return read;
}

}  // namespace zarvo::flows
