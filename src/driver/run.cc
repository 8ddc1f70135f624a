#include "driver/run.h"

#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "driver/banner.h"
#include "driver/dialogue.h"
#include "ensim/header_texts.h"
#include "ensim/pt2_writer.h"
#include "ensim/tb0_writer.h"
#include "flows/station_flows.h"
#include "lakes/coordinates.h"
#include "lakes/daily_series.h"
#include "lakes/lake_table.h"
#include "lakes/rules_table.h"
#include "lakes/sub_basin.h"
#include "series/year_step.h"
#include "textio/interrupt.h"
#include "textio/platform.h"
#include "textio/run_end.h"

namespace zarvo::driver {
namespace {

constexpr const char* kLogName = "Zarvo_info.txt";

void open_run_log(textio::FileUnits& units) {
  int ios = units.open_new(textio::kUnitLog, kLogName, false);
  if (ios == 0) return;
  // Without a log the run can still do its job; say so once.
  std::string warning = std::string("zarvo: warning: cannot create the run log ") + kLogName +
                        ": " + std::strerror(ios) + "; the run goes on without it\r\n";
  textio::write_all(textio::os::kStdErr, warning.data(), warning.size());
  units.open_discarding(textio::kUnitLog, kLogName);
}

void write_stderr(const std::string& text) {
  std::string line = text + "\r\n";
  textio::write_all(textio::os::kStdErr, line.data(), line.size());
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

void run(textio::Console& console, textio::FileUnits& units) {
  textio::Out& con = console.out();
  open_run_log(units);
  write_banner(con, false);
  RunSettings s = hold_dialogue(console, units);
  ensim::HeaderTexts texts;

  lakes::Line LINE;
  const int32_t lakes_read = lakes::count_lakes(units, console, LINE);
  lakes::LakeTable table = lakes::create_lake_table(lakes_read);
  lakes::read_sub_basin_list(table, units, console);
  lakes::read_lake_table(table, s.CHOICE, units, console, LINE);
  lakes::settle_coordinate_system(table, console, texts.COORDSYS_TEMP);
  lakes::DailySeries OUTARRAY;
  lakes::create_output_arrays(table, s.year_count, OUTARRAY);

  const bool valid_flow = flows::read_station_flows(
      table, OUTARRAY, {s.START_YEAR, s.END_YEAR}, s.natural, units, console, LINE);

  textio::Out& log = units.writer(textio::kUnitLog);
  for (int64_t year = s.START_YEAR; year <= s.END_YEAR; ++year) {
    textio::check_interrupt();
    series::Year y = series::year_step(static_cast<int32_t>(year), s.START_YEAR, table, OUTARRAY,
                                       log, console);
    ensim::write_rel_tb0(y, texts, s.CHOICE, s.natural, valid_flow, table, OUTARRAY, units,
                         console, LINE);
    ensim::write_ill_pt2(y, texts, s.CHOICE, table, units, console, LINE);
    con.flush();
  }
  write_banner(con, true);
}

int main_entry(int argc, char** argv) {
  textio::os::prepare_standard_streams();
  if (argc > 1) {
    std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      std::string text = kUsage;
      textio::write_all(textio::os::kStdOut, text.data(), text.size());
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::string text = "zarvo " ZARVO_VERSION "\n";
      textio::write_all(textio::os::kStdOut, text.data(), text.size());
      return 0;
    }
    std::string text = "zarvo: unknown argument '" + std::string(arg) + "'\n" + kUsage;
    textio::write_all(textio::os::kStdErr, text.data(), text.size());
    return 2;
  }

  textio::install_interrupt_handlers();
  textio::Console console;
  textio::FileUnits units;
  std::string report;
  int status = run_and_close(console, units, report);
  if (status != 0) write_stderr(report);
  return status;
}

int run_and_close(textio::Console& console, textio::FileUnits& units, std::string& report) {
  int status = 0;
  report.clear();
  try {
    run(console, units);
    units.close_all();
    console.out().flush();
  } catch (const RunEnd& end) {
    status = end.status;
    report = end.text;
  } catch (const std::bad_alloc&) {
    status = kExitError;
    report = "zarvo: out of memory";
  } catch (const std::exception& e) {
    status = kExitError;
    report = std::string("zarvo: internal error: ") + e.what();
  }
  if (status != 0) {
    try {
      console.out().flush();
    } catch (...) {
    }
    if (status == kExitStop) {
      try {
        units.close_all();
      } catch (const RunEnd& second) {
        write_stderr(report);
        report = second.text;
        status = second.status;
      }
    }
    units.abandon_all();
  }
  return status;
}

}  // namespace zarvo::driver
