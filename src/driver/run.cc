#include "driver/run.h"

#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "base/interrupt.h"
#include "base/run_end.h"
#include "coverage/coverage_table.h"
#include "coverage/facts.h"
#include "coverage/report.h"
#include "coverage/warnings.h"
#include "driver/banner.h"
#include "driver/dialogue.h"
#include "driver/options.h"
#include "driver/year_step.h"
#include "ensim/header.h"
#include "ensim/pt2_writer.h"
#include "ensim/tb0_writer.h"
#include "flows/station_flows.h"
#include "lakes/coordinates.h"
#include "lakes/lake_table.h"
#include "lakes/rules_table.h"
#include "lakes/sub_basin.h"
#include "port/platform.h"
#include "series/daily_series.h"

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
  warn(std::string("cannot create the run log ") + kLogName + ": " + port::error_text(ios) +
       "; the run goes on without it" +
       (earlier ? std::string(" (the ") + kLogName + " there is an earlier run's)" : ""));
  units.open_discarding(io::kUnitLog, kLogName);
}

void show_warnings(const std::vector<coverage::Warning>& warnings, const coverage::RunFacts& r) {
  for (const std::string& line : coverage::lines_to_show(warnings, r)) warn(line);
}

}  // namespace

void run(io::Console& console, io::FileUnits& units, const Answers& given,
         const CoverageOptions& cov) {
  io::Out& con = console.out();
  units.lock_folder(".");
  open_run_log(units);
  write_banner(con, false);
  RunSettings s = hold_dialogue(console, units, given);
  ensim::HeaderTexts texts;
  coverage::RunFacts facts_of_run;
  facts_of_run.START_YEAR = s.START_YEAR;
  facts_of_run.END_YEAR = s.END_YEAR;
  facts_of_run.natural = s.natural;
  facts_of_run.table_name = std::string(units.FLN(s.CHOICE).trimmed());
  if (cov.report) facts_of_run.report_dir = *cov.report;

  Line LINE;
  const int32_t lakes_read = lakes::count_lakes(units, console, LINE);
  lakes::LakeTable table = lakes::create_lake_table(lakes_read);
  lakes::read_sub_basin_list(table, units, console);
  lakes::read_lake_table(table, s.CHOICE, units, console, LINE);
  lakes::settle_coordinate_system(table, console, given.coord_system, texts.COORDSYS_TEMP);
  console.checkpoint();
  series::DailySeries OUTARRAY;
  series::create_daily_series(OUTARRAY, s.year_count, table.lakes);
  lakes::fill_column_texts(table);

  // The day symbols take half a byte per day place: only for a report.
  coverage::Facts facts(table.lakes, OUTARRAY.years(), cov.report.has_value());
  const bool valid_flow = flows::read_station_flows(table, OUTARRAY, {s.START_YEAR, s.END_YEAR},
                                                    s.natural, units, console, LINE, true, &facts);
  facts_of_run.valid_flow = valid_flow;

  // Measured in lake order, before the year loop puts each year's slice
  // into output order.
  coverage::CoverageTable measured;
  std::vector<coverage::Warning> warnings;
  if (cov.warn || cov.report) {
    measured = coverage::measure(table, OUTARRAY, facts.symbols(), s.START_YEAR, s.END_YEAR);
    warnings = coverage::coverage_warnings(measured, facts, facts_of_run);
  }
  // The warnings of a run that ends without its report say nothing of it.
  auto show_without_report = [&] {
    coverage::RunFacts unreported = facts_of_run;
    unreported.report_dir.clear();
    run_guarded([&] {
      con.flush();
      return 0;
    });
    show_warnings(coverage::coverage_warnings(measured, facts, unreported), unreported);
  };

  io::Out& log = units.writer(io::kUnitLog);
  try {
    for (int64_t year = s.START_YEAR; year <= s.END_YEAR; ++year) {
      check_interrupt();
      ensim::Year y =
          year_step(static_cast<int32_t>(year), s.START_YEAR, table, OUTARRAY, log, console);
      console.checkpoint();
      ensim::write_rel_tb0(y, texts, s.CHOICE, s.natural, valid_flow, table, OUTARRAY, units,
                           console, LINE);
      console.checkpoint();
      ensim::write_ill_pt2(y, texts, s.CHOICE, table, units, console, LINE);
      con.flush();
    }
  } catch (const RunEnd& end) {
    // A stop or a failure in the year loop: the warnings come before its
    // report (an interruption ends without them).
    if (cov.warn && (end.status == kExitStop || end.status == kExitError)) show_without_report();
    throw;
  }
  write_banner(con, true);
  if (cov.report) {
    // The report comes before the warnings, which say where it is only
    // once it is there; the run log is written out first, as before a
    // yearly file goes in place.
    Ending e = run_guarded([&] {
      log.flush();
      coverage::write_report(*cov.report, measured, facts, facts_of_run, warnings, OUTARRAY);
      return 0;
    });
    if (e.status != 0) {
      if (cov.warn && (e.status == kExitStop || e.status == kExitError)) show_without_report();
      throw RunEnd{e.status, e.report};
    }
  }
  if (cov.warn) {
    con.flush();
    show_warnings(warnings, facts_of_run);
  }
}

int main_entry(int argc, char** argv) {
  port::prepare_standard_streams();
  ParsedOptions parsed =
      parse_options(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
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
      parsed.error = "-C: cannot run in '" + *o.folder + "': " + std::strerror(err);
  }
  if (parsed.error.empty() && o.report) {
    std::string wrong = coverage::check_report_dir(*o.report);
    if (!wrong.empty()) parsed.error = "--report: " + wrong;
  }
  if (!parsed.error.empty()) {
    write_stream(port::kStdErr, "zarvo: " + printable(parsed.error) + "\n" + kUsageLine);
    return kExitError;
  }

  install_interrupt_handlers();
  io::Console console(o.quiet);
  if (o.answers.scripted()) console.set_pauses_wait(false);
  io::FileUnits units;
  std::string text;
  CoverageOptions coverage;
  // The warnings are on wherever they can be: on a terminal, and in every run
  // started with options. Only a bare dialogue run whose standard error is
  // piped or redirected writes there exactly what it always wrote (scripts
  // and reference runs compare it byte for byte); --warnings asks for them.
  coverage.warn = argc > 1 || port::is_terminal(port::kStdErr);
  coverage.report = o.report;
  int status = run_and_close(console, units, o.answers, text, coverage);
  if (status != 0) report(text);
  return status;
}

int run_and_close(io::Console& console, io::FileUnits& units, const Answers& given,
                  std::string& text, const CoverageOptions& coverage) {
  Ending e = run_guarded([&] {
    run(console, units, given, coverage);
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
        report(e.report);
        e = closing;
      }
    }
    units.abandon_all();
  }
  text = e.report;
  return e.status;
}

}  // namespace zarvo::driver
