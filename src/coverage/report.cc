#include "coverage/report.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/run_end.h"
#include "coverage/page.h"
#include "coverage/plot_data.h"
#include "coverage/report_text.h"
#include "io/atomic_file.h"
#include "port/platform.h"

namespace zarvo::coverage {
namespace {

// --------------------------------------------------------------------------
// Folders and files.

// Creates `path` and the folders above it that are missing; those it
// created go on `made`, in order.
int make_folders(const std::string& path, std::vector<std::string>& made) {
  bool folder = false;
  int err = port::probe(path, folder);
  if (err == 0) return folder ? 0 : ENOTDIR;
  if (err != ENOENT) return err;
  std::string parent, name;
  port::split_path(path, parent, name);
  if (parent != path && parent != "." && !name.empty()) {
    if (int e = make_folders(parent, made)) return e;
  }
  err = port::make_folder(path);
  if (err == 0) made.push_back(path);
  return err == EEXIST ? 0 : err;
}

// --------------------------------------------------------------------------
// coverage.csv

void write_csv(const std::string& path, const CoverageTable& t, const TakenLevels* taken,
               io::ReplacementSet& set) {
  std::unique_ptr<io::OutFile> file = create_report_file(path);
  io::Out& o = file->out();
  o.put(
      "lake,station,year,days,with_value,missing,longest_gap_days,longest_gap_start,"
      "A,B,D,E,R,too_large");
  o.put(taken ? ",initial_level_date,initial_level\r\n" : "\r\n");
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    check_interrupt();
    const LakeRow& row = t.lakes[u];
    for (int64_t iy = 1; iy <= t.years(); ++iy) {
      const int64_t year = t.START_YEAR + iy - 1;
      const int32_t days = run_calendar::days_in_year(year);
      const YearFigures& y = t.at(u, iy);
      put_int(o, row.lake);
      o.put(',');
      put_csv(o, row.station);
      o.put(',');
      put_int(o, year);
      o.put(',');
      put_int(o, days);
      o.put(',');
      put_int(o, y.with_value);
      o.put(',');
      put_int(o, days - y.with_value - y.too_large);
      o.put(',');
      put_int(o, y.gap_days);
      o.put(',');
      if (y.gap_days > 0) o.put(date_text(year, y.gap_start));
      for (uint16_t s : y.symbols) {
        o.put(',');
        put_int(o, s);
      }
      o.put(',');
      put_int(o, y.too_large);
      if (taken) {
        // The level the year's level file took, or two empty fields
        // (coefficient 6 of the rules table).
        const std::optional<series::InitialLevel>& l = taken->at(u, iy);
        o.put(',');
        if (l) put_date(o, l->year, l->month, l->day);
        o.put(',');
        if (l) put_float(o, l->level);
      }
      o.put("\r\n");
    }
  }
  file->close_into(set);
}

// The files of an earlier report that this one does not replace: plot data
// of lakes or parts it no longer has (part-NNN.js, and lake-NNNN.js of
// reports that kept one file per lake).
void remove_stale_plot_data(const std::string& lakes, const std::vector<int32_t>& parts) {
  const int32_t last = parts.empty() ? 0 : parts.back();
  for (const std::string& name : port::list_folder(lakes)) {
    int number = 0;
    char end = 0;
    const bool part = std::sscanf(name.c_str(), "part-%d.j%c", &number, &end) == 2 &&
                      name == part_file_name(number);
    const bool lake = std::sscanf(name.c_str(), "lake-%d.j%c", &number, &end) == 2 &&
                      name.size() == 12 && name.ends_with(".js");
    if ((part && number > last) || lake) port::remove(port::join_path(lakes, name));
  }
}

}  // namespace

std::string check_report_dir(const std::string& dir) {
  std::string path = port::native_path(dir);
  for (;;) {
    bool folder = false;
    int err = port::probe(path, folder);
    if (err == 0) return folder ? "" : "'" + path + "' is not a folder";
    // A name below a file is no folder either: the file is named.
    if (err != ENOENT && err != ENOTDIR) return "'" + path + "': " + port::error_text(err);
    std::string parent, name;
    port::split_path(path, parent, name);
    if (parent == path || parent == "." || name.empty()) return "";
    path = parent;
  }
}

std::string period_sentence(const CoverageTable& t, int32_t percent) {
  const std::string share = "at least " + std::to_string(percent) + "% of its days with a value";
  if (t.lakes.empty()) return "No lake is in the report.";
  const Period p = common_period(t, percent);
  if (p.years() == 0) return "No year in which every lake has " + share + ".";
  return "Every lake has " + share + " in " +
         year_span(static_cast<int32_t>(t.START_YEAR + p.first - 1),
                   static_cast<int32_t>(t.START_YEAR + p.last - 1)) +
         " (" + std::to_string(p.years()) + (p.years() == 1 ? " year" : " years") +
         "), the longest such period.";
}

struct ReportWriter::Files {
  std::string folder, lakes;
  const CoverageTable& table;
  const series::LevelDays* levels;
  std::vector<int32_t> parts;
  bool plots = false;
  std::optional<TakenLevels> taken;
  // The files replace the earlier report as one set: every one is complete
  // before any goes in place, so that a failure (a full disk) or an
  // interruption leaves the earlier report whole.
  std::optional<io::ReplacementSet> set;
  // The folders it made, which a report that does not go in place takes
  // away again (with its files).
  std::vector<std::string> made;
  bool in_place = false;

  Files(const std::string& dir, const CoverageTable& t, const series::LevelDays* l)
      : folder(port::native_path(dir)),
        lakes(port::join_path(folder, "lakes")),
        table(t),
        levels(l),
        parts(part_of_lakes(t)) {
    set.emplace(2 + (parts.empty() ? 0 : static_cast<std::size_t>(parts.back())));
    for (const std::string& f : {folder, lakes}) {
      if (int err = make_folders(f, made)) {
        remove_made();
        fail(f, std::string("cannot create the folder: ") + port::error_text(err));
      }
    }
    if (levels) taken.emplace(table, *levels);
  }
  ~Files() {
    if (in_place) return;
    set.reset();  // its files first
    remove_made();
  }
  void remove_made() {
    for (auto f = made.rbegin(); f != made.rend(); ++f) port::remove_empty_folder(*f);
  }
};

ReportWriter::ReportWriter(const std::string& dir, const CoverageTable& table,
                           const series::LevelDays* levels)
    : files_(std::make_unique<Files>(dir, table, levels)) {}

ReportWriter::~ReportWriter() = default;

void ReportWriter::write_plots(const series::DailySeries& output_series,
                               const flows::SymbolDays* symbols) {
  Files& f = *files_;
  f.plots = output_series.years() == f.table.years();
  if (f.plots) {
    write_plot_data(f.lakes, f.table,
                    {output_series, symbols, f.levels, f.taken ? &*f.taken : nullptr}, *f.set);
  }
}

void ReportWriter::finish(const flows::Facts& facts, const RunFacts& run,
                          const std::vector<Warning>& warnings) {
  Files& f = *files_;
  const TakenLevels* taken = f.taken ? &*f.taken : nullptr;
  write_csv(port::join_path(f.folder, "coverage.csv"), f.table, taken, *f.set);
  RunFacts shown = run;
  if (taken) shown.initial_recorded = taken->recorded();
  write_page(port::join_path(f.folder, "index.html"), f.table, facts, shown, warnings, f.parts,
             *f.set);
  check_interrupt();
  f.set->put_in_place();
  f.in_place = true;
  remove_stale_plot_data(f.lakes, f.plots ? f.parts : std::vector<int32_t>{});
}

void write_report(const std::string& dir, const CoverageTable& table, const flows::Facts& facts,
                  const RunFacts& run, const std::vector<Warning>& warnings,
                  const series::DailySeries& output_series, const series::LevelDays* levels) {
  ReportWriter writer(dir, table, levels);
  writer.write_plots(output_series, facts.symbols());
  writer.finish(facts, run, warnings);
}

}  // namespace zarvo::coverage
