#include "driver/run.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/command_line.h"
#include "base/interrupt.h"
#include "base/report.h"
#include "base/run_end.h"
#include "base/threads.h"
#include "coverage/coverage_table.h"
#include "coverage/field_warnings.h"
#include "coverage/level_warnings.h"
#include "coverage/report.h"
#include "coverage/warnings.h"
#include "driver/banner.h"
#include "driver/check.h"
#include "driver/dialogue.h"
#include "driver/initial_levels.h"
#include "driver/options.h"
#include "driver/transcript.h"
#include "driver/year_step.h"
#include "ensim/header.h"
#include "ensim/output_order.h"
#include "ensim/pt2_writer.h"
#include "ensim/release_ahead.h"
#include "ensim/tb0_writer.h"
#include "ensim/yearly_file.h"
#include "flows/facts.h"
#include "flows/station_flows.h"
#include "io/folder_lock.h"
#include "lakes/coordinates.h"
#include "lakes/lake_table.h"
#include "lakes/rules_table.h"
#include "lakes/sub_basin.h"
#include "port/faults.h"
#include "port/platform.h"
#include "series/daily_series.h"
#include "series/level_days.h"
#include "textio/free_form_in.h"
#include "textio/free_form_out.h"

namespace zarvo::driver {
namespace {

constexpr const char* kLogName = "Zarvo_info.txt";

// A check writes no log: it says what the run would meet creating one.
void open_run_log(io::FileUnits& units, bool check) {
  int ios = check ? run_log_problem(kLogName) : units.open_new(io::kUnitLog, kLogName, false);
  if (ios == 0 && check) units.open_discarding(io::kUnitLog, kLogName);
  if (ios == 0) return;
  // Without a log the run can still do its job; say so once, and say that a
  // log there (which the run could neither replace nor empty) is not its own.
  bool folder = false;
  const bool earlier = port::probe(kLogName, folder) == 0 && !folder;
  warn("cannot create the run log " + port::absolute_path(kLogName) + ": " + port::error_text(ios) +
       "; the run goes on without it" +
       (earlier ? std::string(" (the ") + kLogName + " there is an earlier run's)" : ""));
  units.open_discarding(io::kUnitLog, kLogName);
}

// Said before the first question: a folder with none of the rules tables is
// not a project's resrl/WSC_data, and the run would stop after the questions.
void warn_without_table(const Answers& given) {
  if (given.table) return;  // the run stops, with its note, right after the table answer
  if (any_table_here()) return;
  warn("no lake-rules table (lake_rules.csv, lake_rules_mrbhm.csv or lake_rules_natural.csv) in " +
       port::absolute_path(".") +
       ": the run will stop after the questions; run zarvo in the project's resrl/WSC_data "
       "folder, or give -C DIR" +
       tables_below(0));
}

// The first 64 KiB of a local file hold carriage returns but no line feed.
bool cr_line_ends_only(const std::string& path) {
  int fd = port::open_read(path);
  if (fd < 0) return false;
  char buf[1 << 16];
  std::ptrdiff_t n = port::read(fd, buf, sizeof buf);
  port::close(fd);
  if (n <= 0) return false;
  std::string_view text(buf, static_cast<std::size_t>(n));
  return text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos;
}

// A run without a lake to write would replace every yearly file of its
// years by a header without a lake: it stops before any station file is read
// and before any yearly file is touched.
void stop_without_lakes(const lakes::LakeTable& table, io::FileUnits& units, int32_t CHOICE,
                        bool empty_rows) {
  if (table.lakes > 0 && table.lake_count > 0) return;
  const char* kept = "; no yearly file was touched";
  if (table.lakes == 0) {
    std::optional<std::string> local = units.locate(units.FLN(CHOICE).trimmed());
    const std::string path =
        port::absolute_path(local ? *local : std::string(units.FLN(CHOICE).trimmed()));
    if (local && cr_line_ends_only(*local))
      stop("", path +
                   " holds no lake as read: its lines end in a carriage return alone (CR, as "
                   "old Mac programs save them), so the whole table reads as one line, its "
                   "header" +
                   kept + "\nsave the table with CR LF or LF line ends and run again");
    stop("", path + " holds no lake: there is no row " +
                 (empty_rows ? "with a value (rows of empty fields are no lakes) " : "") +
                 "after its header line" + kept +
                 "\nadd one row per lake (x, y, station number, station identifier, "
                 "coefficients 1 to 8) and run again");
  }
  stop("", port::absolute_path(lakes::kSubBasinFile) + " lists no lake" + kept +
               "\nlist the lake numbers to write, one to a line, or remove the file to write "
               "every lake of the table");
}

// Shown at the end of the run; what was said early is not said again.
void show_warnings(const std::vector<coverage::Warning>& warnings, const coverage::RunFacts& r) {
  std::vector<coverage::Warning> later;
  for (const coverage::Warning& w : warnings)
    if (w.kind != coverage::WarningKind::kYears) later.push_back(w);
  for (const std::string& line : coverage::lines_to_show(later, r)) warn(line);
}

// What the run has read before its first yearly file, and what the reading
// found. Nothing of it changes after read_inputs: the year loop reads the
// lake table and OUTARRAY in output order through an ensim::OutputOrder.
struct Inputs {
  RunSettings settings;
  ensim::HeaderTexts texts;
  coverage::RunFacts facts_of_run;
  lakes::LakeTable table;
  series::DailySeries OUTARRAY;
  std::optional<flows::Facts> facts;
  std::optional<series::LevelDays> levels;  // with the initial levels recorded
  bool valid_flow = false;
  coverage::CoverageTable measured;
  std::vector<coverage::Warning> level_warnings;  // and the warnings of wide fields
  std::vector<coverage::Warning> warnings;

  const series::LevelDays* kept_levels() const { return levels ? &*levels : nullptr; }
  std::vector<coverage::Warning> all_warnings(const coverage::RunFacts& r) const {
    std::vector<coverage::Warning> w = coverage::coverage_warnings(measured, *facts, r);
    w.insert(w.end(), level_warnings.begin(), level_warnings.end());
    return w;
  }
};

// The run log, the banner, the dialogue, the rules table, the sub-basin
// list, the coordinate system and the station files; then the coverage of
// what was read, measured in lake order.
void read_inputs(Inputs& in, Transcript& say, const Answers& given, const CoverageOptions& cov,
                 InitialLevels initial_levels, bool check) {
  io::Console& console = say.console();
  io::FileUnits& units = say.units();
  io::Out& con = console.out();
  if (check)
    io::look_at_folder_lock(".");
  else
    units.lock_folder(".");
  open_run_log(units, check);
  if (!given.scripted()) warn_without_table(given);
  write_banner(con, false);
  in.settings = hold_dialogue(console, units, given);
  const RunSettings& s = in.settings;
  coverage::RunFacts& facts_of_run = in.facts_of_run;
  facts_of_run.START_YEAR = s.START_YEAR;
  facts_of_run.END_YEAR = s.END_YEAR;
  facts_of_run.natural = s.natural;
  facts_of_run.table_name = std::string(units.FLN(s.CHOICE).trimmed());
  if (cov.report) facts_of_run.report_dir = port::absolute_path(*cov.report);
  facts_of_run.folder_names = [&units] { return units.folder_names("."); };

  const lakes::RowCount rows = say.count_lakes();
  lakes::LakeTable& table = in.table;
  table = lakes::create_lake_table(rows.lakes);
  say.read_sub_basin_list(table);
  say.read_lake_table(table, s.CHOICE, rows);
  stop_without_lakes(table, units, s.CHOICE, rows.empty_rows > 0);
  settle_coordinate_system(table, console, given.coord_system, in.texts.COORDSYS_TEMP);
  console.checkpoint();
  series::DailySeries OUTARRAY;
  series::create_daily_series(OUTARRAY, s.year_count, table.lakes);
  lakes::fill_column_texts(table);

  flows::StationReading reading;
  reading.years = {s.START_YEAR, s.END_YEAR};
  reading.natural = s.natural;
  // The day symbols take half a byte per day place: only for a report.
  reading.day_symbols = cov.report.has_value();
  // The water levels near 1 January: only for the initial levels recorded;
  // a report plots them, so with one every day of the run's years is kept.
  reading.keep_levels = initial_levels == InitialLevels::kRecorded;
  reading.levels_of_whole_years = cov.report.has_value();
  // A person at the pause after the export files may change the
  // supplementary files meanwhile: they are read after it then.
  reading.supplementary_ahead = !console.pauses_wait() || !port::is_terminal(port::kStdIn);
  flows::StationRecords read = flows::read_station_flows(table, reading, say, std::move(OUTARRAY));
  in.OUTARRAY = std::move(read.OUTARRAY);
  in.facts.emplace(std::move(read.facts));
  in.levels = std::move(read.levels);
  in.valid_flow = read.valid_flow;
  facts_of_run.valid_flow = in.valid_flow;

  in.measured =
      coverage::measure(table, in.OUTARRAY, in.facts->symbols(), s.START_YEAR, s.END_YEAR);
  if (in.levels)
    in.level_warnings = coverage::level_warnings(in.measured, table, *in.levels, *in.facts);
  const std::vector<coverage::Warning> wide = coverage::field_warnings(
      in.measured, table, ensim::lat_long_coordinates(in.texts), in.kept_levels());
  in.level_warnings.insert(in.level_warnings.end(), wide.begin(), wide.end());
  in.warnings = in.all_warnings(facts_of_run);
}

// The warnings of a run that ends without its report say nothing of it.
void show_warnings_without_report(const Inputs& in, io::Out& con) {
  coverage::RunFacts unreported = in.facts_of_run;
  unreported.report_dir.clear();
  run_guarded([&] {
    con.flush();
    return 0;
  });
  show_warnings(in.all_warnings(unreported), unreported);
}

// The most threads that format release files ahead: the writing of the
// files, on one thread, keeps pace with three.
constexpr int kMostReleaseWorkers = 3;

// Each year's release file and level file, in output order; for a check,
// what would keep each from being written.
void write_years(const Inputs& in, Transcript& say, std::vector<std::string>& files_written,
                 bool check) {
  using YearlyFile = Transcript::YearlyFile;
  const RunSettings& s = in.settings;
  io::Console& console = say.console();
  io::Out& con = console.out();
  io::Out& log = say.units().writer(io::kUnitLog);
  const ensim::OutputOrder order(in.table);
  // The day rows, unless the run uses natural flows or found no valid flow.
  const series::DailySeries* rows = !s.natural && in.valid_flow ? &in.OUTARRAY : nullptr;
  try {
    WritingFiles writing;
    // The release files of the years to come are formatted meanwhile.
    std::optional<ensim::ReleaseFilesAhead> ahead;
    if (!check && rows && int64_t{s.END_YEAR} - s.START_YEAR >= 1) {
      std::vector<ensim::Year> years;
      for (int64_t year = s.START_YEAR; year <= s.END_YEAR; ++year)
        years.push_back(year_of_run(static_cast<int32_t>(year), s.START_YEAR));
      ahead.emplace(std::move(years), in.texts, order, *rows,
                    std::clamp(port::usable_processors() - 1, 1, kMostReleaseWorkers));
    }
    for (int64_t year = s.START_YEAR; year <= s.END_YEAR; ++year) {
      check_interrupt();
      const ensim::Year y = year_of_run(static_cast<int32_t>(year), s.START_YEAR);
      say.year_begins(y.year);
      console.checkpoint();
      // A level file that cannot be written stops the run before the
      // year's release file is, not with half a year written.
      say.check_level_file(y.year, s.CHOICE);
      if (check) {
        say.check_yearly_file(YearlyFile::kRelease, y.year, s.CHOICE);
        say.check_yearly_file(YearlyFile::kLevel, y.year, s.CHOICE);
        continue;
      }
      io::Out& release = say.open_yearly_file(YearlyFile::kRelease, y.year, s.CHOICE);
      if (ahead)
        ahead->write(static_cast<std::size_t>(year - s.START_YEAR), release);
      else
        ensim::write_tb0(release, {y, in.texts, order, rows});
      files_written.push_back(say.close_yearly_file(YearlyFile::kRelease));
      console.checkpoint();
      const YearLevels initial = year_levels(order, in.kept_levels(), y.year);
      ensim::write_pt2(say.open_yearly_file(YearlyFile::kLevel, y.year, s.CHOICE),
                       {y, in.texts, order, initial.elevation});
      files_written.push_back(say.close_yearly_file(YearlyFile::kLevel));
      if (in.levels) log_year_levels(log, order, initial);
      con.flush();
    }
  } catch (const RunEnd& end) {
    // A stop or a failure in the year loop: the warnings come before its
    // report (an interruption ends without them).
    if (end.status == kExitStop || end.status == kExitError) show_warnings_without_report(in, con);
    throw;
  }
}

// The report's plots, written on a helper thread beside the year loop,
// which only reads what they read (its failure is the run's once the loop
// is over, as if the report had been written after it). Without a thread
// for them, they are written after the loop with the rest of the report.
class ReportPlots {
 public:
  ReportPlots(const std::string& dir, const Inputs& in) {
    thread_.emplace(
        "report-plots",
        [this, &dir, &in] {
          writer_.emplace(dir, in.measured, in.kept_levels());
          writer_->write_plots(in.OUTARRAY, in.facts->symbols());
        },
        false);
    if (!thread_->started()) thread_.reset();
  }

  // The report written: the plots joined and the rest finished, or the
  // whole report when they were not written beside the loop.
  void finish(const std::string& dir, const Inputs& in) {
    if (thread_) {
      thread_->join();
      writer_->finish(*in.facts, in.facts_of_run, in.warnings);
    } else {
      coverage::write_report(dir, in.measured, *in.facts, in.facts_of_run, in.warnings, in.OUTARRAY,
                             in.kept_levels());
    }
  }

 private:
  std::optional<coverage::ReportWriter> writer_;  // destroyed after the thread is waited for
  std::optional<HelperThread> thread_;
};

// The closing banner, the report, the period sentence and the warnings. A
// check writes no report (it looks at what would keep the report from being
// written) and shows the period sentence with or without one.
void write_report(const Inputs& in, Transcript& say, const CoverageOptions& cov, ReportPlots* plots,
                  bool check) {
  io::Console& console = say.console();
  io::Out& con = console.out();
  write_banner(con, true);
  if (cov.report) {
    // The report comes before the warnings, which say where it is only
    // once it is there; the run log is written out first, as before a
    // yearly file goes in place.
    Ending e = run_guarded([&] {
      say.units().writer(io::kUnitLog).flush();
      if (check)
        check_report_folder(*cov.report);
      else
        plots->finish(*cov.report, in);
      return 0;
    });
    if (e.status != 0) {
      if (e.status == kExitStop || e.status == kExitError) show_warnings_without_report(in, con);
      throw RunEnd{e.status, e.report, e.note};
    }
  }
  if (cov.report || check) {
    // The years to pick, as the page states them, on the last line: a quiet
    // check shows it alone.
    if (check) console.checkpoint();
    textio::free_form(con, coverage::period_sentence(in.measured, coverage::kCompletePercent));
    if (check) console.show_held();
  }
  con.flush();
  show_warnings(in.warnings, in.facts_of_run);
  // A reversed year range has written no yearly file: the run went its
  // whole way, as a run of no year does, and ends as a failure.
  const RunSettings& s = in.settings;
  if (s.START_YEAR > s.END_YEAR) {
    console.checkpoint();  // a quiet run shows nothing more
    stop("", reversed_years_note(s.START_YEAR, s.END_YEAR));
  }
}

}  // namespace

void run(io::Console& console, io::FileUnits& units, const RunRequest& request,
         std::vector<std::string>& files_written) {
  const CoverageOptions& cov = request.coverage;
  // The run's one 512-character scratch text, in which the yearly files'
  // names are composed (the station files' names are composed by their
  // reader).
  Line LINE;
  Transcript say(console, units, LINE);
  Inputs in;
  read_inputs(in, say, request.answers, cov, request.initial_levels, request.check);
  std::optional<ReportPlots> plots;
  if (cov.report && !request.check) plots.emplace(*cov.report, in);
  write_years(in, say, files_written, request.check);
  write_report(in, say, cov, plots ? &*plots : nullptr, request.check);
}

namespace {

// The absolute path of a folder the run can work in, as the system would
// give it as the working folder (links resolved where the system has them),
// which the paths the run shows begin with.
std::string run_folder(const std::string& folder) {
  std::string real = port::real_path(folder);
  if (real == folder) real = port::absolute_path(folder);  // could not be resolved
  return real;
}

int main_unguarded(int argc, char** argv) {
  port::prepare_standard_streams();
  std::string unreadable;
  const std::vector<std::string> args = port::program_arguments(argc, argv, unreadable);
  const cli::Program program{"zarvo", ZARVO_VERSION, kHelp, kUsageLine};
  if (!unreadable.empty()) return cli::show_usage_error(program, unreadable);
  ParsedOptions parsed = parse_options(args);
  const Options& o = parsed.options;
  if (cli::show_help_or_version(program, o.help, o.version)) return 0;
  // The run works in the folder of -C (paths are taken from it; the
  // process's working folder stays as it is).
  std::string folder;
  if (parsed.error.empty() && o.folder) {
    if (int err = port::check_folder(*o.folder))
      parsed.error = "-C: cannot run in '" + *o.folder + "': " + port::error_text(err);
    else
      folder = run_folder(*o.folder);
  }
  if (parsed.error.empty() && o.report) {
    port::ThreadFolder in(folder);
    std::string wrong = coverage::check_report_dir(*o.report);
    if (!wrong.empty()) parsed.error = "--report: " + wrong;
  }
  if (!parsed.error.empty()) return cli::show_usage_error(program, parsed.error);
  install_interrupt_handlers();
  io::Console console(o.quiet || o.check);
  if (o.answers.scripted()) console.set_pauses_wait(false);
  RunRequest request;
  request.folder = folder;
  request.answers = o.answers;
  request.coverage.report = o.report;
  request.initial_levels = o.initial_levels;
  request.check = o.check;
  const RunResult result = run_project(request, console);
  report_ending(result.ending);
  return result.ending.status;
}

// The paths of the run's thread (and of the helper threads it starts) are
// taken from a folder for as long as this lives; the process's working
// folder stays as it is.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    if (folder.empty()) return;
    if (int err = port::check_folder(folder))
      fail(folder, "cannot run in this folder: " + port::error_text(err));
    in_.emplace(run_folder(folder));
  }

 private:
  std::optional<port::ThreadFolder> in_;
};

}  // namespace

int main_entry(int argc, char** argv) {
  port::set_thread_role("run");
  return guarded_main([&] { return main_unguarded(argc, argv); });
}

Ending check_before_reading(const Answers& a) {
  const int32_t CHOICE = static_cast<int32_t>(*textio::parse_integer(*a.table));
  io::FolderCache here;
  std::optional<std::string> table = here.find(kTableNames[CHOICE - 1]);
  if (!table) return {kExitStop, "Program aborted in Zarvo @127", table_missing_note(CHOICE)};
  int fd = port::open_read(*table);
  if (fd < 0) {
    const int err = errno;
    return {kExitStop, "program aborted @ 166", table_unreadable_note(*table, err)};
  }
  port::close(fd);
  std::string problem = ensim::output_folders_problem(CHOICE);
  if (!problem.empty()) return {kExitStop, "in write_r2c @ 83", problem};
  return {};
}

RunResult run_project(const RunRequest& request, io::Console& console) {
  RunResult result;
  std::optional<ReportSink> sink;
  if (request.collect_reports)
    sink.emplace([&result](std::string_view line) { result.reports.emplace_back(line); });
  result.ending = run_guarded([&] {
    InFolder here(request.folder);
    // A report folder that holds files of the user's is refused before
    // anything is read or written.
    if (request.coverage.report) coverage::check_report_files(*request.coverage.report);
    // A run whose options answer every question is checked before anything
    // is read or written: what would stop it later stops it now.
    if (request.answers.scripted()) {
      Ending early = check_before_reading(request.answers);
      if (early.status != 0) throw RunEnd{early.status, early.report, early.note};
    }
    io::FileUnits units;
    Ending e = run_and_close(console, units, request, result.files_written);
    if (e.status != 0) throw RunEnd{e.status, e.report, e.note};
    return 0;
  });
  return result;
}

Ending run_and_close(io::Console& console, io::FileUnits& units, const RunRequest& request,
                     std::vector<std::string>& files_written) {
  Ending e = run_guarded([&] {
    run(console, units, request, files_written);
    units.close_all();
    console.out().flush();
    return 0;
  });
  if (e.status != 0) {
    // What the console holds goes out before the report; a failure to write
    // it is not reported over the one that ended the run.
    run_guarded([&] {
      console.out().flush();
      return 0;
    });
    if (e.status == kExitStop) {
      // A quiet console shows the records that explain the stop.
      console.show_held();
      // After a stop every file is kept; a file that then fails to close
      // is reported after the stop message and becomes the run's ending.
      Ending closing = run_guarded([&] {
        units.close_all();
        return 0;
      });
      if (closing.status != 0) {
        report_ending(e);
        e = closing;
      }
    }
    units.abandon_all();
  }
  return e;
}

}  // namespace zarvo::driver
