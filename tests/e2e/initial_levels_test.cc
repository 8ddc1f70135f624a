// The initial lake levels taken from the recorded water levels
// (--initial-levels recorded), end to end on the real survey downloads: the
// level files' InitialElevation against a reading of the files' water-level
// rows done here, by calendar dates; the run log's records and the
// warnings; and, without the option, not a byte changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

namespace chr = std::chrono;

const fs::path kDownloads = fs::path(ZARVO_TEST_DATA) / "wsc" / "wateroffice";

// A lake of the test project: its identifier, its station file (empty: none)
// and coefficient 6.
struct Lake {
  std::string id;
  std::string file;
  std::string coeff6;
};

// The water levels of a station file by date: none for an empty value; of
// rows of one date the last.
using Levels = std::map<chr::sys_days, std::optional<double>>;

Levels levels_of(const std::string& text, const std::string& id) {
  Levels levels;
  static const std::regex row("([^,]*),2,(\\d{4})/(\\d{2})/(\\d{2}),([^,]*),.*");
  for (const std::string& line : lines_of(text)) {
    std::smatch m;
    if (!std::regex_match(line, m, row) || m[1] != id) continue;
    const chr::year_month_day date{chr::year(std::stoi(m[2])),
                                   chr::month(static_cast<unsigned>(std::stoi(m[3]))),
                                   chr::day(static_cast<unsigned>(std::stoi(m[4])))};
    levels[chr::sys_days(date)] =
        m[5].length() == 0 ? std::nullopt : std::optional<double>(std::stod(m[5]));
  }
  return levels;
}

// A number as the level file writes it (F12.3 of the single-precision value).
std::string f12_3(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%12.3f", static_cast<double>(static_cast<float>(v)));
  return s;
}

// The day whose level stands for 1 January of `year`: that day, or the
// nearest within 15 days with a level, the earlier of two as near.
std::optional<chr::sys_days> day_taken(const Levels& levels, int year) {
  const chr::sys_days first = chr::year(year) / chr::January / 1;
  for (int k = 0; k <= 15; ++k)
    for (chr::sys_days d : {first - chr::days(k), first + chr::days(k)}) {
      auto it = levels.find(d);
      if (it != levels.end() && it->second) return d;
    }
  return std::nullopt;
}

std::string date_text(chr::sys_days d) {
  const chr::year_month_day ymd(d);
  char s[16];
  std::snprintf(s, sizeof s, "%04d/%02u/%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return s;
}

// The rows of a level file (after :endHeader).
std::vector<std::string> rows_of(const std::string& pt2) {
  std::vector<std::string> lines = lines_of(pt2);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind(":endHeader", 0) != 0) ++at;
  return std::vector<std::string>(lines.begin() + static_cast<long>(at) + 1, lines.end());
}

std::string without_creation_date(const std::string& text) {
  static const std::regex creation(":CreationDate       [^\r]*\r\n");
  return std::regex_replace(text, creation, ":CreationDate       <clock>\r\n");
}

std::string level_file(const Project& p, int year) {
  return p.read(p.root() / "level" / (std::to_string(year) + "0101_ill.pt2"));
}
std::string release_file(const Project& p, int year) {
  return p.read(p.root() / "resrl" / (std::to_string(year) + "0101_rel.tb0"));
}

// 02GC002's download with its identifier changed and rows emptied or taken
// out around some turns of the year, for the nearest day and the tie:
//   2005: 30 December to 3 January empty, so 29 December (3 days before)
//         and 4 January (3 after) are as near: the earlier;
//   2009: 1 January taken out, so 31 December 2008 (day 366 of a leap year)
//         and 2 January are as near: the earlier;
//   2013: 22 December to 10 January empty: 11 January (10 days after) is
//         nearer than 21 December (11 before);
//   2014: every day but 16 January empty: 15 days after;
//   2015: every day from 17 December to 16 January empty (17 January and
//         16 December are not near enough): coefficient 6.
std::string edited_download(const std::string& id) {
  std::string text = read_file(kDownloads / "02GC002.csv");
  std::string out;
  static const std::regex row("02GC002,2,(\\d{4})/(\\d{2})/(\\d{2}),([^,]*),(.*)");
  for (const std::string& line : lines_of(text)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) {
      out += std::regex_replace(line, std::regex("^02GC002,"), id + ",") + "\r\n";
      continue;
    }
    const int y = std::stoi(m[1]), mo = std::stoi(m[2]), d = std::stoi(m[3]);
    // Days from 1 January of the year the day is near (December counts
    // toward the next year); 99 for a day near none.
    const int year = mo == 12 ? y + 1 : y;
    const int before = mo == 12 ? 32 - d : mo == 1 ? -(d - 1) : 99;
    bool empty = false;
    if (year == 2005) empty = (before >= -2 && before <= 2);
    if (year == 2009 && mo == 1 && d == 1) continue;
    if (year == 2013) empty = (before >= -9 && before <= 10);
    if (year == 2014) empty = (before >= -14 && before <= 15);
    if (year == 2015) empty = (before >= -15 && before <= 15);
    out += id + ",2," + m[1].str() + "/" + m[2].str() + "/" + m[3].str() + "," +
           (empty ? std::string() : m[4].str()) + "," + m[5].str() + "\r\n";
  }
  return out;
}

// The test project: the real downloads, an explorer export without
// water-level rows, the edited download and a lake without any file; the
// sub-basin list writes them in another order (lake 1 twice, lake 8 not).
const std::vector<Lake> kLakes = {
    {"02GA047", "02GA047.csv", "111.111"},
    {"02GC002", "02GC002.csv", "222.222"},
    {"04JD005", "", "333.333"},  // the explorer export, written below
    {"02GE007", "02GE007.csv", "444.444"},
    {"02GG013", "02GG013.csv", "555.555"},
    {"02GC00E", "", "666.666"},             // the edited download
    {"01ZZ001", "", "777.777"},             // no station file
    {"02GC002", "02GC002.csv", "888.888"},  // not written
};
const std::vector<int> kOrder = {6, 1, 2, 3, 4, 5, 7, 1};
constexpr int kFirst = 2001, kLast = 2019;

void write_project(const Project& p) {
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < kLakes.size(); ++k)
    rows.push_back("-80." + std::to_string(k) + ",43.5," + std::to_string(k + 1) + "," +
                   kLakes[k].id + ",0,0,0,0,0," + kLakes[k].coeff6 + ",1.5,2.5");
  p.write("lake_rules.csv", rules_table(rows));
  std::string order;
  for (int k : kOrder) order += std::to_string(k) + "\r\n";
  p.write("sub_basin_lakes.txt", order);
  for (const Lake& l : kLakes)
    if (!l.file.empty()) p.write(l.id + "_Daily_Flow_ts.csv", read_file(kDownloads / l.file));
  p.write("04JD005_Daily_Flow_ts.csv",
          read_file(fs::path(ZARVO_TEST_DATA) / "wsc/ecde/04JD005_Daily_Flow_ts.csv"));
  p.write("02GC00E_Daily_Flow_ts.csv", edited_download("02GC00E"));
}

// The water levels of lake k (1-based) as its file gives them.
Levels lake_levels(const Project& p, int k) {
  const Lake& l = kLakes[static_cast<std::size_t>(k - 1)];
  if (!p.exists(l.id + "_Daily_Flow_ts.csv")) return {};
  return levels_of(p.read(l.id + "_Daily_Flow_ts.csv"), l.id);
}

RunResult run_with(const Project& p, const std::vector<std::string>& options,
                   const std::string& answers_text) {
  std::vector<std::string> argv = {ZARVO_BINARY};
  argv.insert(argv.end(), options.begin(), options.end());
  return run_program(argv, p.wsc(), answers_text);
}

TEST(InitialLevels, TheLevelFilesTakeTheRecordedLevelOfTheFirstOfJanuaryOrTheNearestDay) {
  Project plain, recorded;
  write_project(plain);
  write_project(recorded);
  const std::string answers_text = answers(kFirst, kLast);
  RunResult a = plain.run(answers_text);
  RunResult b = run_with(recorded, {"--initial-levels", "recorded"}, answers_text);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);

  // The level files: InitialElevation by the reading above, every other
  // byte as without the option; the release files unchanged.
  std::vector<Levels> levels;
  for (int k = 1; k <= static_cast<int>(kLakes.size()); ++k)
    levels.push_back(lake_levels(recorded, k));
  std::map<std::string, int> taken;      // how each level was found, to see every rule at work
  std::vector<std::string> log_records;  // the run-log records expected, in order
  for (int year = kFirst; year <= kLast; ++year) {
    const std::string pt2 = without_creation_date(level_file(recorded, year));
    const std::string plain_pt2 = without_creation_date(level_file(plain, year));
    const std::vector<std::string> got = rows_of(pt2), want = rows_of(plain_pt2);
    ASSERT_EQ(got.size(), kOrder.size());
    EXPECT_EQ(pt2.substr(0, pt2.find(":endHeader")),
              plain_pt2.substr(0, plain_pt2.find(":endHeader")));
    std::vector<std::string> records;
    for (std::size_t j = 0; j < kOrder.size(); ++j) {
      const int k = kOrder[j];
      const Lake& lake = kLakes[static_cast<std::size_t>(k - 1)];
      const Levels& l = levels[static_cast<std::size_t>(k - 1)];
      std::optional<chr::sys_days> day = day_taken(l, year);
      const std::string expected = day ? f12_3(*l.at(*day)) : f12_3(std::stod(lake.coeff6));
      EXPECT_EQ(got[j].substr(31, 12), expected) << lake.id << " " << year;
      EXPECT_EQ(got[j].substr(0, 31) + got[j].substr(43),
                want[j].substr(0, 31) + want[j].substr(43));
      if (!day) {
        ++taken["coefficient 6"];
        continue;
      }
      const chr::sys_days first = chr::year(year) / chr::January / 1;
      ++taken[*day == first ? "1 January" : *day < first ? "before" : "after"];
      char lake_number[16];
      std::snprintf(lake_number, sizeof lake_number, "%12d", k);
      log_records.push_back(" Recorded level of lake" + std::string(lake_number) + " " + lake.id +
                            " on " + date_text(*day));
      log_records.back() += "|" + std::to_string(*l.at(*day));
    }
    EXPECT_EQ(without_creation_date(release_file(recorded, year)),
              without_creation_date(release_file(plain, year)));
  }
  // The real files give the levels of 1 January, of 31 December 2017 for
  // 2018, coefficient 6 where their levels begin later or end earlier; the
  // edited one the nearest days.
  EXPECT_GT(taken["1 January"], 50);
  EXPECT_GT(taken["before"], 5);
  EXPECT_GT(taken["after"], 1);
  EXPECT_GT(taken["coefficient 6"], 20);
  // The edited download (output position 1) by the figures of its rows.
  const std::pair<int, const char*> edited[] = {{2005, "       6.128"},
                                                {2009, "       6.516"},
                                                {2013, "       6.549"},
                                                {2014, "       6.406"},
                                                {2015, "     666.666"}};
  for (auto [year, level] : edited)
    EXPECT_EQ(rows_of(level_file(recorded, year))[0].substr(31, 12), level) << year;

  // The run log: the plain run's, and after the close report of each
  // level file one record per output position that took a recorded level.
  const std::vector<std::string> log = lines_of(recorded.read("Zarvo_info.txt"));
  std::vector<std::string> rest;
  std::size_t next = 0;
  for (const std::string& line : log) {
    if (line.rfind(" Recorded level of lake", 0) != 0) {
      rest.push_back(line);
      continue;
    }
    ASSERT_LT(next, log_records.size()) << line;
    const std::string& want = log_records[next++];
    const std::size_t bar = want.find('|');
    ASSERT_EQ(line.size(), 72u) << line;
    EXPECT_EQ(line.substr(0, 57), want.substr(0, bar));
    EXPECT_EQ(std::stof(line.substr(57)), std::stof(want.substr(bar + 1))) << line;
    EXPECT_TRUE(rest.back().rfind(" Closed unit          999", 0) == 0 ||
                rest.back().rfind(" Recorded", 0) == 0);
  }
  EXPECT_EQ(next, log_records.size());
  EXPECT_EQ(rest, lines_of(plain.read("Zarvo_info.txt")));

  // The warnings: a lake once (lake 1 too, though written twice), naming
  // the years that take coefficient 6; nothing else changes on standard
  // error.
  std::vector<std::string> added, mixed;
  for (const std::string& w : b.warnings)
    if (w.find("InitialElevation mixes") != std::string::npos)
      mixed.push_back(w);
    else if (w.find("InitialElevation") != std::string::npos)
      added.push_back(w);
  EXPECT_EQ(b.warnings.size(), a.warnings.size() + added.size() + mixed.size());
  // Every lake but those without a level takes levels of some metres in
  // some years and a coefficient 6 of hundreds in the others.
  EXPECT_EQ(mixed.size(), 5u) << b.err;
  EXPECT_EQ(b.specified_err, a.specified_err);
  // Lake 7, without any station file, has that warning alone.
  ASSERT_EQ(added.size(), 6u) << b.err;
  EXPECT_EQ(added[0],
            "lake 6 (02GC00E): no water level recorded within 15 days of 1 January 2001, 2015, "
            "2019 among the 5843 water-level rows of its daily-flow export, so InitialElevation "
            "in the level files of those years is coefficient 6, 666.666");
  EXPECT_EQ(added[1],
            "lake 1 (02GA047): no water level recorded within 15 days of 1 January 2001-2002, "
            "2019 among the 5844 water-level rows of its daily-flow export, so InitialElevation "
            "in the level files of those years is coefficient 6, 111.111");
  EXPECT_EQ(added[3],
            "lake 3 (04JD005): its daily-flow export has no water-level row (PARAM 2), so "
            "InitialElevation in the level files of 2001-2019 is coefficient 6, 333.333");
  EXPECT_EQ(added[4],
            "lake 4 (02GE007): no water level recorded within 15 days of 1 January 2019 among the "
            "6940 water-level rows of its daily-flow export, so InitialElevation in the level "
            "file of that year is coefficient 6, 444.444");
  for (const std::string& w : b.warnings) {
    if (w.rfind("lake 7 (01ZZ001)", 0) == 0) {
      EXPECT_NE(w.find("no station file found"), std::string::npos) << w;
    }
  }
}

// A report keeps every day's level for its plots; the level files take the
// same levels, and coverage.csv gives each lake-year the level its file took.
TEST(InitialLevels, WithAReportTheLevelFilesAreTheSameAndCoverageCsvNamesEachLevelTaken) {
  Project alone, reported;
  write_project(alone);
  write_project(reported);
  const std::string answers_text = answers(2012, 2016);
  RunResult a = run_with(alone, {"--initial-levels", "recorded"}, answers_text);
  RunResult b = run_with(
      reported, {"--initial-levels", "recorded", "--report", (reported.root() / "report").string()},
      answers_text);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(reported.read("Zarvo_info.txt"), alone.read("Zarvo_info.txt"));
  for (int year = 2012; year <= 2016; ++year)
    EXPECT_EQ(without_creation_date(level_file(reported, year)),
              without_creation_date(level_file(alone, year)));

  const std::vector<std::string> csv =
      lines_of(reported.read(reported.root() / "report" / "coverage.csv"));
  ASSERT_FALSE(csv.empty());
  EXPECT_TRUE(csv[0].ends_with(",too_large,initial_level_date,initial_level")) << csv[0];
  int recorded = 0, table = 0;
  for (std::size_t r = 1; r < csv.size(); ++r) {
    static const std::regex row("(\\d+),[^,]*,(\\d{4}),.*,([^,]*),([^,]*)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(csv[r], m, row)) << csv[r];
    const int k = std::stoi(m[1]), year = std::stoi(m[2]);
    const Levels l = lake_levels(reported, k);
    const std::optional<chr::sys_days> day = day_taken(l, year);
    if (!day) {
      EXPECT_EQ(m[3].str() + "|" + m[4].str(), "|") << csv[r];
      ++table;
      continue;
    }
    std::string date = date_text(*day);
    std::replace(date.begin(), date.end(), '/', '-');
    EXPECT_EQ(m[3], date) << csv[r];
    EXPECT_EQ(std::stof(m[4]), static_cast<float>(*l.at(*day))) << csv[r];
    ++recorded;
  }
  EXPECT_EQ(recorded + table, 7 * 5);  // lake 1 once, lake 8 not written
  EXPECT_GT(recorded, 15);
  EXPECT_GT(table, 5);
}

TEST(InitialLevels, WithoutTheOptionOrWithTableEveryFileIsAsBefore) {
  Project plain, table;
  write_project(plain);
  write_project(table);
  RunResult a = plain.run(answers(2016, 2018));
  RunResult b = run_with(table, {"--initial-levels", "table"}, answers(2016, 2018));
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.out, a.out);
  // Standard error names each project's own folder.
  auto folder_named = [](std::string err, const std::string& folder) {
    for (std::size_t at; (at = err.find(folder)) != std::string::npos;)
      err.replace(at, folder.size(), "WSC");
    return err;
  };
  EXPECT_EQ(folder_named(b.err, shown_path(table.wsc())),
            folder_named(a.err, shown_path(plain.wsc())));
  EXPECT_EQ(table.read("Zarvo_info.txt"), plain.read("Zarvo_info.txt"));
  for (int year = 2016; year <= 2018; ++year) {
    EXPECT_EQ(without_creation_date(level_file(table, year)),
              without_creation_date(level_file(plain, year)));
    EXPECT_EQ(without_creation_date(release_file(table, year)),
              without_creation_date(release_file(plain, year)));
    EXPECT_EQ(rows_of(level_file(plain, year))[1].substr(31, 12), "     111.111");
  }
}

TEST(InitialLevels, ANaturalFlowsRunReadsTheExportsForTheirLevelsAlone) {
  Project plain, recorded;
  write_project(plain);
  write_project(recorded);
  const std::string natural = "y\n2017\n2018\n1\n\n";
  RunResult a = plain.run(natural);
  RunResult b = run_with(recorded, {"--initial-levels", "recorded"}, natural);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);  // no export file opened on the console
  const std::vector<std::string> rows = rows_of(level_file(recorded, 2018));
  EXPECT_EQ(rows[1].substr(31, 12), "       0.696");  // 02GA047 on 31 December 2017
  EXPECT_EQ(rows[2].substr(31, 12), "       6.144");  // 02GC002 on 31 December 2017
  EXPECT_EQ(rows[3].substr(31, 12), "     333.333");
  EXPECT_EQ(rows_of(level_file(recorded, 2017))[1].substr(31, 12), "       0.746");
  // The log: the plain run's and the records of the levels taken.
  std::string log = recorded.read("Zarvo_info.txt");
  EXPECT_NE(
      log.find(" Closed unit          999  Filename=  ..\\..\\level\\20180101_ill.pt2  \r\n"
               " Recorded level of lake           6 02GC00E on 2017/12/31   6.144000    \r\n"
               " Recorded level of lake           1 02GA047 on 2017/12/31  0.6960000    \r\n"),
      std::string::npos)
      << log;
  log = std::regex_replace(log, std::regex(" Recorded level of lake[^\r]*\r\n"), "");
  EXPECT_EQ(log, plain.read("Zarvo_info.txt"));
  EXPECT_EQ(without_creation_date(release_file(recorded, 2018)),
            without_creation_date(release_file(plain, 2018)));
}

// A small project of station files as zarvo-hydat writes them (the title
// naming the station, the datum of its levels and the release of HYDAT) and
// as the survey's downloads are (no datum named), over 2001-2004.
struct DatumLake {
  std::string id, title, coeff6;
  std::vector<std::pair<int, const char*>> levels;  // 1 January of the year, level
};

const std::vector<DatumLake> kDatumLakes = {
    {"05AA008",
     "Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - CROWSNEST RIVER AT FRANK; water levels in "
     "GEODETIC SURVEY OF CANADA DATUM (datum 35); HYDAT 1.0 of 2022-07-21",
     "40.000",
     {{2001, "1269.512"}, {2002, "1269.6"}, {2004, "1269.7"}}},
    // Coefficient 6 within a metre of the levels: the same datum.
    {"05AA009",
     "Daily Discharge (m3/s) (PARAM = 1) - 05AA009; water levels in ASSUMED DATUM (datum 10); "
     "HYDAT 1.0 of 2022-07-21",
     "4.800",
     {{2001, "3.814"}, {2002, "3.9"}, {2003, "3.85"}}},
    // A download's title: the datum is not named.
    {"05AA010",
     "Daily Discharge (m3/s) (PARAM = 1) and Daily Water Level (m) (PARAM = 2)",
     "1269.000",
     {{2001, "1.3"}, {2003, "1.31"}, {2004, "1.29"}}},
    // A recorded level every year: coefficient 6 is never written.
    {"05AA011",
     "Daily Discharge (m3/s) (PARAM = 1) - 05AA011 - LAKE X; HYDAT 1.0 of 2022-07-21",
     "999.000",
     {{2001, "2.5"}, {2002, "2.5"}, {2003, "2.5"}, {2004, "2.5"}}},
};

void write_datum_project(const Project& p) {
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < kDatumLakes.size(); ++k) {
    const DatumLake& l = kDatumLakes[k];
    rows.push_back("-114." + std::to_string(k) + ",49.5," + std::to_string(k + 1) + "," + l.id +
                   ",0,0,0,0,0," + l.coeff6 + ",0,2.5");
    std::vector<std::string> lines = {l.title, " ID,PARAM,Date,Flow,SYM"};
    for (int year = 2001; year <= 2004; ++year)
      lines.push_back(l.id + ",1," + std::to_string(year) + "/06/01,12.5,");
    for (const auto& [year, level] : l.levels)
      lines.push_back(l.id + ",2," + std::to_string(year) + "/01/01," + level + ",");
    p.write(l.id + "_Daily_Flow_ts.csv", crlf(lines));
  }
  p.write("lake_rules.csv", rules_table(rows));
}

// A lake whose level files take recorded levels in some years and a
// coefficient 6 of another datum in others is warned about, with the years
// of each, both values and the datum its title line names; the report names
// the station without what zarvo-hydat adds to the title, and the datum.
TEST(InitialLevels, ALakeWhoseLevelFilesMixRecordedLevelsAndAFarCoefficient6IsWarnedAbout) {
  Project p;
  write_datum_project(p);
  RunResult r =
      run_with(p, {"--initial-levels", "recorded", "--report", "report"}, answers(2001, 2004));
  ASSERT_EQ(r.status, 0) << r.err;
  // What the level files take, as before.
  EXPECT_EQ(rows_of(level_file(p, 2002))[0].substr(31, 12), "    1269.600");
  EXPECT_EQ(rows_of(level_file(p, 2003))[0].substr(31, 12), "      40.000");
  EXPECT_EQ(rows_of(level_file(p, 2002))[2].substr(31, 12), "    1269.000");
  std::vector<std::string> mixed;
  for (const std::string& w : r.warnings)
    if (w.find("mixes") != std::string::npos) mixed.push_back(w);
  EXPECT_EQ(mixed,
            (std::vector<std::string>{
                "lake 1 (05AA008): InitialElevation mixes two datums: the level files of "
                "2001-2002, 2004 take the recorded levels, 1269.512 to 1269.700, in GEODETIC "
                "SURVEY OF CANADA DATUM (datum 35), and that of 2003 coefficient 6, 40.000, more "
                "than a metre from their range: give coefficient 6 in the datum of the recorded "
                "levels",
                "lake 3 (05AA010): InitialElevation mixes two datums: the level files of 2001, "
                "2003-2004 take the recorded levels, 1.290 to 1.310, in the datum of its "
                "daily-flow export (which its title line does not name), and that of 2002 "
                "coefficient 6, 1269.000, more than a metre from their range: give coefficient "
                "6 in the datum of the recorded levels"}))
      << r.err;
  // Lake 2's coefficient 6 is within a metre of its levels: its year without
  // one is warned about as before, and no more.
  EXPECT_NE(std::find(r.warnings.begin(), r.warnings.end(),
                      "lake 2 (05AA009): no water level recorded within 15 days of 1 January "
                      "2004 among the 3 water-level rows of its daily-flow export, so "
                      "InitialElevation in the level file of that year is coefficient 6, 4.800"),
            r.warnings.end())
      << r.err;

  // The report: the warnings; the station names without the datum and the
  // release; the datum of the levels of each lake whose title names one.
  const std::string page = p.read("report/index.html");
  EXPECT_NE(page.find("in GEODETIC SURVEY OF CANADA DATUM (datum 35), and that of 2003"),
            std::string::npos);
  for (const char* cell :
       {"<td class=\"name\">CROWSNEST RIVER AT FRANK</td>",
        "<tr id=\"lake-2\"><td><input type=\"checkbox\" class=\"count\" data-u=\"1\" "
        "checked></td><td>2</td><td class=\"station\">05AA009</td>"
        "<td class=\"name\"></td>",
        "<td class=\"name\">LAKE X</td>",
        "{n:1,id:\"05AA008\",name:\"CROWSNEST RIVER AT FRANK\",datum:"
        "\"GEODETIC SURVEY OF CANADA DATUM (datum 35)\",part:",
        "{n:2,id:\"05AA009\",name:\"\",datum:\"ASSUMED DATUM (datum 10)\","
        "part:",
        "{n:3,id:\"05AA010\",name:\"\",part:", "{n:4,id:\"05AA011\",name:\"LAKE X\",part:"})
    EXPECT_NE(page.find(cell), std::string::npos) << cell;
  EXPECT_EQ(page.find("HYDAT 1.0"), std::string::npos);

  // A natural-flows run reads the exports for their levels alone, and their
  // title lines for the datum.
  r = run_with(p, {"--initial-levels", "recorded"}, "y\n2001\n2004\n1\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  mixed.clear();
  for (const std::string& w : r.warnings)
    if (w.find("mixes") != std::string::npos) mixed.push_back(w);
  ASSERT_EQ(mixed.size(), 2u) << r.err;
  EXPECT_NE(mixed[0].find("1269.512 to 1269.700, in GEODETIC SURVEY OF CANADA DATUM (datum 35), "),
            std::string::npos)
      << mixed[0];
}

// A recorded level too wide for the level file's F12.3 field is never
// taken (it would be written as asterisks): the nearest day with a level
// the field holds stands for 1 January, or coefficient 6, written as a run
// without recorded levels writes it; the run says so and the report agrees.
TEST(InitialLevels, ALevelTooWideForItsFieldIsPassedOverAsADayWithoutALevel) {
  Project recorded, table;
  for (const Project* p : {&recorded, &table}) {
    p->write("lake_rules.csv", rules_table({"-114.5,49.5,1,05AB001,0,0,0,0,0,6,0,2.5"}));
    p->write("05AB001_Daily_Flow_ts.csv",
             crlf({"Daily Discharge (m3/s) (PARAM = 1) - 05AB001 - A LAKE; water levels in "
                   "ASSUMED DATUM (datum 10); HYDAT 1.0 of 2022-07-21",
                   " ID,PARAM,Date,Flow,SYM", "05AB001,1,2001/06/01,12.5,",
                   "05AB001,2,2001/01/01,123456789,", "05AB001,2,2001/01/03,6.5,",
                   "05AB001,2,2002/01/01,-12345678,", "05AB001,2,2003/01/01,6.25,"}));
  }
  RunResult r = run_with(recorded, {"--initial-levels", "recorded", "--report", "report"},
                         answers(2001, 2003));
  RunResult t = table.run(answers(2001, 2003));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_EQ(rows_of(level_file(recorded, 2001))[0].substr(31, 12), "       6.500");
  EXPECT_EQ(without_creation_date(level_file(recorded, 2002)),
            without_creation_date(level_file(table, 2002)));
  EXPECT_EQ(rows_of(level_file(recorded, 2003))[0].substr(31, 12), "       6.250");
  for (int year = 2001; year <= 2003; ++year)
    EXPECT_EQ(level_file(recorded, year).find('*'), std::string::npos) << year;
  const std::string log = recorded.read("Zarvo_info.txt");
  EXPECT_NE(
      log.find(" Recorded level of lake           1 05AB001 on 2001/01/03   6.500000    \r\n"),
      std::string::npos)
      << log;
  EXPECT_EQ(log.find("2002/01/01"), std::string::npos) << log;

  std::vector<std::string> levels;
  for (const std::string& w : r.warnings)
    if (w.find("level") != std::string::npos) levels.push_back(w);
  EXPECT_EQ(levels,
            (std::vector<std::string>{
                "lake 1 (05AB001): no water level that the level file can hold recorded within "
                "15 days of 1 January 2002 among the 4 water-level rows of its daily-flow "
                "export, so InitialElevation in the level file of that year is coefficient 6, "
                "6.000",
                "lake 1 (05AB001): 2 water levels recorded near 1 January are too wide for the "
                "level file's 12-column field (F12.3), which would write them as ************, "
                "and are passed over as days without a level (the first: 2001-01-01, "
                "123456792)"}))
      << r.err;

  // The report: only the levels the files took count as recorded.
  const std::vector<std::string> csv = lines_of(recorded.read("report/coverage.csv"));
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_TRUE(csv[1].ends_with(",2001-01-03,6.5")) << csv[1];
  EXPECT_TRUE(csv[2].ends_with(",0,,")) << csv[2];
  EXPECT_TRUE(csv[3].ends_with(",2003-01-01,6.25")) << csv[3];
  const std::string page = recorded.read("report/index.html");
  EXPECT_NE(page.find("the recorded water level near 1 January in 2 of 3 lake-years"),
            std::string::npos);
  const std::string part = recorded.read("report/lakes/part-001.js");
  EXPECT_NE(part.find("i:[[\"2001-01-03\",\"6.5\"],0,[\"2003-01-01\",\"6.25\"]]"),
            std::string::npos)
      << part;
}

}  // namespace
}  // namespace zarvo::test
