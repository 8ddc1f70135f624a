/*
 * Holds the usage and help texts and turns the command line into Options. cli::CommandLine splits
 * the arguments by the table kOptions, and parse_options then walks them, checks values and stores
 * the answers as text, in the form the dialogue would read from the console. Rules that involve
 * several options are applied after the walk, when all values are known. The outcome, options and
 * error text together, goes back to the caller in one ParsedOptions.
 */
#include "driver/options.h"

#include <cstdint>
#include <string_view>

#include "base/command_line.h"

namespace zarvo::driver {

// Written by hand apart from kOptions and kHelp, so a new option has to be added in each place.
const char* const kUsageLine =
    "usage: zarvo [--natural | --recorded] [--first-year Y] [--last-year Y] [--table N] "
    "[--coord-system NAME] [-C DIR] [-q] [--report DIR] [--initial-levels table|recorded] "
    "[--check]\n";

const char* const kHelp =
    "usage: zarvo [--natural | --recorded] [--first-year Y] [--last-year Y] [--table N]\n"
    "             [--coord-system NAME] [-C DIR] [-q] [--report DIR]\n"
    "             [--initial-levels table|recorded] [--check]\n"
    "       zarvo --help | --version\n"
    "\n"
    "Run zarvo in the resrl/WSC_data folder of a model project. It asks whether\n"
    "to use natural flows, for the first and last year and which lake-rules\n"
    "table to use, then writes one reservoir-release file (YYYY0101_rel.tb0) and\n"
    "one initial-lake-level file (YYYY0101_ill.pt2) per year into ../../resrl\n"
    "and ../../level (or their _mrbhm and _natural variants), and a run log,\n"
    "Zarvo_info.txt, in the working folder.\n"
    "\n"
    "Each option answers one question, which is then not asked; with the first\n"
    "four answered nothing is read from standard input and the pauses do not wait.\n"
    "\n"
    "  --natural, --recorded  natural flows (y), or the recorded releases\n"
    "  --first-year Y         the first year\n"
    "  --last-year Y          the last year\n"
    "  --table N              the lake-rules table: 1 lake_rules.csv,\n"
    "                         2 lake_rules_mrbhm.csv, 3 lake_rules_natural.csv\n"
    "  --coord-system NAME    the coordinate system, asked when the table's\n"
    "                         coordinates are not lat-long (UTM, PS, CART, LC)\n"
    "  -C DIR                 run as if started in DIR (the project's resrl/WSC_data)\n"
    "  -q, --quiet            nothing on standard output but the records of a stop\n"
    "  --report DIR           after the yearly files, write the data coverage into DIR\n"
    "                         (created if missing): coverage.csv, one row per lake\n"
    "                         and year, and index.html, a page to open in a browser\n"
    "  --initial-levels table|recorded\n"
    "                         InitialElevation in the level files: coefficient 6 of\n"
    "                         the rules table (table, the default), or each lake's\n"
    "                         water level on 1 January of the year, or on the nearest\n"
    "                         day within 15 days, from the PARAM 2 rows of its\n"
    "                         daily-flow export (recorded; coefficient 6 where there\n"
    "                         is none, with a warning)\n"
    "  --check                read every input and say what the run would say, but\n"
    "                         write nothing (no yearly file, no run log, no report):\n"
    "                         its warnings and notes on standard error, the years in\n"
    "                         which every lake has data on standard output, and the\n"
    "                         run's exit status (0 it would succeed, 1 it would stop,\n"
    "                         2 an error); needs the first four options\n"
    "  --warnings             accepted for older scripts: the warnings are always on\n"
    "\n"
    "Example:\n"
    "  zarvo -C ~/models/basin/resrl/WSC_data --recorded --first-year 1975 \\\n"
    "        --last-year 1980 --table 1 </dev/null\n"
    "\n"
    "The station files it reads, <ID>_Daily_Flow_ts.csv, can be written from the\n"
    "national HYDAT database by zarvo-hydat (see zarvo-hydat --help).\n"
    "\n"
    "The manual page, zarvo(1), tells the rest: the files read and written, the\n"
    "order of piped answers, the exit statuses, the warnings and the notes.\n";

namespace {

// Each row gives the name, the short form if there is one, and whether a value follows. -C has no
// long form and so stands in both columns. A row added here also needs a branch in parse_options:
// without one it reaches the final else, and its value is stored as the folder.
const cli::Option kOptions[] = {
    {"--help", "-h"},
    {"--version"},
    {"--natural"},
    {"--recorded"},
    {"--quiet", "-q"},
    {"--warnings"},
    {"--first-year", {}, true},
    {"--last-year", {}, true},
    {"--table", {}, true},
    {"--coord-system", {}, true},
    {"-C", "-C", true},
    {"--report", {}, true},
    {"--initial-levels", {}, true},
    {"--check"},
};

// Built with ZARVO_REPORT off (without the plotting library), zarvo writes
// no report.
#ifdef ZARVO_NO_REPORT
constexpr bool kReportBuilt = false;
#else
constexpr bool kReportBuilt = true;
#endif

}  // namespace

// A bad value is noted with line.error and the loop goes on, leaving that answer unset. Nothing is
// printed here; the caller finds the first error in `error`.
ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  cli::CommandLine line(args, kOptions, false);
  // One string per answer, kept across the whole loop and passed to line.set with the option's
  // name. --natural and --recorded share natural_by because they answer the same question.
  std::string natural_by, first_by, last_by, table_by, coord_by, folder_by, report_by, levels_by;
  // The years as numbers, needed only to compare them after the loop; the answers themselves keep
  // the text as typed.
  std::optional<int32_t> first, last;
  std::optional<std::string> levels;
  for (const cli::Argument& a : line.arguments()) {
    const std::string_view name = a.option;
    if (name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--natural" || name == "--recorded") {
      // The letters are those that the console question takes, so the dialogue treats both sources
      // alike.
      line.set(o.answers.natural, name, name == "--natural" ? "y" : "n", natural_by);
    } else if (name == "--quiet") {
      o.quiet = true;
    } else if (name == "--check") {
      o.check = true;
    } else if (name == "--warnings") {
      // Accepted as before; the warnings are always on now.
    } else if (name == "--first-year" || name == "--last-year") {
      const bool is_first = name == "--first-year";
      // Without a valid year neither the number nor the text is stored, so the comparison after
      // the loop never sees half an answer.
      std::optional<int32_t> year = line.year(a);
      if (!year) continue;
      (is_first ? first : last) = year;
      line.set(is_first ? o.answers.first_year : o.answers.last_year, name, a.value,
               is_first ? first_by : last_by);
    } else if (name == "--table") {
      // The text itself is compared, not a number, so "01" is refused as well as "4".
      if (a.value != "1" && a.value != "2" && a.value != "3") {
        line.error("--table: '" + a.value + "' is not 1, 2 or 3");
        continue;
      }
      line.set(o.answers.table, name, a.value, table_by);
    } else if (name == "--coord-system") {
      line.set(o.answers.coord_system, name, a.value, coord_by);
    } else if (name == "--report") {
      // --report stays in the option table even in a build without the report, so that the user is
      // told the reason.
      if (!kReportBuilt) {
        line.error(
            "--report: this zarvo was built without the coverage report (ZARVO_REPORT off, "
            "without the plotting library libjs-dygraphs)");
        continue;
      }
      line.set(o.report, name, a.value, report_by);
    } else if (name == "--initial-levels") {
      // `levels` is kept apart from the options as text, and is turned into the enum once the loop
      // is over.
      if (a.value != "table" && a.value != "recorded") {
        line.error("--initial-levels: '" + a.value + "' is not table or recorded");
        continue;
      }
      line.set(levels, name, a.value, levels_by);
    } else {
      // The only option left in the table at this point is -C.
      line.set(o.folder, name, a.value, folder_by);
    }
  }
  // Tested only when both years came as options; otherwise the dialogue warns of a reversed range.
  // 1980 with 1975 is an error, while 1995 with 1995 is a run of one year.
  if (first && last && *first > *last)
    line.error("--first-year " + *o.answers.first_year + " is after --last-year " +
               *o.answers.last_year);
  // An option that was not given leaves `levels` empty, which does not equal "recorded", so the
  // default in Options stands.
  if (levels == "recorded") o.initial_levels = InitialLevels::kRecorded;
  // A check foretells a run that asks nothing: the answers are its to know.
  if (o.check && !o.answers.scripted())
    line.error(
        "--check: needs --natural or --recorded, --first-year, --last-year and --table (a "
        "check answers the run's questions from the options)");
  // Has to come after every check that can record an error: "zarvo --help --table 9" should show
  // the help and not complain about the table.
  if (o.help || o.version) line.clear_error();
  p.error = line.first_error();
  return p;
}

}  // namespace zarvo::driver
