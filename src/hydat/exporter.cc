#include "hydat/exporter.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "hydat/daily_flow_file.h"
#include "io/file_units.h"
#include "base/interrupt.h"
#include "io/out.h"
#include "base/report.h"
#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo::hydat {
namespace {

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
    std::string count = "[" + std::to_string(done) + "/" + std::to_string(stations_) + "] ";
    if (updating_) {
      write_stream(port::kStdErr, "\r" + count + id + ": " + std::to_string(days) + " rows\033[K");
      shown_ = true;
      return;
    }
    write_stream(port::kStdErr, count + id + (name.empty() ? "" : " " + name) + ": " + std::to_string(days) +
              " rows (" + std::to_string(months) + " months) -> " + path + "\n");
  }

  void summary(const ExportSummary& s, const std::string& out_dir) {
    if (!on_) return;
    end_updating_line();
    std::string text = std::to_string(s.written) + " station file" +
                       (s.written == 1 ? "" : "s") + " written in " + out_dir + ", " +
                       std::to_string(s.days) + " rows";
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

ExportSummary export_stations(HydatDb& db, const ExportRequest& request, bool progress) {
  ExportSummary summary;
  Progress shown(progress, request.stations.size());
  if (request.stations.empty()) shown.warn("no station to export");
  MonthRow row;
  std::size_t done = 0;
  for (const std::string& id : request.stations) {
    check_interrupt();
    ++done;
    std::optional<std::string> name = db.station_name(id);
    if (!db.has_flows(id)) {
      ++summary.missing;
      shown.warn(name ? "HYDAT holds no daily flows of station " + id + " (" + *name +
                            "); no file written for it"
                      : "station " + id + " is not in HYDAT (" + db.path() +
                            "); no file written for it");
      continue;
    }
    const std::string path = station_file_path(request.out_dir, id);
    std::unique_ptr<io::OutFile> file;
    if (int err = io::open_replacement(path, file))
      fail(path, std::string("cannot create the file: ") + std::strerror(err));
    io::Out& out = file->out();
    write_daily_flow_header(out);
    int months = 0;
    int64_t days = 0;
    db.select_months(id, request.first_year, request.last_year);
    while (db.next_month(row)) {
      check_interrupt();
      days += write_daily_flow_month(out, id, row);
      ++months;
    }
    file->close();
    ++summary.written;
    summary.days += days;
    if (months == 0)
      shown.warn("HYDAT holds no daily flows of station " + id + years_text(request) + "; " +
                 path + " has the header line only");
    shown.station(done, id, name.value_or(""), months, days, path);
  }
  shown.summary(summary, request.out_dir);
  return summary;
}

}  // namespace zarvo::hydat
