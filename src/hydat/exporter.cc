#include "hydat/exporter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "base/report.h"
#include "base/run_end.h"
#include "hydat/daily_flow_file.h"
#include "hydat/month_store.h"
#include "io/atomic_file.h"
#include "io/file_units.h"
#include "io/out.h"
#include "port/platform.h"

namespace zarvo::hydat {
namespace {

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
  Progress(bool on, std::size_t stations)
      : on_(on), stations_(stations), updating_(stations > kLinesPerStationUpTo) {}
  ~Progress() { end_updating_line(); }

  void warn(const std::string& text) {
    end_updating_line();
    zarvo::warn(text);
  }

  void station(std::size_t done, const std::string& id, const std::string& name, int months,
               int64_t days, const std::string& path) {
    if (!on_) return;
    // The line is written as it stands (the updating one steers the
    // terminal); the texts from HYDAT and the command line in it are shown
    // as reports show them, so that they cannot.
    std::string number = "[" + std::to_string(done) + "/" + std::to_string(stations_) + "] ";
    if (updating_) {
      write_stream(port::kStdErr,
                   "\r" + number + printable(id) + ": " + count(days, "row", "rows") + "\033[K");
      shown_ = true;
      return;
    }
    write_stream(port::kStdErr,
                 number + printable(id) + (name.empty() ? "" : " " + printable(name)) + ": " +
                     count(days, "row", "rows") + " (" + count(months, "month", "months") +
                     ") -> " + printable(path) + "\n");
  }

  // Before the reads of the database, which take a while on the national
  // file.
  void reading(const std::string& db) {
    if (!on_) return;
    report(std::string(program_name()) + ": reading the daily flows of " +
           std::to_string(stations_) + " station" + (stations_ == 1 ? "" : "s") + " from " + db);
  }

  void summary(const ExportSummary& s, const std::string& out_dir) {
    if (!on_) return;
    end_updating_line();
    std::string text = std::to_string(s.written) + " station file" + (s.written == 1 ? "" : "s") +
                       " written in " + out_dir + ", " + count(s.days, "row", "rows");
    if (s.missing > 0)
      text += "; " + std::to_string(s.missing) + " station" + (s.missing == 1 ? "" : "s") +
              " without daily flows in HYDAT";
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

struct Written {
  int months = 0;
  int64_t days = 0;
};

// The station's file: the title, the header and its months, from the store, or from a
// station query when the store cannot give them (see MonthStore::complete).
Written write_station(HydatDb& db, const MonthStore& store, const ExportRequest& request,
                      std::size_t station, const Found& f, io::Out& out, FlowTexts& texts) {
  Written w;
  const std::string& id = f.id;
  write_daily_flow_header(out, id, f.name.value_or(""));
  auto write = [&](const MonthRow& month) {
    check_interrupt();
    w.days += write_daily_flow_month(out, id, month, &texts);
    ++w.months;
  };
  if (store.complete(station, id)) {
    store.months(station, id, write);
  } else {
    MonthRow row;
    db.select_months(id, request.first_year, request.last_year);
    while (db.next_month(row)) write(row);
  }
  return w;
}

}  // namespace

ExportSummary export_stations(HydatDb& db, const ExportRequest& request, bool progress) {
  ExportSummary summary;
  Progress shown(progress, request.stations.size());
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

  // The file names come from HYDAT's spellings: one that is not letters and
  // digits (a crafted database; the identifiers asked for are checked
  // already) stops the run before any file is written.
  std::vector<Found> found;
  found.reserve(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    found.push_back(find_station(stations.id(i), store.spellings(i), names[i]));
    if (found.back().flows && !is_station_id(found.back().id))
      fail(db.path() + ", DLY_FLOWS", not_a_station_id(found.back().id));
  }

  // Each file written is synced and put in place by a thread of its own
  // while the next one is written; those it holds when the run fails are
  // complete, and put in place as it ends.
  io::CloseBehind closer;
  FlowTexts texts;
  WritingFiles writing;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    check_interrupt();
    closer.check();
    const std::string& asked = stations.id(i);
    const Found& f = found[i];
    if (!f.flows) {
      ++summary.missing;
      shown.warn(f.name ? "HYDAT holds no daily flows of station " + f.id + " (" + *f.name +
                              "); no file written for it"
                        : "station " + asked + " is not in HYDAT (" + db.path() +
                              "); no file written for it");
      continue;
    }
    const std::string path = station_file_path(request.out_dir, f.id);
    std::unique_ptr<io::OutFile> file;
    if (int err = io::open_replacement(path, file, "", nullptr, &closer))
      fail(path, std::string("cannot create the file: ") + port::error_text(err));
    const Written w = write_station(db, store, request, i, f, file->out(), texts);
    file->close();
    ++summary.written;
    summary.days += w.days;
    if (w.months == 0)
      shown.warn("HYDAT holds no daily flows of station " + f.id + years_text(request) + "; " +
                 path + " has the title and header lines only");
    shown.station(i + 1, f.id, f.name.value_or(""), w.months, w.days, path);
  }
  closer.settle();
  shown.summary(summary, request.out_dir);
  return summary;
}

}  // namespace zarvo::hydat
