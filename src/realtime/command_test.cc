/*
 * Checks parse_command through a table: each row holds arguments and one line of text, which is
 * either the request written out or the exact error. The source, the rules file and the output
 * directory are always part of that line, while the other request fields appear only when they
 * differ from their defaults. A row therefore also fails when an argument changes a field it
 * should leave alone.
 */
#include "realtime/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stationfiles/supplementary.h"

namespace zarvo::realtime {
namespace {

// What the command line gives, as one line; or the error.
std::string parsed(const std::vector<std::string>& args) {
  Parsed p = parse_command(args);
  // An error hides the request, so the error rows say nothing about what was filled in before
  // parsing stopped.
  if (!p.error.empty()) return "error: " + p.error;
  const Request& r = p.command.request;
  // Indexed by the value of Source, so the order must follow the enum's; a new enumerator without
  // an entry here would read past the array.
  static const char* kSources[] = {"web", "datamart", "files"};
  std::string s = std::string(kSources[static_cast<int>(r.source)]) + " " + r.rules.value_or("-") +
                  " " + r.out_dir;
  for (const std::string& id : r.stations) s += " " + id;
  for (const std::string& f : r.files) s += " file " + f;
  if (r.from) s += " from " + stationfiles::date_text(*r.from);
  if (r.to) s += " to " + stationfiles::date_text(*r.to);
  if (r.url) s += " url " + *r.url;
  if (r.utc_offset) s += " offset " + std::to_string(*r.utc_offset);
  if (r.station_list) s += " list " + *r.station_list;
  // The exact comparison holds because Request's default is the same literal, 0.9. std::to_string
  // writes six decimals, hence 0.500000 in the table.
  if (r.min_coverage != 0.9) s += " coverage " + std::to_string(r.min_coverage);
  if (r.levels) s += " levels";
  if (r.timeout != 30) s += " timeout " + std::to_string(r.timeout);
  return s;
}

TEST(RealtimeCommandLine, MapsArgumentsToTheRequestOrToTheExactError) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  // 29 February passes for 2024, a leap year, and fails for 2023. In the last row --help comes
  // with a bad date and still gives no error, with `from` unset.
  const Case cases[] = {
      {{"08MF005", "05aa008"}, "web - . 08MF005 05aa008"},
      {{"--rules", "r.csv", "--out", "d", "--from", "2024-02-29", "--to=2024-03-01", "--levels"},
       "web r.csv d from 2024-02-29 to 2024-03-01 levels"},
      {{"--datamart", "--url", "http://127.0.0.1:8000", "--station-list", "list.csv", "X1"},
       "datamart - . X1 url http://127.0.0.1:8000 list list.csv"},
      {{"--files", "a.csv", "--files", "b.csv", "--utc-offset", "-03:30", "--min-coverage", "0.5",
        "--timeout", "5", "X1"},
       "files - . X1 file a.csv file b.csv offset -12600 coverage 0.500000 timeout 5"},
      {{"--from", "2023-02-29"}, "error: --from: '2023-02-29' is not a date (YYYY-MM-DD)"},
      {{"--from", "2024-03-02", "--to", "2024-03-01"},
       "error: --from 2024-03-02 is after --to 2024-03-01"},
      {{"--files", "a.csv", "--datamart"},
       "error: --files: given with --datamart; give one or the other"},
      {{"--files", "a.csv", "--url", "http://127.0.0.1:1"},
       "error: --url: given with --files (which downloads nothing)"},
      {{"--url", "ftp://x"}, "error: --url: 'ftp://x' is not an http or https address"},
      {{"--utc-offset", "UTC-04:00"},
       "error: --utc-offset: 'UTC-04:00' is not an offset from UTC (+HH:MM or -HH:MM)"},
      {{"--min-coverage", "1.5"},
       "error: --min-coverage: '1.5' is not a share of the day from 0 to 1"},
      {{"--timeout", "0"}, "error: --timeout: '0' is not a number of seconds from 1 to 3600"},
      {{"--rules", "r.csv", "X1"},
       "error: --rules: given with station identifiers; give one or the other"},
      {{"--help", "--from", "bad"}, "web - ."},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.args), c.want) << c.args[0];
}

}  // namespace
}  // namespace zarvo::realtime
