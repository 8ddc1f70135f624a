#include "coverage/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/run_end.h"
#include "coverage/page.h"
#include "coverage/plot_data.h"
#include "coverage/report_text.h"
#include "io/atomic_file.h"
#include "io/folder_lock.h"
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
// The stamp: the files a report wrote in its folder, which the next report
// may replace or remove; nothing else in the folder is touched.

constexpr std::string_view kStampTitle = "Files of a Zarvo coverage report";
constexpr const char* kLakes = "lakes";

// A folder's stamp: `present` when the folder has a file of the stamp's name
// that reads as one, its files' names ("lakes/part-001.js").
struct Stamp {
  bool present = false;
  std::set<std::string> files;
};

bool is_file(const std::string& path) {
  bool folder = false;
  return port::probe(path, folder) == 0 && !folder;
}

bool is_folder(const std::string& path) {
  bool folder = false;
  return port::probe(path, folder) == 0 && folder;
}

// The stamp in `folder`; not present when the file is missing, or is not a
// stamp (its first line differs, it is too large to be one or cannot be
// read), and then it is a file of the user's like any other.
Stamp read_stamp(const std::string& folder) {
  Stamp stamp;
  const int fd = port::open_read(port::join_path(folder, kStampFile));
  if (fd < 0) return stamp;
  constexpr std::size_t kMost = std::size_t{16} << 20;
  std::string text;
  char buf[1 << 16];
  bool read = true;
  for (;;) {
    const std::ptrdiff_t n = port::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      read = n == 0;
      break;
    }
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > kMost) {
      read = false;
      break;
    }
  }
  port::close(fd);
  if (!read) return stamp;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  if (lines.empty() || lines[0] != kStampTitle) return stamp;
  stamp.present = true;
  // Only names a report writes count: its two files and names in lakes/.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& name = lines[i];
    const std::string_view in_lakes =
        name.starts_with("lakes/") ? std::string_view(name).substr(6) : std::string_view();
    const bool plain = !in_lakes.empty() && in_lakes != "." && in_lakes != ".." &&
                       in_lakes.find_first_of("/\\:") == std::string_view::npos;
    if (name == "coverage.csv" || name == "index.html" || plain) stamp.files.insert(name);
  }
  return stamp;
}

// The names in a folder, in order, without "." and "..", the lock and the
// hidden files of runs (io/atomic_file.h).
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (std::string& name : port::list_folder(folder))
    if (name != "." && name != ".." && name != io::kLockFile && !io::is_hidden_file(name))
      names.push_back(std::move(name));
  std::sort(names.begin(), names.end());
  return names;
}

// The path of the first thing in `folder` that its stamp does not list as
// a file of the report (a file, or a folder other than lakes/), or an empty
// text.
std::string first_foreign(const std::string& folder, const Stamp& stamp) {
  auto listed = [&](const std::string& name, const std::string& path) {
    return stamp.files.count(name) != 0 && is_file(path);
  };
  for (const std::string& name : entries(folder)) {
    const std::string path = port::join_path(folder, name);
    if (name == kStampFile && stamp.present && is_file(path)) continue;
    if (name == kLakes && is_folder(path)) {
      for (const std::string& part : entries(path)) {
        const std::string part_path = port::join_path(path, part);
        if (!listed(std::string(kLakes) + "/" + part, part_path)) return part_path;
      }
      continue;
    }
    if (!listed(name, path)) return path;
  }
  return "";
}

// Ends the run (status 2) when `folder` holds anything that no Zarvo report
// wrote there: its report would replace or remove it.
void refuse_foreign(const std::string& folder, const Stamp& stamp, std::string_view not_done) {
  const std::string foreign = first_foreign(folder, stamp);
  if (foreign.empty()) return;
  const std::string shown = port::absolute_path(foreign);
  const std::string why =
      stamp.present
          ? shown + " is not a file of the report there (its " + kStampFile + " does not list it)"
          : shown + " is in a folder without a " + kStampFile +
                ", the list of the files a report wrote there (a report of an earlier Zarvo "
                "has none either)";
  fail(port::absolute_path(folder),
       std::string("holds files that no Zarvo report wrote there; ") + std::string(not_done),
       why +
           ", and a report replaces and removes the files in its folder: give --report an "
           "empty or new folder" +
           (stamp.present ? ", or move that file away" : ", or empty this one"));
}

// Writes the stamp listing `files`: into `set`, to go in place before the
// rest, or in place at once.
void write_stamp(const std::string& folder, const std::set<std::string>& files,
                 io::ReplacementSet* set = nullptr) {
  std::unique_ptr<io::OutFile> file = create_report_file(port::join_path(folder, kStampFile));
  io::Out& o = file->out();
  o.put(kStampTitle);
  o.put("\r\n");
  for (const std::string& name : files) {
    o.put(name);
    o.put("\r\n");
  }
  if (set)
    file->close_into(*set, true);
  else
    file->close();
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

// The files of the earlier report (listed in its stamp) that this one does
// not replace: plot data of parts it no longer has (it has fewer lakes or
// years, or no plots).
void remove_stale_plot_data(const std::string& lakes, const std::set<std::string>& written,
                            const Stamp& earlier) {
  for (const std::string& name : earlier.files)
    if (name.starts_with(std::string(kLakes) + "/") && !written.count(name))
      port::remove(port::join_path(lakes, name.substr(std::string_view(kLakes).size() + 1)));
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

void check_report_files(const std::string& dir) {
  const std::string folder = port::native_path(dir);
  if (!is_folder(folder)) return;
  refuse_foreign(folder, read_stamp(folder), "this run did not start");
}

std::string lake_numbers(const std::vector<int32_t>& lakes) {
  // Past the first eight, how many more.
  constexpr std::size_t kNamed = 8;
  std::string text = lakes.size() == 1 ? "lake " : "lakes ";
  const std::size_t named = std::min(lakes.size(), kNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) text += i + 1 == named && named == lakes.size() ? " and " : ", ";
    text += std::to_string(lakes[i]);
  }
  if (named < lakes.size()) text += " and " + std::to_string(lakes.size() - named) + " more";
  return text;
}

std::string period_sentence(const CoverageTable& t, int32_t percent) {
  const std::string share = "at least " + std::to_string(percent) + "% of its days with a value";
  if (t.lakes.empty()) return "No lake is in the report.";
  std::vector<bool> counted(t.lakes.size());
  std::vector<int32_t> left_out;
  // A run of no year (a reversed range) has no day to have a flow on.
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    counted[u] = t.years() == 0 || !without_flow(t.lakes[u]);
    if (!counted[u]) left_out.push_back(t.lakes[u].lake);
  }
  if (left_out.size() == t.lakes.size()) return "No lake has a flow on any day of the run.";
  const std::string every = left_out.empty() ? "every lake" : "every lake with flows";
  const std::string left = left_out.empty()
                               ? std::string()
                               : "; left out: " + std::to_string(left_out.size()) +
                                     (left_out.size() == 1 ? " lake" : " lakes") +
                                     " without any flow (" + lake_numbers(left_out) + ")";
  const Period p = common_period(t, percent, counted);
  if (p.years() == 0) return "No year in which " + every + " has " + share + left + ".";
  return "E" + every.substr(1) + " has " + share + " in " +
         year_span(static_cast<int32_t>(t.START_YEAR + p.first - 1),
                   static_cast<int32_t>(t.START_YEAR + p.last - 1)) +
         " (" + std::to_string(p.years()) + (p.years() == 1 ? " year" : " years") +
         "), the longest such period" + left + ".";
}

struct ReportWriter::Files {
  std::string folder, lakes;
  const CoverageTable& table;
  const series::LevelDays* levels;
  std::vector<int32_t> parts;
  bool plots = false;
  std::optional<TakenLevels> taken;
  // The report's folder is locked from before its files are written until
  // they are in place and the earlier files it no longer has are removed: two
  // runs never mix their reports, nor remove each other's files.
  std::optional<io::FolderLock> lock;
  // What the earlier report wrote (read under the lock).
  Stamp earlier;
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
        lakes(port::join_path(folder, kLakes)),
        table(t),
        levels(l),
        parts(part_of_lakes(t)) {
    set.emplace(3 + (parts.empty() ? 0 : static_cast<std::size_t>(parts.back())));
    try {
      make(folder);
      // Checked again before the folder is locked (a folder of the user's,
      // the working folder above all, is never locked by the report), and
      // once more under the lock when the files go in place.
      refuse_foreign(folder, read_stamp(folder), "the report was not written");
      lock.emplace(folder, io::LockedFor::kReport);
      make(lakes);
      io::remove_leftovers(lakes, true);
    } catch (...) {
      lock.reset();
      remove_made();
      throw;
    }
    if (levels) taken.emplace(table, *levels);
  }
  ~Files() {
    if (in_place) return;
    set.reset();  // its files first
    lock.reset();
    remove_made();
  }
  void make(const std::string& f) {
    if (int err = make_folders(f, made))
      fail(f, std::string("cannot create the folder: ") + port::error_text(err));
  }
  void remove_made() {
    for (auto f = made.rbegin(); f != made.rend(); ++f) port::remove_empty_folder(*f);
  }
  // The names of the files the new report writes, as its stamp lists them.
  std::set<std::string> written() const {
    std::set<std::string> files{"coverage.csv", "index.html"};
    if (plots)
      for (int32_t p : parts) files.insert(std::string(kLakes) + "/" + part_file_name(p));
    return files;
  }
};

ReportWriter::ReportWriter(const std::string& dir, const CoverageTable& table,
                           const series::LevelDays* levels)
    : files_(std::make_unique<Files>(dir, table, levels)) {}

ReportWriter::~ReportWriter() = default;

void ReportWriter::write_plots(const series::DailySeries& OUTARRAY,
                               const flows::SymbolDays* symbols) {
  Files& f = *files_;
  f.plots = OUTARRAY.years() == f.table.years();
  if (f.plots) {
    write_plot_data(f.lakes, f.table, {OUTARRAY, symbols, f.levels, f.taken ? &*f.taken : nullptr},
                    *f.set);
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
  // Checked again under the lock (the folder is the user's too): what is
  // there now is what the report replaces.
  f.earlier = read_stamp(f.folder);
  refuse_foreign(f.folder, f.earlier, "the report was not written");
  // The stamp goes in place first, listing the earlier report's files and
  // the new ones while the new ones go in place; then those that are there.
  const std::set<std::string> files = f.written();
  std::set<std::string> both = files;
  both.insert(f.earlier.files.begin(), f.earlier.files.end());
  write_stamp(f.folder, both, &*f.set);
  check_interrupt();
  f.set->put_in_place();
  f.in_place = true;
  remove_stale_plot_data(f.lakes, files, f.earlier);
  std::set<std::string> left = files;
  for (const std::string& name : f.earlier.files)
    if (!files.count(name) && is_file(port::join_path(f.folder, port::native_path(name))))
      left.insert(name);
  write_stamp(f.folder, left);
}

void write_report(const std::string& dir, const CoverageTable& table, const flows::Facts& facts,
                  const RunFacts& run, const std::vector<Warning>& warnings,
                  const series::DailySeries& OUTARRAY, const series::LevelDays* levels) {
  ReportWriter writer(dir, table, levels);
  writer.write_plots(OUTARRAY, facts.symbols());
  writer.finish(facts, run, warnings);
}

}  // namespace zarvo::coverage
