#include "driver/run.h"

#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "driver/banner.h"
#include "driver/dialogue.h"
#include "ensim/header.h"
#include "ensim/pt2_writer.h"
#include "ensim/tb0_writer.h"
#include "flows/station_flows.h"
#include "lakes/coordinates.h"
#include "series/daily_series.h"
#include "lakes/lake_table.h"
#include "lakes/rules_table.h"
#include "lakes/sub_basin.h"
#include "driver/year_step.h"
#include "base/interrupt.h"
#include "port/platform.h"
#include "base/run_end.h"

namespace zarvo::driver {
namespace {

constexpr const char* kLogName = "Zarvo_info.txt";

void open_run_log(io::FileUnits& units) {
  int ios = units.open_new(io::kUnitLog, kLogName, false);
  if (ios == 0) return;
  // Without a log the run can still do its job; say so once.
  warn(std::string("cannot create the run log ") + kLogName + ": " + std::strerror(ios) +
       "; the run goes on without it");
  units.open_discarding(io::kUnitLog, kLogName);
}

const char* kUsage =
    "usage: zarvo [--help | --version]\n"
    "\n"
    "Run zarvo in the resrl/WSC_data folder of a model project. It asks whether\n"
    "to use natural flows, for the first and last year and which lake-rules\n"
    "table to use, then writes one reservoir-release file (YYYY0101_rel.tb0) and\n"
    "one initial-lake-level file (YYYY0101_ill.pt2) per year into ../../resrl\n"
    "and ../../level (or their _mrbhm and _natural variants), and a run log,\n"
    "Zarvo_info.txt, in the working folder.\n"
    "\n"
    "The station files it reads, <ID>_Daily_Flow_ts.csv, can be written from the\n"
    "national HYDAT database by zarvo-hydat (see zarvo-hydat --help).\n";

}  // namespace

void run(io::Console& console, io::FileUnits& units) {
  io::Out& con = console.out();
  open_run_log(units);
  write_banner(con, false);
  RunSettings s = hold_dialogue(console, units);
  ensim::HeaderTexts texts;

  Line LINE;
  const int32_t lakes_read = lakes::count_lakes(units, console, LINE);
  lakes::LakeTable table = lakes::create_lake_table(lakes_read);
  lakes::read_sub_basin_list(table, units, console);
  lakes::read_lake_table(table, s.CHOICE, units, console, LINE);
  lakes::settle_coordinate_system(table, console, texts.COORDSYS_TEMP);
  series::DailySeries OUTARRAY;
  series::create_daily_series(OUTARRAY, s.year_count, table.lakes);
  lakes::fill_column_texts(table);

  const bool valid_flow = flows::read_station_flows(
      table, OUTARRAY, {s.START_YEAR, s.END_YEAR}, s.natural, units, console, LINE);

  io::Out& log = units.writer(io::kUnitLog);
  for (int64_t year = s.START_YEAR; year <= s.END_YEAR; ++year) {
    check_interrupt();
    ensim::Year y = year_step(static_cast<int32_t>(year), s.START_YEAR, table, OUTARRAY,
                                       log, console);
    ensim::write_rel_tb0(y, texts, s.CHOICE, s.natural, valid_flow, table, OUTARRAY, units,
                         console, LINE);
    ensim::write_ill_pt2(y, texts, s.CHOICE, table, units, console, LINE);
    con.flush();
  }
  write_banner(con, true);
}

int main_entry(int argc, char** argv) {
  port::prepare_standard_streams();
  if (argc > 1) {
    std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      write_stream(port::kStdOut, kUsage);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      write_stream(port::kStdOut, "zarvo " ZARVO_VERSION "\n");
      return 0;
    }
    write_stream(port::kStdErr, "zarvo: unknown argument '" + std::string(arg) + "'\n" + kUsage);
    return kExitError;
  }

  install_interrupt_handlers();
  io::Console console;
  io::FileUnits units;
  std::string text;
  int status = run_and_close(console, units, text);
  if (status != 0) report(text);
  return status;
}

int run_and_close(io::Console& console, io::FileUnits& units, std::string& text) {
  Ending e = run_guarded([&] {
    run(console, units);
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
