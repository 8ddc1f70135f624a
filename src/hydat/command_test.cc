/*
 * Checks parse_command without running an export. The helper parsed flattens a Command into one
 * line of text, or gives the error instead, so that a table of argument lists and expected strings
 * covers both outcomes with a single comparison.
 */
#include "hydat/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::hydat {
namespace {

// What the command line gives, as one line; or the error.
std::string parsed(const std::vector<std::string>& args) {
  Parsed p = parse_command(args);
  // An error hides the rest of the Command, so an error case says nothing of the fields filled in
  // before it.
  if (!p.error.empty()) return "error: " + p.error;
  const Command& c = p.command;
  // A dash stands for --rules not given. The folder is shown even when it is the default, which is
  // why many expected lines hold a dot.
  std::string s = c.db + " " + c.rules.value_or("-") + " " + c.request.out_dir;
  for (const std::string& id : c.request.stations) s += " " + id;
  // The ends of the int32_t range mean that no bound was given. With --last-year=2000 alone the
  // line is "h.db - . to 2000", without a "from".
  if (c.request.first_year > INT32_MIN) s += " from " + std::to_string(c.request.first_year);
  if (c.request.last_year < INT32_MAX) s += " to " + std::to_string(c.request.last_year);
  if (c.request.levels) s += " levels";
  if (c.request.levels_datum) s += " in datum " + std::to_string(*c.request.levels_datum);
  if (c.request.replace) s += " replacing";
  return s;
}

TEST(HydatCommandLine, MapsArgumentsToTheExportOrToTheExactError) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  // The error texts are compared whole, so a change of wording in parse_command or in the cli code
  // has to be made here too.
  const Case cases[] = {
      {{"--db", "Hydat.sqlite3", "05AB001", "05ab002"}, "Hydat.sqlite3 - . 05AB001 05ab002"},
      {{"--db=h.db", "--rules", "r.csv", "--out", "dir", "--first-year", "1990"},
       "h.db r.csv dir from 1990"},
      {{"--db", "h.db", "--last-year=2000"}, "h.db - . to 2000"},
      {{"05AB001"}, "error: --db: not given (the HYDAT database to read, --db PATH)"},
      {{"--db", "a", "--db", "b"}, "error: --db: given twice with different values, 'a' and 'b'"},
      {{"--db", "h.db", "--first-year", "90"},
       "error: --first-year: '90' is not a year of four digits (1000 to 9999; the yearly files "
       "are named YYYY0101_rel.tb0)"},
      {{"--db", "h.db", "-x"}, "error: unknown argument '-x'"},
      {{"--db", "h.db", "--levels"}, "h.db - . levels"},
      {{"--db", "h.db", "--replace", "05AB001"}, "h.db - . 05AB001 replacing"},
      {{"--db", "h.db", "--replace=yes"}, "error: unknown argument '--replace=yes'"},
      {{"--db", "h.db", "--levels", "--levels-datum", "35", "--levels-datum=35"},
       "h.db - . levels in datum 35"},
      {{"--db", "h.db", "--levels-datum", "35"},
       "error: --levels-datum: given without --levels (it is the datum of the water levels "
       "--levels writes)"},
      {{"--db", "h.db", "--levels", "--levels-datum", "GSC"},
       "error: --levels-datum: 'GSC' is not a datum number (a DATUM_ID of HYDAT's DATUM_LIST)"},
      {{"--db", "h.db", "--levels", "--levels-datum", "35", "--levels-datum", "605"},
       "error: --levels-datum: given twice with different values, '35' and '605'"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.args), c.want);
}

}  // namespace
}  // namespace zarvo::hydat
