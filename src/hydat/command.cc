/*
 * Turns the arguments of zarvo-hydat into a Command and carries out the export it describes.
 * main_entry gives cli::program_main a callback that parses the arguments and passes the outcome
 * to cli::answer_command, with run wrapped in a second callback. parse_command gathers its
 * complaints in the CommandLine and hands back the first as text. run settles the folder and the
 * station list before it opens the database, takes the folder lock after that, and turns the
 * export's counts into the exit status.
 */
#include "hydat/command.h"

#include <string_view>

#include "base/command_line.h"
#include "base/interrupt.h"
#include "base/report.h"
#include "base/run_end.h"
#include "io/folder_lock.h"
#include "port/faults.h"
#include "port/platform.h"
#include "stationfiles/daily_flow_file.h"
#include "stationfiles/station_list.h"

namespace zarvo::hydat {

using stationfiles::is_station_id;
using stationfiles::not_a_station_id;
namespace {

constexpr std::string_view kProgram = "zarvo-hydat";

// The exit statuses promised at the end have to agree with what run returns, and the default table
// with stationfiles::kDefaultRules.
const char* kUsage =
    "usage: zarvo-hydat --db PATH [--rules FILE | STATION...] [--first-year Y]\n"
    "                   [--last-year Y] [--out DIR] [--levels [--levels-datum ID]]\n"
    "                   [--replace]\n"
    "       zarvo-hydat --help | --version\n"
    "\n"
    "Writes zarvo's station files, DIR/<ID>_Daily_Flow_ts.csv, from the daily\n"
    "flows (DLY_FLOWS) of the national HYDAT database, opened read-only. The\n"
    "stations are those named, or else the identifiers in column 4 of the\n"
    "lake-rules table (--rules, by default lake_rules.csv in the current folder).\n"
    "\n"
    "  --db PATH         the HYDAT SQLite file (Hydat.sqlite3)\n"
    "  --rules FILE      take the stations from this lake-rules table\n"
    "  --first-year Y    leave out the years before Y\n"
    "  --last-year Y     leave out the years after Y\n"
    "  --out DIR         write the files into DIR (default: the current folder)\n"
    "  --levels          after the flows, write the station's daily water levels\n"
    "                    (DLY_LEVELS) as PARAM 2 rows, in the datum HYDAT gives\n"
    "                    them in (each station's line says which)\n"
    "  --levels-datum ID write the water levels converted to datum ID (DATUM_ID of\n"
    "                    DATUM_LIST) by STN_DATUM_CONVERSION; a station without\n"
    "                    such a conversion stops the export, nothing written\n"
    "  --replace         replace a station file there already even when it holds\n"
    "                    rows the export does not (without it, such a file is\n"
    "                    kept and its station not written)\n"
    "\n"
    "A station file there already is kept, with a warning, when the export would\n"
    "lose any of its rows or would hold no day row at all.\n"
    "\n"
    "Exit status: 0 every station written, 3 some station has no daily flows in\n"
    "HYDAT, or its earlier file was kept (a warning names it; the others are\n"
    "written), 2 a usage error or a database or file that cannot be used. The\n"
    "manual page: zarvo-hydat(1).\n";

// Takes a Command that parse_command passed without error: the order of the years and the presence
// of --db are not checked again here.
int run(const Command& c) {
  // A path that cannot be probed and one that is something other than a folder end in the same
  // message.
  bool folder = false;
  if (port::probe(c.request.out_dir, folder) != 0 || !folder)
    fail(c.request.out_dir, "the output folder does not exist");
  // A copy, since the station list is filled in or cleaned up below while the Command stays as it
  // was parsed.
  ExportRequest request = c.request;
  // No station on the line means the rules table decides. parse_command refuses --rules together
  // with stations, so the other branch has no --rules to pass over.
  if (request.stations.empty()) {
    request.stations = stationfiles::read_rules_stations(
        c.rules.value_or(std::string(stationfiles::kDefaultRules)));
  } else {
    // The check comes before the database is opened, so one mistyped identifier stops the run with
    // no station written. The message quotes the identifier as it was given, blanks included.
    for (const std::string& id : request.stations)
      if (!is_station_id(stationfiles::without_blanks(id)))
        fail("command line", not_a_station_id(id));
    request.stations = stationfiles::without_repeats(request.stations);
  }
  // The database first: a wait for a program that writes it holds no lock.
  // The output folder is worked in by one run at a time, of zarvo-hydat or
  // of zarvo (which reads the station files there).
  const bool terminal = port::is_terminal(port::kStdErr);
  HydatDb db(c.db, terminal);
  // A named local, so that it lives until run returns and spans the whole of export_stations.
  io::FolderLock lock(request.out_dir);
  ExportSummary s = export_stations(db, request, terminal);
  // One station missing or kept is enough for kExitMissing, even when the others were written.
  return s.missing > 0 || s.kept > 0 ? kExitMissing : 0;
}

}  // namespace

Parsed parse_command(const std::vector<std::string>& args) {
  // The true in third place marks an option that takes a value. The others are flags, and a value
  // joined to one, as in --replace=yes, is refused as an unknown argument.
  static const cli::Option kOptions[] = {
      {"--help", "-h"},
      {"--version"},
      {"--db", {}, true},
      {"--rules", {}, true},
      {"--out", {}, true},
      {"--first-year", {}, true},
      {"--last-year", {}, true},
      {"--levels"},
      {"--levels-datum", {}, true},
      {"--replace"},
  };
  Parsed p;
  Command& c = p.command;
  cli::CommandLine line(args, kOptions, true);
  std::string db_by, rules_by, out_by, datum_by;
  // Optionals tell an option that was not given from one that was, so the defaults in Command are
  // replaced only on request. line.set accepts a repeat with the same value and reports one with a
  // different value.
  std::optional<std::string> db, out, datum;
  // An argument without an option name is a station. The last branch is reached only by
  // --first-year and --last-year; a year that cannot be read leaves its bound at the default.
  for (const cli::Argument& a : line.arguments()) {
    const std::string_view name = a.option;
    if (name.empty()) {
      c.request.stations.push_back(a.value);
    } else if (name == "--help") {
      c.help = true;
    } else if (name == "--version") {
      c.version = true;
    } else if (name == "--db") {
      line.set(db, name, a.value, db_by);
    } else if (name == "--rules") {
      line.set(c.rules, name, a.value, rules_by);
    } else if (name == "--out") {
      line.set(out, name, a.value, out_by);
    } else if (name == "--levels") {
      c.request.levels = true;
    } else if (name == "--replace") {
      c.request.replace = true;
    } else if (name == "--levels-datum") {
      // A value such as GSC gives no number: the error is recorded and levels_datum stays empty,
      // so the later check for a missing --levels does not add a second complaint.
      std::optional<int64_t> id = cli::whole_number(a.value);
      if (!id) {
        line.error("--levels-datum: '" + a.value +
                   "' is not a datum number (a DATUM_ID of HYDAT's DATUM_LIST)");
        continue;
      }
      line.set(datum, name, a.value, datum_by);
      // After 35 and then 605 this holds 605, but line.set has recorded the conflict by then, and
      // p.error reports it.
      c.request.levels_datum = id;
    } else if (std::optional<int32_t> year = line.year(a)) {
      (name == "--first-year" ? c.request.first_year : c.request.last_year) = *year;
    }
  }
  if (db) c.db = *db;
  if (out) c.request.out_dir = *out;
  // Checks that involve the whole line wait until the loop is done, so that the order of the
  // options does not matter: --levels-datum may stand before --levels.
  if (!db) line.error("--db: not given (the HYDAT database to read, --db PATH)");
  if (c.request.levels_datum && !c.request.levels)
    line.error(
        "--levels-datum: given without --levels (it is the datum of the water levels "
        "--levels writes)");
  if (c.rules && !c.request.stations.empty())
    line.error("--rules: given with station identifiers; give one or the other");
  // Equal years are good and select that one year. With one bound given the other is still at the
  // end of the int32_t range, so the test cannot fail.
  if (c.request.first_year > c.request.last_year)
    line.error("--first-year " + std::to_string(c.request.first_year) + " is after --last-year " +
               std::to_string(c.request.last_year));
  // Help and version are answered even on a line with mistakes, for example --help without --db.
  if (c.help || c.version) line.clear_error();
  p.error = line.first_error();
  return p;
}

int main_entry(int argc, char** argv) {
  const cli::Program program{kProgram, ZARVO_VERSION, kUsage, kUsage};
  return cli::program_main(program, argc, argv, [&](const std::vector<std::string>& args) {
    const Parsed p = parse_command(args);
    return cli::answer_command(program, p.command.help, p.command.version, p.error,
                               [&] { return run(p.command); });
  });
}

}  // namespace zarvo::hydat
