#include "driver/run.h"

#include <cerrno>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/interrupt.h"
#include "base/run_end.h"
#include "base/threads.h"
#include "coverage/coverage_table.h"
#include "coverage/field_warnings.h"
#include "coverage/level_warnings.h"
#include "coverage/report.h"
#include "coverage/warnings.h"
#include "driver/banner.h"
#include "driver/dialogue.h"
#include "driver/initial_levels.h"
#include "driver/options.h"
#include "driver/transcript.h"
#include "driver/year_step.h"
#include "ensim/header.h"
#include "ensim/pt2_writer.h"
#include "ensim/tb0_writer.h"
#include "ensim/yearly_file.h"
#include "flows/facts.h"
#include "flows/station_flows.h"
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

void open_run_log(io::FileUnits& units) {
  int ios = units.open_new(io::kUnitLog, kLogName, false);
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

}  // namespace

void run(io::Console& console, io::FileUnits& units, const Answers& given,
         const CoverageOptions& cov, InitialLevels initial_levels) {
  io::Out& con = console.out();
  units.lock_folder(".");
  open_run_log(units);
  if (!given.scripted()) warn_without_table(given);
  write_banner(con, false);
  RunSettings s = hold_dialogue(console, units, given);
  ensim::HeaderTexts texts;
  coverage::RunFacts facts_of_run;
  facts_of_run.START_YEAR = s.START_YEAR;
  facts_of_run.END_YEAR = s.END_YEAR;
  facts_of_run.natural = s.natural;
  facts_of_run.table_name = std::string(units.FLN(s.CHOICE).trimmed());
  if (cov.report) facts_of_run.report_dir = port::absolute_path(*cov.report);
  facts_of_run.folder_names = [&units] { return units.folder_names("."); };

  // The run's one 512-character scratch text, in which the station files'
  // and the yearly files' names are composed.
  Line LINE;
  Transcript transcript(console, units, LINE);
  const lakes::RowCount rows = transcript.count_lakes();
  lakes::LakeTable table = lakes::create_lake_table(rows.lakes);
  transcript.read_sub_basin_list(table);
  transcript.read_lake_table(table, s.CHOICE, rows);
  stop_without_lakes(table, units, s.CHOICE, rows.empty_rows > 0);
  settle_coordinate_system(table, console, given.coord_system, texts.COORDSYS_TEMP);
  console.checkpoint();
  series::DailySeries OUTARRAY;
  series::create_daily_series(OUTARRAY, s.year_count, table.lakes);
  lakes::fill_column_texts(table);

  // The day symbols take half a byte per day place: only for a report.
  flows::Facts facts(table.lakes, OUTARRAY.years(), cov.report.has_value());
  // The water levels near 1 January: only for the initial levels recorded;
  // a report plots them, so with one every day of the run's years is kept.
  std::optional<series::LevelDays> levels;
  if (initial_levels == InitialLevels::kRecorded)
    levels.emplace(table.lakes, s.START_YEAR, s.END_YEAR, cov.report.has_value());
  const bool valid_flow =
      flows::read_station_flows(table, OUTARRAY, {s.START_YEAR, s.END_YEAR}, s.natural, units,
                                console, LINE, true, &facts, levels ? &*levels : nullptr);
  facts_of_run.valid_flow = valid_flow;

  // Measured in lake order, before the year loop puts each year's slice
  // (and the lake table) into output order.
  coverage::CoverageTable measured =
      coverage::measure(table, OUTARRAY, facts.symbols(), s.START_YEAR, s.END_YEAR);
  std::vector<coverage::Warning> level_warnings =
      levels ? coverage::level_warnings(measured, table, *levels, facts)
             : std::vector<coverage::Warning>();
  {
    const std::vector<coverage::Warning> wide = coverage::field_warnings(
        measured, table, ensim::lat_long_coordinates(texts), levels ? &*levels : nullptr);
    level_warnings.insert(level_warnings.end(), wide.begin(), wide.end());
  }
  auto all_warnings = [&](const coverage::RunFacts& r) {
    std::vector<coverage::Warning> w = coverage::coverage_warnings(measured, facts, r);
    w.insert(w.end(), level_warnings.begin(), level_warnings.end());
    return w;
  };
  std::vector<coverage::Warning> warnings = all_warnings(facts_of_run);
  // The warnings of a run that ends without its report say nothing of it.
  auto show_without_report = [&] {
    coverage::RunFacts unreported = facts_of_run;
    unreported.report_dir.clear();
    run_guarded([&] {
      con.flush();
      return 0;
    });
    show_warnings(all_warnings(unreported), unreported);
  };

  io::Out& log = units.writer(io::kUnitLog);
  // With the lakes written in their own order, the year loop only reads the
  // series: the report's plots are written meanwhile, on a helper thread
  // (its failure is the run's once the loop is over, as if the report had
  // been written after it). Otherwise after the loop, from the series in
  // output order.
  std::optional<coverage::ReportWriter> report;
  std::optional<HelperThread> plots_beside_the_loop;
  if (cov.report && lakes::output_in_lake_order(table)) {
    plots_beside_the_loop.emplace(
        "report-plots",
        [&] {
          report.emplace(*cov.report, measured, levels ? &*levels : nullptr);
          report->write_plots(OUTARRAY, facts.symbols());
        },
        false);
    // Without a thread for them, the plots are written after the loop.
    if (!plots_beside_the_loop->started()) plots_beside_the_loop.reset();
  }
  try {
    WritingFiles writing;
    for (int64_t year = s.START_YEAR; year <= s.END_YEAR; ++year) {
      check_interrupt();
      ensim::Year y =
          year_step(static_cast<int32_t>(year), s.START_YEAR, table, OUTARRAY, log, console);
      console.checkpoint();
      // A level file that cannot be written stops the run before the
      // year's release file is, not with half a year written.
      ensim::check_level_file(y.year, s.CHOICE, units, con, LINE);
      ensim::write_rel_tb0(y, texts, s.CHOICE, s.natural, valid_flow, table, OUTARRAY, units,
                           console, LINE);
      console.checkpoint();
      const YearLevels initial = year_levels(table, levels ? &*levels : nullptr, y.year);
      ensim::write_ill_pt2(y, texts, s.CHOICE, table, initial.elevation, units, console, LINE);
      if (levels) log_year_levels(log, table, initial);
      con.flush();
    }
  } catch (const RunEnd& end) {
    // A stop or a failure in the year loop: the warnings come before its
    // report (an interruption ends without them).
    if (end.status == kExitStop || end.status == kExitError) show_without_report();
    throw;
  }
  write_banner(con, true);
  if (cov.report) {
    // The report comes before the warnings, which say where it is only
    // once it is there; the run log is written out first, as before a
    // yearly file goes in place.
    Ending e = run_guarded([&] {
      log.flush();
      if (plots_beside_the_loop) {
        plots_beside_the_loop->join();
        report->finish(facts, facts_of_run, warnings);
      } else {
        coverage::write_report(*cov.report, measured, facts, facts_of_run, warnings, OUTARRAY,
                               levels ? &*levels : nullptr);
      }
      return 0;
    });
    if (e.status != 0) {
      if (e.status == kExitStop || e.status == kExitError) show_without_report();
      throw RunEnd{e.status, e.report, e.note};
    }
    // The years to pick, as the page states them, on the last line.
    textio::free_form(con, coverage::period_sentence(measured, coverage::kCompletePercent));
  }
  con.flush();
  show_warnings(warnings, facts_of_run);
  // A reversed year range has written no yearly file: the run went its
  // whole way, as a run of no year does, and ends as a failure.
  if (s.START_YEAR > s.END_YEAR) {
    console.checkpoint();  // a quiet run shows nothing more
    stop("", reversed_years_note(s.START_YEAR, s.END_YEAR));
  }
}

namespace {

int main_unguarded(int argc, char** argv) {
  port::prepare_standard_streams();
  std::string unreadable;
  const std::vector<std::string> args = port::program_arguments(argc, argv, unreadable);
  if (!unreadable.empty()) {
    write_stream(port::kStdErr, "zarvo: " + printable(unreadable) + "\n" + kUsageLine);
    return kExitError;
  }
  ParsedOptions parsed = parse_options(args);
  const Options& o = parsed.options;
  if (o.help) {
    write_stream(port::kStdOut, kHelp);
    return 0;
  }
  if (o.version) {
    write_stream(port::kStdOut, "zarvo " ZARVO_VERSION "\n");
    return 0;
  }
  if (parsed.error.empty() && o.folder) {
    if (int err = port::change_folder(*o.folder))
      parsed.error = "-C: cannot run in '" + *o.folder + "': " + port::error_text(err);
  }
  if (parsed.error.empty() && o.report) {
    std::string wrong = coverage::check_report_dir(*o.report);
    if (!wrong.empty()) parsed.error = "--report: " + wrong;
  }
  if (!parsed.error.empty()) {
    write_stream(port::kStdErr, "zarvo: " + printable(parsed.error) + "\n" + kUsageLine);
    return kExitError;
  }
  // A report folder that holds files of the user's is refused before
  // anything is read or written.
  if (o.report) {
    Ending refused = run_guarded([&] {
      coverage::check_report_files(*o.report);
      return 0;
    });
    if (refused.status != 0) {
      report_ending(refused);
      return refused.status;
    }
  }
  // A run whose options answer every question is checked before anything is
  // read or written: what would stop it later stops it now.
  if (o.answers.scripted()) {
    Ending early = check_before_reading(o.answers);
    if (early.status != 0) {
      report_ending(early);
      return early.status;
    }
  }

  install_interrupt_handlers();
  io::Console console(o.quiet);
  if (o.answers.scripted()) console.set_pauses_wait(false);
  io::FileUnits units;
  CoverageOptions coverage;
  coverage.report = o.report;
  Ending e = run_and_close(console, units, o.answers, coverage, o.initial_levels);
  report_ending(e);
  return e.status;
}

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

Ending run_and_close(io::Console& console, io::FileUnits& units, const Answers& given,
                     const CoverageOptions& coverage, InitialLevels levels) {
  Ending e = run_guarded([&] {
    run(console, units, given, coverage, levels);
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
