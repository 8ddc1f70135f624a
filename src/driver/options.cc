#include "driver/options.h"

#include <cstdint>
#include <string_view>

#include "ensim/yearly_file.h"
#include "textio/free_form_in.h"

namespace zarvo::driver {

const char* const kUsageLine =
    "usage: zarvo [--natural | --recorded] [--first-year Y] [--last-year Y] [--table N] "
    "[--coord-system NAME] [-C DIR] [-q] [--report DIR]\n";

const char* const kHelp =
    "usage: zarvo [--natural | --recorded] [--first-year Y] [--last-year Y] [--table N]\n"
    "             [--coord-system NAME] [-C DIR] [-q] [--report DIR]\n"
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
    "  --warnings             accepted for older scripts: the warnings are always on\n"
    "\n"
    "Example:\n"
    "  zarvo -C ~/models/basin/resrl/WSC_data --recorded --first-year 1975 \\\n"
    "        --last-year 1980 --table 1 </dev/null\n"
    "\n"
    "The station files it reads, <ID>_Daily_Flow_ts.csv, can be written from the\n"
    "national HYDAT database by zarvo-hydat (see zarvo-hydat --help).\n";

namespace {

// Keeps the first usage error, and refuses an answer given twice in two
// different ways.
class Parser {
 public:
  explicit Parser(ParsedOptions& p) : p_(p) {}

  void error(std::string text) {
    if (p_.error.empty()) p_.error = std::move(text);
  }

  // Sets an answer; `earlier` is the option that set it before, if any.
  void answer(std::optional<std::string>& slot, std::string_view option, std::string value,
              std::string& earlier) {
    if (slot && *slot != value) {
      if (earlier != option)
        error(std::string(option) + ": contradicts " + earlier);
      else
        error(std::string(option) + ": given twice with different values, '" + *slot + "' and '" +
              value + "'");
      return;
    }
    slot = std::move(value);
    earlier = std::string(option);
  }

  std::string natural_by, first_by, last_by, table_by, coord_by, folder_by, report_by;

 private:
  ParsedOptions& p_;
};

// What is wrong with a year: it must be a whole number of four digits,
// since the yearly files are named by it. Empty when nothing is.
std::string year_problem(std::string_view text) {
  std::optional<int64_t> v = textio::parse_integer(text);
  if (!v) return "'" + std::string(text) + "' is not a whole number";
  if (!ensim::year_can_be_named(*v))
    return "'" + std::string(text) +
           "' is not a year of four digits (1000 to 9999; the yearly files are named "
           "YYYY0101_rel.tb0)";
  return {};
}

// A byte below a blank, or DEL: a line end, a tab, an escape.
bool has_control_character(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions p;
  Options& o = p.options;
  Parser parse(p);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--natural" || arg == "--recorded") {
      parse.answer(o.answers.natural, arg, arg == "--natural" ? "y" : "n", parse.natural_by);
    } else if (arg == "-q" || arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--warnings") {
      // Accepted as before; the warnings are always on now.
    } else if (arg.empty() || arg[0] != '-') {
      parse.error("unknown argument '" + std::string(arg) + "'");
    } else {
      // An option with a value: "--name value", "--name=value", "-C DIR", "-CDIR".
      std::string_view name = arg;
      std::optional<std::string> value;
      if (arg.size() > 2 && arg.substr(0, 2) == "-C") {
        name = "-C";
        value = std::string(arg.substr(2));
      } else if (std::size_t eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = std::string(arg.substr(eq + 1));
      }
      if (name != "--first-year" && name != "--last-year" && name != "--table" &&
          name != "--coord-system" && name != "-C" && name != "--report") {
        parse.error("unknown argument '" + std::string(arg) + "'");
        continue;
      }
      if (!value) {
        if (i + 1 >= args.size()) {
          parse.error(std::string(name) + ": needs a value");
          continue;
        }
        value = args[++i];
      }
      if (value->empty()) {
        parse.error(std::string(name) + ": needs a value");
      } else if (has_control_character(*value)) {
        // It would go on as it stands: a line end in a coordinate system's
        // name becomes lines of the yearly files' headers.
        parse.error(std::string(name) + ": '" + *value + "' holds a control character");
      } else if (name == "--first-year" || name == "--last-year") {
        if (std::string wrong = year_problem(*value); !wrong.empty()) {
          parse.error(std::string(name) + ": " + wrong);
          continue;
        }
        bool first = name == "--first-year";
        parse.answer(first ? o.answers.first_year : o.answers.last_year, name, *value,
                     first ? parse.first_by : parse.last_by);
      } else if (name == "--table") {
        if (*value != "1" && *value != "2" && *value != "3") {
          parse.error("--table: '" + *value + "' is not 1, 2 or 3");
          continue;
        }
        parse.answer(o.answers.table, name, *value, parse.table_by);
      } else if (name == "--coord-system") {
        parse.answer(o.answers.coord_system, name, *value, parse.coord_by);
      } else if (name == "--report") {
        parse.answer(o.report, name, *value, parse.report_by);
      } else {
        parse.answer(o.folder, name, *value, parse.folder_by);
      }
    }
  }
  if (o.help || o.version) {
    p.error.clear();
    return p;
  }
  const Answers& a = o.answers;
  if (p.error.empty() && a.first_year && a.last_year &&
      *textio::parse_integer(*a.first_year) > *textio::parse_integer(*a.last_year))
    parse.error("--first-year " + *a.first_year + " is after --last-year " + *a.last_year);
  return p;
}

}  // namespace zarvo::driver
