#include "hydat/command.h"

#include <charconv>
#include <string_view>

#include "base/interrupt.h"
#include "base/report.h"
#include "base/run_end.h"
#include "hydat/daily_flow_file.h"
#include "hydat/station_list.h"
#include "io/folder_lock.h"
#include "port/platform.h"

namespace zarvo::hydat {
namespace {

constexpr std::string_view kProgram = "zarvo-hydat";

const char* kUsage =
    "usage: zarvo-hydat --db PATH [--rules FILE | STATION...] [--first-year Y]\n"
    "                   [--last-year Y] [--out DIR]\n"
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
    "\n"
    "Exit status: 0 every station written, 3 some station has no daily flows in\n"
    "HYDAT (a warning names it; the others are written), 2 a usage error or a\n"
    "database or file that cannot be used.\n";

std::optional<int64_t> parse_year(std::string_view text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

int run(const Command& c) {
  bool folder = false;
  if (port::probe(c.request.out_dir, folder) != 0 || !folder)
    fail(c.request.out_dir, "the output folder does not exist");
  ExportRequest request = c.request;
  if (request.stations.empty()) {
    request.stations = read_rules_stations(c.rules.value_or(std::string(kDefaultRules)));
  } else {
    for (const std::string& id : request.stations)
      if (!is_station_id(without_blanks(id))) fail("command line", not_a_station_id(id));
    request.stations = without_repeats(request.stations);
  }
  // The output folder is worked in by one run at a time, of zarvo-hydat or
  // of zarvo (which reads the station files there).
  io::FolderLock lock(request.out_dir);
  HydatDb db(c.db);
  ExportSummary s = export_stations(db, request, port::is_terminal(port::kStdErr));
  return s.missing > 0 ? kExitMissing : 0;
}

}  // namespace

Parsed parse_command(const std::vector<std::string>& args) {
  Parsed p;
  Command& c = p.command;
  auto error = [&p](std::string text) {
    if (p.error.empty()) p.error = std::move(text);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      c.help = true;
      continue;
    }
    if (arg == "--version") {
      c.version = true;
      continue;
    }
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      if (!arg.empty() && arg[0] == '-')
        error("unknown argument '" + std::string(arg) + "'");
      else
        c.request.stations.emplace_back(arg);
      continue;
    }
    // An option with a value: "--name value" or "--name=value".
    std::string_view name = arg;
    std::optional<std::string> value;
    if (std::size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = std::string(arg.substr(eq + 1));
    }
    if (name != "--db" && name != "--rules" && name != "--out" && name != "--first-year" &&
        name != "--last-year") {
      error("unknown argument '" + std::string(arg) + "'");
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        error(std::string(name) + " needs a value");
        continue;
      }
      value = args[++i];
    }
    if (name == "--db") {
      c.db = *value;
    } else if (name == "--rules") {
      c.rules = *value;
    } else if (name == "--out") {
      c.request.out_dir = *value;
    } else if (std::optional<int64_t> year = parse_year(*value)) {
      (name == "--first-year" ? c.request.first_year : c.request.last_year) = *year;
    } else {
      error(std::string(name) + " takes a year, not '" + *value + "'");
    }
  }
  if (c.help || c.version) {
    p.error.clear();
    return p;
  }
  if (c.db.empty()) error("--db PATH is needed");
  if (c.rules && !c.request.stations.empty())
    error("give either --rules FILE or station identifiers, not both");
  if (c.request.first_year > c.request.last_year)
    error("--first-year " + std::to_string(c.request.first_year) + " is after --last-year " +
          std::to_string(c.request.last_year));
  if (c.request.out_dir.empty()) error("--out needs a folder");
  return p;
}

int main_entry(int argc, char** argv) {
  // As zarvo: closed standard streams opened on the null device, the bytes
  // written are the bytes sent (no CR added on Windows), and a closed pipe
  // is a failed write, not a signal.
  port::prepare_standard_streams();
  set_program(kProgram, "\n");
  Parsed p = parse_command(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (p.command.help) {
    write_stream(port::kStdOut, kUsage);
    return 0;
  }
  if (p.command.version) {
    write_stream(port::kStdOut, std::string(kProgram) + " " ZARVO_VERSION "\n");
    return 0;
  }
  if (!p.error.empty()) {
    write_stream(port::kStdErr, std::string(kProgram) + ": " + printable(p.error) + "\n" + kUsage);
    return kExitError;
  }

  install_interrupt_handlers();
  Ending e = run_guarded([&] { return run(p.command); });
  report_ending(e);
  return e.status;
}

}  // namespace zarvo::hydat
