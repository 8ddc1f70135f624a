/*
 * Checks the option parser by table: each case pairs an argument list with one expected line of
 * text. A helper parses the list and flattens the result into that line, or into the error text
 * after "error: ", so a single string comparison covers accepted and refused command lines alike.
 * Error wording is compared in full, and rewording a message in the parser means changing its case
 * here.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::driver {
namespace {

// What the options give, as one line: the answers, the folder, quiet and
// the report; or the error.
std::string parsed(const std::vector<std::string>& args) {
  ParsedOptions p = parse_options(args);
  // An error hides whatever options were parsed beside it, so a refused case shows nothing of
  // them.
  if (!p.error.empty()) return "error: " + p.error;
  const Options& o = p.options;
  const Answers& a = o.answers;
  // An absent value prints as "-", which keeps every position filled; an option given the value
  // "-" would look the same.
  auto v = [](const std::optional<std::string>& s) { return s ? *s : std::string("-"); };
  // Seven values have fixed places, with " quiet" squeezed in before the last, the report; flags
  // appear only when set. For example, -q with -C dir and --report rep ends in "dir quiet rep".
  // Help and version are not printed, so a help case shows only that no error came back.
  return v(a.natural) + " " + v(a.first_year) + " " + v(a.last_year) + " " + v(a.table) + " " +
         v(a.coord_system) + " " + v(o.folder) + (o.quiet ? " quiet" : "") + " " + v(o.report) +
         (a.scripted() ? " scripted" : "") +
         (o.initial_levels == InitialLevels::kRecorded ? " recorded-levels" : "") +
         (o.check ? " check" : "");
}

TEST(Options, MapArgumentsToAnswersOrToTheExactError) {
  struct Case {
    // Holds no program name: the first element is already read as an argument, as the case with
    // "2001" alone shows.
    std::vector<std::string> args;
    std::string want;
  };
  const Case cases[] = {
      {{}, "- - - - - - -"},
      {{"--recorded", "--first-year", "1975", "--last-year=1980", "--table", "1"},
       "n 1975 1980 1 - - - scripted"},
      {{"--natural", "-q", "-C", "dir", "--report", "rep", "--coord-system", "UTM"},
       "y - - - UTM dir quiet rep"},
      {{"-Cdir", "--warnings", "--table=2", "--table", "2"}, "- - - 2 - dir -"},
      {{"--table", "4"}, "error: --table: '4' is not 1, 2 or 3"},
      {{"--first-year", "2001", "--last-year", "2000"},
       "error: --first-year 2001 is after --last-year 2000"},
      {{"--last-year", "16"},
       "error: --last-year: '16' is not a year of four digits (1000 to 9999; the yearly files "
       "are named YYYY0101_rel.tb0)"},
      {{"--natural", "--recorded"}, "error: --recorded: contradicts --natural"},
      {{"--coord-system", "UTM\r"}, "error: --coord-system: 'UTM\r' holds a control character"},
      {{"2001"}, "error: unknown argument '2001'"},
      {{"--frobnicate", "--help"}, "- - - - - - -"},  // help is always shown
      {{"--initial-levels", "recorded", "--initial-levels=recorded"},
       "- - - - - - - recorded-levels"},
      {{"--initial-levels", "table"}, "- - - - - - -"},
      {{"--initial-levels", "x"}, "error: --initial-levels: 'x' is not table or recorded"},
      {{"--initial-levels", "Recorded"},
       "error: --initial-levels: 'Recorded' is not table or recorded"},
      {{"--initial-levels", "table", "--initial-levels", "recorded"},
       "error: --initial-levels: given twice with different values, 'table' and 'recorded'"},
      {{"--initial-levels"}, "error: --initial-levels: needs a value"},
      {{"--check", "--natural", "--first-year", "1975", "--last-year", "1980", "--table=3"},
       "y 1975 1980 3 - - - scripted check"},
      // A check asks no question of its own: without every answer it is
      // refused, whichever is missing; a wrong value is named first.
      {{"--check", "--first-year", "1975", "--last-year", "1980", "--table", "1"},
       "error: --check: needs --natural or --recorded, --first-year, --last-year and --table "
       "(a check answers the run's questions from the options)"},
      {{"--recorded", "--first-year", "1975", "--last-year", "1980", "--check"},
       "error: --check: needs --natural or --recorded, --first-year, --last-year and --table "
       "(a check answers the run's questions from the options)"},
      {{"--check", "--table", "7"}, "error: --table: '7' is not 1, 2 or 3"},
      {{"--check", "--help"}, "- - - - - - - check"},
  };
  // EXPECT_EQ lets the remaining cases run after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(parsed(c.args), c.want);
}

}  // namespace
}  // namespace zarvo::driver
