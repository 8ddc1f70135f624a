#include "hydat/exporter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/interrupt.h"
#include "base/report.h"
#include "base/run_end.h"
#include "hydat/datums.h"
#include "hydat/earlier_file.h"
#include "hydat/month_store.h"
#include "io/atomic_file.h"
#include "io/file_units.h"
#include "io/out.h"
#include "port/platform.h"
#include "stationfiles/daily_flow_file.h"
#include "textio/numbers.h"

namespace zarvo::hydat {
namespace {

using stationfiles::daily_flow_file_name;
using stationfiles::FlowTexts;
using stationfiles::format_flow;
using stationfiles::is_station_id;
using stationfiles::kFlowChars;
using stationfiles::not_a_station_id;
using stationfiles::write_daily_flow_header;
using stationfiles::write_daily_flow_month;

// What the title says after the station: with water levels, the datum they
// are in ("; water levels in GEODETIC SURVEY OF CANADA DATUM (datum 35)", or
// "; water levels in an unknown datum" when `levels_datum` is empty), then
// the release of HYDAT the file comes from ("; HYDAT 1.0 of 2022-07-21": the
// Version and the first ten characters of the Date of its VERSION table;
// "; HYDAT of unknown release" without one).
std::string title_more(bool levels, std::string_view levels_datum,
                       const std::optional<HydatRelease>& release) {
  std::string more;
  if (levels)
    more = "; water levels in " +
           (levels_datum.empty() ? std::string("an unknown datum") : std::string(levels_datum));
  if (!release) return more + "; HYDAT of unknown release";
  return more + "; HYDAT " + release->version + " of " + release->date.substr(0, 10);
}

// "1 row", "2 rows".
std::string count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Up to this many stations, each gets its own progress line.
constexpr std::size_t kLinesPerStationUpTo = 20;

std::string years_text(const ExportRequest& r) {
  using L = std::numeric_limits<int64_t>;
  if (r.first_year == L::min() && r.last_year == L::max()) return "";
  if (r.first_year == L::min()) return " up to " + std::to_string(r.last_year);
  if (r.last_year == L::max()) return " from " + std::to_string(r.first_year);
  return " in " + std::to_string(r.first_year) + " to " + std::to_string(r.last_year);
}

// Progress on standard error: a line per station, or a single line that is
// rewritten in place; warnings always go on lines of their own.
class Progress {
 public:
  Progress(bool on, std::size_t stations, bool levels)
      : on_(on), stations_(stations), updating_(stations > kLinesPerStationUpTo), levels_(levels) {}
  ~Progress() { end_updating_line(); }

  void warn(const std::string& text) {
    end_updating_line();
    zarvo::warn(text);
  }

  // `levels` says what the file holds of the station's water levels (empty
  // without --levels).
  void station(std::size_t done, const std::string& id, const std::string& name, int months,
               int64_t days, const std::string& path, const std::string& levels = "") {
    if (!on_) return;
    // The line is written as it stands (the updating one steers the
    // terminal); the texts from HYDAT and the command line in it are shown
    // as reports show them, so that they cannot.
    std::string number = "[" + std::to_string(done) + "/" + std::to_string(stations_) + "] ";
    const std::string more = levels.empty() ? "" : ", " + printable(levels);
    if (updating_) {
      write_stream(port::kStdErr, "\r" + number + printable(id) + ": " +
                                      count(days, "row", "rows") + more + "\033[K");
      shown_ = true;
      return;
    }
    write_stream(port::kStdErr,
                 number + printable(id) + (name.empty() ? "" : " " + printable(name)) + ": " +
                     count(days, "row", "rows") + " (" + count(months, "month", "months") + ")" +
                     more + " -> " + printable(path) + "\n");
  }

  // Before the reads of the database, which take a while on the national
  // file.
  void reading(const std::string& db) {
    if (!on_) return;
    report(std::string(program_name()) + ": reading the daily flows " +
           (levels_ ? "and water levels " : "") + "of " + std::to_string(stations_) + " station" +
           (stations_ == 1 ? "" : "s") + " from " + db);
  }

  void summary(const ExportSummary& s, const std::string& out_dir) {
    if (!on_) return;
    end_updating_line();
    std::string text = std::to_string(s.written) + " station file" + (s.written == 1 ? "" : "s") +
                       " written in " + out_dir + ", " + count(s.days, "row", "rows");
    if (s.level_days > 0) text += " (" + std::to_string(s.level_days) + " of them water levels)";
    if (s.missing > 0)
      text += "; " + std::to_string(s.missing) + " station" + (s.missing == 1 ? "" : "s") +
              (levels_ ? " without daily flows or water levels in HYDAT"
                       : " without daily flows in HYDAT");
    if (s.kept > 0)
      text += "; " + std::to_string(s.kept) + " earlier station file" + (s.kept == 1 ? "" : "s") +
              " kept as " + (s.kept == 1 ? "it was" : "they were");
    report(std::string(program_name()) + ": " + text);
  }

 private:
  void end_updating_line() {
    if (!shown_) return;
    write_stream(port::kStdErr, "\n");
    shown_ = false;
  }

  bool on_;
  std::size_t stations_;
  bool updating_;
  bool levels_;         // the water levels are written too
  bool shown_ = false;  // an updating line stands unfinished
};

}  // namespace

std::string station_file_path(const std::string& out_dir, std::string_view id) {
  std::string name = daily_flow_file_name(id);
  if (out_dir.empty() || out_dir == ".") return name;
  return out_dir.back() == '/' ? out_dir + name : out_dir + "/" + name;
}

namespace {

// What HYDAT holds of a station asked for.
struct Found {
  std::string id;                   // as HYDAT spells it (the identifier asked for when absent)
  std::optional<std::string> name;  // STATION_NAME, when STATIONS lists it
  bool flows = false;               // DLY_FLOWS holds rows of it (in any years)
  bool levels = false;              // DLY_LEVELS holds rows of it (read only with --levels)
};

// The station's spelling, when HYDAT spells its identifier in several
// letter cases (which the published file never does): the one asked for,
// else the first in byte order of those DLY_FLOWS holds, else of those
// STATIONS lists.
Found find_station(const std::string& asked, const std::vector<std::string>& in_flows,
                   const std::vector<std::pair<std::string, std::string>>& in_stations) {
  auto listed = [&in_stations](const std::string& id) {
    return std::find_if(in_stations.begin(), in_stations.end(),
                        [&id](const auto& s) { return s.first == id; });
  };
  Found f;
  f.id = asked;
  const bool asked_held = std::find(in_flows.begin(), in_flows.end(), asked) != in_flows.end() ||
                          listed(asked) != in_stations.end();
  if (!asked_held && !in_flows.empty())
    f.id = *std::min_element(in_flows.begin(), in_flows.end());
  else if (!asked_held && !in_stations.empty())
    f.id = std::min_element(in_stations.begin(), in_stations.end())->first;
  if (auto it = listed(f.id); it != in_stations.end()) f.name = it->second;
  f.flows = std::find(in_flows.begin(), in_flows.end(), f.id) != in_flows.end();
  return f;
}

// The two reads of an export: every STATIONS row of the stations (the
// first row of each spelling) and every month of theirs in the years.
void read_hydat(HydatDb& db, const StationIndex& stations, const ExportRequest& request,
                std::vector<std::vector<std::pair<std::string, std::string>>>& names,
                MonthStore& months) {
  db.read_stations(stations, [&names](const StationRow& row) {
    auto& list = names[static_cast<std::size_t>(row.station)];
    for (const auto& s : list)
      if (s.first == row.STATION_NUMBER) return;
    list.emplace_back(row.STATION_NUMBER, row.STATION_NAME);
  });
  db.read_flows(stations, request.first_year, request.last_year,
                [&months](int part, const FlowRow& row) { months.take(part, row); });
  months.finish();
}

// The water levels of the stations (--levels): their datums, then one read
// of DLY_LEVELS, each level converted to the datum asked for as it is read.
struct LevelReading {
  std::vector<LevelDatum> datums;
  DatumNames names;
  std::unique_ptr<MonthStore> months;
};
void read_levels(HydatDb& db, const StationIndex& stations, const ExportRequest& request,
                 LevelReading& levels) {
  db.open_levels();
  levels.datums = level_datums(db, stations, request.levels_datum, levels.names);
  std::vector<double> offsets;
  for (const LevelDatum& d : levels.datums) offsets.push_back(d.offset);
  levels.months = std::make_unique<MonthStore>(stations.size(), db.parts(kLevelTable));
  db.read_days(
      kLevelTable, stations, request.first_year, request.last_year,
      [&levels](int part, const FlowRow& row) { levels.months->take(part, row); }, &offsets);
  levels.months->finish();
}

// Levels that cannot be written in the datum asked for stop the export
// before any file is written: the stations that have some, and why.
void refuse_unconverted(const HydatDb& db, const StationIndex& stations, const LevelReading& levels,
                        int64_t to) {
  std::string refused, ids, bad_rows;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const LevelDatum& d = levels.datums[i];
    if (d.problem.empty() || levels.months->spellings(i).empty()) continue;
    refused += (refused.empty() ? "" : "; ") + stations.id(i) + ": " + d.problem;
    ids += (ids.empty() ? "" : ", ") + stations.id(i);
    if (d.bad_row) bad_rows += (bad_rows.empty() ? "" : ", ") + stations.id(i);
  }
  if (refused.empty()) return;
  std::string note = "HYDAT gives no way to convert the levels of " + ids + " to datum " +
                     std::to_string(to) +
                     ": export without --levels-datum (each station's levels in its own datum, "
                     "which its line names), or export " +
                     ids + " apart from the others";
  if (!bad_rows.empty())
    note += ".\nThe row of STN_DATUM_CONVERSION named for " + bad_rows +
            " is wrong (HYDAT as published holds a number of metres there): correct it in " +
            port::absolute_path(db.path()) + ", or take HYDAT anew";
  fail(db.path(),
       "cannot write the water levels in " + datum_text(to, levels.names) + " (" + refused +
           "); nothing was written",
       note);
}

struct Written {
  int months = 0;
  int64_t days = 0;
  int level_months = 0;
  int64_t level_days = 0;
  // Years of levels on a datum HYDAT cannot relate to the station's, and
  // those datums: written as HYDAT gives them, or left out when the levels
  // are written in one datum asked for.
  std::vector<int64_t> unrelated_years;
  std::vector<std::optional<int64_t>> unrelated_datums;
};

// "1950", "1950-1952, 1960".
std::string years_list(const std::vector<int64_t>& years) {
  std::string text;
  for (std::size_t k = 0; k < years.size();) {
    std::size_t end = k + 1;
    while (end < years.size() && years[end] == years[end - 1] + 1) ++end;
    text += (text.empty() ? "" : ", ") + std::to_string(years[k]) +
            (end - k > 1 ? "-" + std::to_string(years[end - 1]) : "");
    k = end;
  }
  return text;
}

// The warning of levels on unrelated datums (STN_DATUM_UNRELATED).
std::string unrelated_text(const std::string& station, const Written& w, const LevelDatum& d,
                           const DatumNames& names, const std::string& path, bool one_datum) {
  std::string datums;
  for (const std::optional<int64_t>& u : w.unrelated_datums)
    datums += (datums.empty() ? "" : " or ") + (u ? datum_text(*u, names) : "a datum not named");
  const std::string its = d.id ? datum_text(*d.id, names) : "a datum not named";
  std::string text = "the water levels of station " + station + " in " +
                     years_list(w.unrelated_years) + " are on " + datums +
                     ", which HYDAT cannot relate to its datum, " + its +
                     " (STN_DATUM_UNRELATED); ";
  return text + (one_datum ? "they are left out of " + path + ", whose levels are all in " +
                                 datum_text(d.to, names)
                           : path + " holds them as HYDAT gives them");
}

// The months of one daily table of the station, from the store, or from a
// station query when the store cannot give them (see MonthStore::complete).
void write_months(HydatDb& db, const DailyTable& table, const MonthStore& store,
                  const ExportRequest& request, std::size_t station, const std::string& id,
                  double offset, const std::function<void(const MonthRow&)>& write) {
  if (store.complete(station, id)) {
    store.months(station, id, write);
  } else {
    MonthRow row;
    db.select_months(table, id, request.first_year, request.last_year, offset);
    while (db.next_month(row)) write(row);
  }
}

// The datum a station's levels are written in, for its title line: empty
// when HYDAT names none.
std::string title_datum(const LevelDatum& d, const DatumNames& names, bool converted) {
  if (converted) return datum_text(d.to, names);
  return d.id ? datum_text(*d.id, names) : "";
}

// A level that zarvo could not write in its fields (F12.3 in the level
// files, -9999999.999 to 99999999.999) ends the run at its row, as a row
// that cannot be a month does: such a level is no level of a lake.
void check_level_fields(const HydatDb& db, const std::string& id, const MonthRow& month,
                        const LevelDatum& datum, const DatumNames& names) {
  for (int d = 0; d < month.NO_DAYS; ++d) {
    if (!month.has_flow[d]) continue;
    char field[16];
    textio::format_f(field, month.FLOW[d], 12, 3);
    if (field[0] != '*') continue;
    char value[kFlowChars];
    const std::string text(value, format_flow(value, month.FLOW[d]));
    char offset[32];
    std::snprintf(offset, sizeof offset, "%+.3f", datum.offset);
    const std::string where = db.path() + ", " + kLevelTable.name + ", station " + id + ", " +
                              std::to_string(month.YEAR) + "/" + (month.MONTH < 10 ? "0" : "") +
                              std::to_string(month.MONTH);
    fail(where,
         std::string(kLevelTable.value) + std::to_string(d + 1) + " is " + text + " m" +
             (datum.converted
                  ? " in " + datum_text(datum.to, names) + " (converted by " + offset + " m)"
                  : "") +
             ", too wide for the level fields zarvo writes (F12.3: -9999999.999 to "
             "99999999.999)",
         "No lake's water level is that far from its datum: correct that row of " +
             port::absolute_path(db.path()) + ", or export without --levels.");
  }
}

// The station's file: the title naming the station (and the datum of its
// levels, and HYDAT's release), the header, its flows, then (with levels)
// its water levels, as WSC's own downloads order them. With `rows`, every
// day row written is kept there too.
Written write_station(HydatDb& db, const MonthStore& store, const LevelReading* levels,
                      const ExportRequest& request, std::size_t station, const Found& f,
                      const std::optional<HydatRelease>& release, io::Out& out, FlowTexts& texts,
                      ExportRows* rows) {
  Written w;
  const std::string& id = f.id;
  write_daily_flow_header(out, id, f.name.value_or(""),
                          title_more(levels != nullptr,
                                     levels ? title_datum(levels->datums[station], levels->names,
                                                          request.levels_datum.has_value())
                                            : "",
                                     release));
  write_months(db, kFlowTable, store, request, station, id, 0.0, [&](const MonthRow& month) {
    check_interrupt();
    w.days += write_daily_flow_month(out, id, month, &texts);
    ++w.months;
    if (rows) rows->add_month(month, stationfiles::kFlowParam);
  });
  if (!levels) return w;
  const LevelDatum& datum = levels->datums[station];
  write_months(db, kLevelTable, *levels->months, request, station, id, datum.offset,
               [&](const MonthRow& month) {
                 check_interrupt();
                 if (const UnrelatedYears* u = datum.unrelated_in(month.YEAR)) {
                   if (w.unrelated_years.empty() || w.unrelated_years.back() != month.YEAR)
                     w.unrelated_years.push_back(month.YEAR);
                   if (std::find(w.unrelated_datums.begin(), w.unrelated_datums.end(), u->datum) ==
                       w.unrelated_datums.end())
                     w.unrelated_datums.push_back(u->datum);
                   // Levels of one datum only: those of another are left out.
                   if (request.levels_datum) return;
                 }
                 check_level_fields(db, id, month, datum, levels->names);
                 w.level_days +=
                     write_daily_flow_month(out, id, month, &texts, stationfiles::kLevelParam);
                 ++w.level_months;
                 if (rows) rows->add_month(month, stationfiles::kLevelParam);
               });
  return w;
}

// A file already where a station's file goes: whether the export may
// replace it (see earlier_file.h), and why not.
struct Earlier {
  Earlier() = default;
  Earlier(const Earlier&) = delete;
  Earlier& operator=(const Earlier&) = delete;
  ~Earlier() {
    if (fd >= 0) port::close(fd);
  }
  // Hands the descriptor over.
  int take() { return std::exchange(fd, -1); }

  bool there = false;   // something is there (a file, or what is not one)
  int fd = -1;          // open to compare with the export (without --replace)
  std::string refused;  // why it is kept whatever the export holds
};

void look_at_earlier(const std::string& path, bool replace, Earlier& e) {
  bool folder = false;
  // A folder is refused by the opening of the new file, as it always was.
  if (port::probe(path, folder) != 0 || folder) return;
  e.there = true;
  if (replace) return;
  e.fd = port::open_read(path);
  if (e.fd >= 0) return;
  const int err = errno;
  e.refused = err == port::kNotAFile ? path + " is not a regular file (a pipe, a device)"
                                     : path + " cannot be read (" + port::error_text(err) +
                                           "), so nothing tells that HYDAT's export holds all "
                                           "its rows";
}

// "the first, line 7: '05AA008,1,2023/01/01,12.5,': HYDAT's export has no
// flow of that day".
std::string first_not_held(const EarlierFile& e) {
  return "the first, line " + std::to_string(e.first_line) + ": '" + e.first_text + "': " + e.why;
}

}  // namespace

ExportSummary export_stations(HydatDb& db, const ExportRequest& request, bool progress) {
  ExportSummary summary;
  Progress shown(progress, request.stations.size(), request.levels);
  if (request.stations.empty()) {
    shown.warn("no station to export");
    shown.summary(summary, request.out_dir);
    return summary;
  }
  const StationIndex stations(request.stations);
  std::vector<std::vector<std::pair<std::string, std::string>>> names(stations.size());
  MonthStore store(stations.size(), db.flow_parts());
  shown.reading(db.path());
  read_hydat(db, stations, request, names, store);
  std::unique_ptr<LevelReading> levels;
  if (request.levels) {
    levels = std::make_unique<LevelReading>();
    read_levels(db, stations, request, *levels);
    if (request.levels_datum) refuse_unconverted(db, stations, *levels, *request.levels_datum);
  }

  // The file names come from HYDAT's spellings: one that is not letters and
  // digits (a crafted database; the identifiers asked for are checked
  // already) stops the run before any file is written.
  std::vector<Found> found;
  found.reserve(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    // A station of water levels alone is found by the spellings of those.
    found.push_back(find_station(
        stations.id(i),
        levels && store.spellings(i).empty() ? levels->months->spellings(i) : store.spellings(i),
        names[i]));
    Found& f = found.back();
    if (levels) {
      auto holds = [&f](const std::vector<std::string>& spellings) {
        return std::find(spellings.begin(), spellings.end(), f.id) != spellings.end();
      };
      f.flows = holds(store.spellings(i));
      f.levels = holds(levels->months->spellings(i));
    }
    if ((f.flows || f.levels) && !is_station_id(f.id))
      fail(db.path() + ", " + (f.flows ? kFlowTable.name : kLevelTable.name),
           not_a_station_id(f.id));
  }

  // Each file written is synced and put in place by a thread of its own
  // while the next one is written; those it holds when the run fails are
  // complete, and put in place as it ends.
  io::CloseBehind closer;
  FlowTexts texts;
  ExportRows rows;
  const std::optional<HydatRelease> release = db.read_release();
  WritingFiles writing;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    check_interrupt();
    closer.check();
    const std::string& asked = stations.id(i);
    const Found& f = found[i];
    const std::string named = f.id + (f.name ? " (" + *f.name + ")" : "");
    if (!f.flows && !f.levels) {
      ++summary.missing;
      const char* what = levels ? "daily flows or water levels" : "daily flows";
      shown.warn(f.name ? "HYDAT holds no " + std::string(what) + " of station " + f.id + " (" +
                              *f.name + "); no file written for it"
                        : "station " + asked + " is not in HYDAT (" + db.path() +
                              "); no file written for it");
      continue;
    }
    const std::string path = station_file_path(request.out_dir, f.id);
    // A file there already is kept when the export would lose rows of it,
    // or hold no day row at all.
    Earlier earlier;
    look_at_earlier(path, request.replace, earlier);
    auto keep = [&](const std::string& why, bool or_replace) {
      ++summary.kept;
      shown.warn(why + "; it is kept as it was, and station " + f.id + " not written" +
                 (or_replace ? ": to put HYDAT's export in its place, give --replace (or move "
                               "the file away)"
                             : ""));
    };
    if (!earlier.refused.empty()) {
      keep(earlier.refused, true);
      continue;
    }
    std::unique_ptr<io::OutFile> file;
    if (int err = io::open_replacement(path, file, "", nullptr, &closer))
      fail(path, std::string("cannot create the file: ") + port::error_text(err));
    rows.clear();
    const Written w = write_station(db, store, levels.get(), request, i, f, release, file->out(),
                                    texts, earlier.fd >= 0 ? &rows : nullptr);
    if (earlier.there && w.days + w.level_days == 0) {
      file->discard();
      keep("HYDAT holds no " + std::string(levels ? "daily flows or water levels" : "daily flows") +
               " of station " + named + years_text(request) + ", and " + path +
               " is there already (the export would have its title and header lines only)",
           false);
      continue;
    }
    if (earlier.fd >= 0) {
      const EarlierFile e = compare_earlier_file(earlier.take(), path, f.id, rows);
      if (e.not_held > 0) {
        file->discard();
        keep(path + " holds " + count(e.not_held, "row", "rows") + " (of its " +
                 std::to_string(e.rows) + ") that HYDAT's export of station " + named +
                 years_text(request) + " does not hold (" + first_not_held(e) +
                 (e.first_param == 2 && !levels ? "; the water levels are exported with --levels"
                                                : "") +
                 ")",
             true);
        continue;
      }
    }
    file->close();
    ++summary.written;
    summary.days += w.days + w.level_days;
    summary.level_days += w.level_days;
    if (!levels && w.months == 0)
      shown.warn("HYDAT holds no daily flows of station " + f.id + years_text(request) + "; " +
                 path + " has the title and header lines only");
    std::string levels_line;
    if (levels) {
      if (w.months == 0 && w.level_months == 0)
        shown.warn("HYDAT holds no daily flows or water levels of station " + named +
                   years_text(request) + "; " + path + " has the title and header lines only");
      else if (w.months == 0)
        shown.warn("HYDAT holds no daily flows of station " + named + years_text(request) + "; " +
                   path + " has its water levels only");
      else if (w.level_months == 0)
        shown.warn("HYDAT holds no water levels of station " + named + years_text(request) + "; " +
                   path + " has its daily flows only");
      if (!w.unrelated_years.empty())
        shown.warn(unrelated_text(named, w, levels->datums[i], levels->names, path,
                                  request.levels_datum.has_value()));
      levels_line = w.level_months == 0 ? "no water levels"
                                        : count(w.level_days, "water level", "water levels") +
                                              " (" + count(w.level_months, "month", "months") +
                                              ") " + datum_phrase(levels->datums[i], levels->names);
    }
    shown.station(i + 1, f.id, f.name.value_or(""), w.months, w.days, path, levels_line);
  }
  closer.settle();
  shown.summary(summary, request.out_dir);
  return summary;
}

}  // namespace zarvo::hydat
