#include "flows/station_flows.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "base/run_end.h"
#include "flows/read_ahead.h"
#include "port/platform.h"
#include "stationfiles/daily_flow_file.h"
#include "textio/fixed_field.h"
#include "textio/free_form_out.h"

namespace zarvo::flows {
namespace {

using textio::free_form;

// The names of a lake's files, written into LINE and kept in its FLN slot:
// the identifier at its full seven characters between the parts
// stationfiles/ gives.
const textio::FieldList& export_name() {
  static const textio::FieldList list("(A7, A)");
  return list;
}
const textio::FieldList& supplementary_name() {
  static const textio::FieldList list("(A, A7, A)");
  return list;
}

struct PassContext {
  const lakes::LakeTable& table;
  series::DailySeries& OUTARRAY;
  YearRange years;
  io::FileUnits& units;
  io::Out& con;
  io::Out& log;
  ReaderState& state;
  Facts* facts;               // or nullptr
  series::LevelDays* levels;  // or nullptr
};

// Lake i's days back to -1.0, as before the first pass (a file read ahead
// whose result is not used may have stored some), and their symbols.
void clear_lake(series::DailySeries& OUTARRAY, int32_t i, SymbolDays* symbols) {
  for (int64_t iy = 1; iy <= OUTARRAY.years(); ++iy) {
    float* days = OUTARRAY.days(iy, i);
    std::fill(days, days + series::DailySeries::kDenseDays, series::DailySeries::kMissing);
  }
  if (symbols) symbols->clear_lake(i);
}

// The facts of lake i's file in this pass: what was looked for, and found.
FileFacts* look_for(PassContext& c, int32_t i, Pass pass, int ios) {
  if (!c.facts) return nullptr;
  LakeFacts& lake = c.facts->lake(i);
  FileFacts& f = pass == Pass::kFirst ? lake.daily : lake.supplementary;
  f = FileFacts();
  f.looked_for = true;
  f.open_error = ios;
  std::string_view wanted = c.units.FLN(i).trimmed();
  f.name = std::string(wanted);
  if (ios == 0) {
    if (std::optional<std::string> path = c.units.locate(wanted)) {
      std::string folder;
      port::split_path(*path, folder, f.name);
    }
  }
  return &f;
}

// Opens lake i's station file, reports the open, reads the file (or takes
// over what was read ahead for it) and closes it.
void read_lake(PassContext& c, int32_t i, Pass pass, AheadFile* ahead = nullptr) {
  int unit = io::kUnitStationBase + i;
  io::FileName& name = c.units.FLN(i);
  SymbolDays* symbols = c.facts ? c.facts->symbols() : nullptr;
  // A file read ahead may have stored values and kept levels; they count
  // only when taken.
  auto forget_ahead = [&] {
    if (!ahead) return;
    if (ahead->stored()) clear_lake(c.OUTARRAY, i, symbols);
    if (c.levels) c.levels->clear_lake(i);
  };
  const int ios = c.units.open_old(unit, name.trimmed());
  FileFacts* facts = look_for(c, i, pass, ios);
  if (ios != 0) {  // nothing for this lake
    // A file that is there but cannot be read (a folder, a pipe, a device,
    // no permission) is passed over as a missing one is, but not in silence.
    if (ios != ENOENT) {
      std::optional<std::string> local = c.units.locate(name.trimmed());
      warn(port::absolute_path(local ? *local : port::native_path(name.trimmed())) + ": " +
           port::error_text(ios) + "; passed over like a missing file");
    }
    forget_ahead();
    return;
  }
  free_form(c.log, "Opened unit=", unit, " filename=", name.first(30));
  free_form(c.con, "Opened unit=", unit, " filename=", name.first(30));
  // What was read ahead stands for the file when it was read to its end by
  // the fast decoder, whose lines set every field (so the fields before it
  // do not matter), and when the run would read its lines at all.
  if (ahead && ahead->usable && c.state.fields.station.view() != "       ") {
    c.log.append(ahead->records);
    if (ahead->fields_after) c.state.fields = *ahead->fields_after;
    if (ahead->valid_flow) c.state.valid_flow = true;
    if (facts) facts->take_lines(ahead->facts);
  } else {
    forget_ahead();
    c.state.facts = facts;
    c.state.symbols = symbols;
    read_station_file(i, pass, c.table.IDSTA[lakes::LakeTable::at(i)], c.OUTARRAY, c.years,
                      c.units.reader(unit), c.log, name, c.state);
    c.state.facts = nullptr;
  }
  // Closed at its end in both passes, so that no run holds hundreds of
  // files open; only the supplementary file's close is reported.
  c.units.close(unit);
  if (pass == Pass::kSecond) {
    free_form(c.log, "Closed unit=", unit, " filename=", name.first(40));
    free_form(c.con, "Closed unit=", unit, " filename=", name.first(40));
  }
}

// The first pass over lakes 1 .. n. With read_ahead, two threads read the
// export files (ExportsAhead); the log and the console are written by the
// run alone, in lake order.
void first_pass(PassContext& c, int32_t n, bool read_ahead) {
  std::unique_ptr<ExportsAhead> ahead;
  if (read_ahead && n >= 2) {
    std::vector<std::optional<std::string>> paths;
    paths.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) paths.push_back(c.units.locate(c.units.FLN(i).trimmed()));
    ahead = std::make_unique<ExportsAhead>(c.table, c.OUTARRAY, c.years, std::move(paths),
                                           c.facts ? c.facts->symbols() : nullptr, c.levels);
  }
  for (int32_t i = 1; i <= n; ++i) {
    check_interrupt();
    if (!ahead || ahead->claim_in_turn(i)) {
      read_lake(c, i, Pass::kFirst);
      continue;
    }
    AheadFile* a = ahead->take(i);
    // The file read ahead counts only if the run would open the same one.
    if (c.units.locate(c.units.FLN(i).trimmed()) != std::optional<std::string>(a->path))
      a->usable = false;
    read_lake(c, i, Pass::kFirst, a);
    ahead->release(i);
  }
}

// A natural-flows run reads no export file for its flows; with levels to
// keep it reads them for their water-level rows alone, on fields of its
// own (so that the supplementary files are read as without it), leaving no
// trace in the console or the run log. A file that cannot be opened is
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
    const int unit = io::kUnitStationBase + i;
    const io::FileName& name = c.units.FLN(i);
    if (c.units.open_old(unit, name.trimmed()) != 0) continue;
    FileFacts seen;
    own.facts = c.facts ? &seen : nullptr;
    read_station_file(i, Pass::kFirst, c.table.IDSTA[lakes::LakeTable::at(i)], c.OUTARRAY, c.years,
                      c.units.reader(unit), nowhere, name, own);
    own.facts = nullptr;
    if (c.facts) c.facts->lake(i).daily.level_datum = std::move(seen.level_datum);
    c.units.close(unit);
  }
}

}  // namespace

bool read_station_flows(const lakes::LakeTable& table, series::DailySeries& OUTARRAY,
                        YearRange years, bool natural, io::FileUnits& units, io::Console& console,
                        Line& LINE, bool read_ahead, Facts* facts, series::LevelDays* levels) {
  auto state = std::make_unique<ReaderState>();
  state->levels = levels;
  LineWarnings line_warnings;
  state->line_warnings = &line_warnings;
  PassContext c{table,  OUTARRAY, years, units, console.out(), units.writer(io::kUnitLog),
                *state, facts,    levels};
  const int32_t n = table.lakes;
  // The station file of lake i takes slot i of the file-name table: lake
  // 1000 ends the run there, which is said in plain words.
  auto slot = [&](int32_t i) -> io::FileName& {
    try {
      return units.FLN(i);
    } catch (RunEnd& e) {
      e.note = "zarvo takes at most " + std::to_string(io::kFlnSlots) +
               " lakes, and the rules table holds " + std::to_string(n) +
               ": split the basin into tables of at most " + std::to_string(io::kFlnSlots) +
               " lakes and run each in a project folder of its own";
      throw;
    }
  };
  if (!natural || levels) {
    for (int32_t i = 1; i <= n; ++i) {
      textio::write_fixed(LINE, export_name(),
                          {table.IDSTA[lakes::LakeTable::at(i)], stationfiles::kDailyFlowSuffix});
      slot(i) = LINE.first(7 + stationfiles::kDailyFlowSuffix.size());
    }
    if (!natural)
      first_pass(c, n, read_ahead);
    else
      levels_pass(c, n);
    if (levels) levels->settle();
  }
  console.checkpoint();
  free_form(c.con, "ng =", n);
  free_form(c.con, "is this ok?");
  static const io::Asked pause{"the Enter key after the daily-flow files were read"};
  console.pause("Hit enter to continue", pause);

  for (int32_t i = 1; i <= n; ++i) {
    textio::write_fixed(LINE, supplementary_name(),
                        {stationfiles::kSupplementaryPrefix, table.IDSTA[lakes::LakeTable::at(i)],
                         stationfiles::kSupplementarySuffix});
    slot(i) = LINE.first(stationfiles::kSupplementaryPrefix.size() + 7 +
                         stationfiles::kSupplementarySuffix.size());
    read_lake(c, i, Pass::kSecond);
  }
  free_form(c.con, "ng =", n);
  free_form(c.con, "is this ok?");
  line_warnings.finish();
  return state->valid_flow;
}

}  // namespace zarvo::flows
