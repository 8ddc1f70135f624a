/*
 * Checks CommandLine by comparing what it reads, and the first error it keeps, with exact texts.
 * The first test flattens both into one string through read(), so each case fixes order, values
 * and error together. The second calls set() and year() on lines built from no arguments.
 */
#include "base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::cli {
namespace {

// -C stands in both name fields, so its arguments come back as "-C".
const Option kOptions[] = {{"--quiet", "-q"}, {"--table", {}, true}, {"-C", "-C", true}};

// Each argument as "option=value" (or the operand alone), and the error.
std::string read(const std::vector<std::string>& args, bool operands = true) {
  // Reading goes on after an error: "-x --table 1" still yields --table=1 beside the error about
  // -x.
  CommandLine line(args, kOptions, operands);
  std::string s;
  for (const Argument& a : line.arguments())
    s += (a.option.empty() ? a.value : std::string(a.option) + "=" + a.value) + " ";
  return s + "| " + line.first_error();
}

TEST(CommandLine, ReadsEveryFormOfAnOptionAndSaysWhatIsWrongInOneStyle) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  // "--tab" is not taken as a prefix of "--table", and the "1" after it stays an operand.
  const Case cases[] = {
      {{"--table", "2", "--table=3", "-q", "--quiet"}, "--table=2 --table=3 --quiet= --quiet= | "},
      {{"-C", "dir", "-Cother", "x.csv"}, "-C=dir -C=other x.csv | "},
      {{"--table"}, "| --table: needs a value"},
      {{"--table="}, "| --table: needs a value"},
      {{"--table", "a\nb"}, "| --table: 'a\nb' holds a control character"},
      {{"--tab", "1"}, "1 | unknown argument '--tab'"},
      {{"-x", "--table", "1"}, "--table=1 | unknown argument '-x'"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.args), c.want);
  EXPECT_EQ(read({"x.csv"}, false), "| unknown argument 'x.csv'");
}

TEST(CommandLine, AnswersAndYearsFollowOneRule) {
  CommandLine line({}, kOptions, false);
  std::optional<std::string> slot;
  std::string by;
  line.set(slot, "--natural", "y", by);
  line.set(slot, "--natural", "y", by);  // the same answer twice is one answer
  EXPECT_EQ(line.first_error(), "");
  // `by` still holds --natural here, which is how the error can name both options.
  line.set(slot, "--recorded", "n", by);
  EXPECT_EQ(line.first_error(), "--recorded: contradicts --natural");

  struct Case {
    const char* value;
    std::optional<int32_t> year;
    const char* error;
  };
  // "999" and "-2001" are whole numbers out of range, so their error differs from that of "19x0".
  const Case years[] = {
      {"1995", 1995, ""},
      {"+2001", 2001, ""},
      {"19x0", std::nullopt, "--first-year: '19x0' is not a whole number"},
      {"999", std::nullopt,
       "--first-year: '999' is not a year of four digits (1000 to 9999; the yearly files are "
       "named YYYY0101_rel.tb0)"},
      {"-2001", std::nullopt,
       "--first-year: '-2001' is not a year of four digits (1000 to 9999; the yearly files are "
       "named YYYY0101_rel.tb0)"},
  };
  for (const Case& c : years) {
    // A fresh line for each case, since a kept error would hide the next one.
    CommandLine l({}, kOptions, false);
    EXPECT_EQ(l.year({"--first-year", c.value}), c.year) << c.value;
    EXPECT_EQ(l.first_error(), c.error);
  }
}

}  // namespace
}  // namespace zarvo::cli
