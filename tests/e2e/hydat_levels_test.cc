// zarvo-hydat --levels on the small real HYDAT database: the water-level rows
// it writes against DLY_LEVELS (and, converted, against DLY_LEVELS plus
// STN_DATUM_CONVERSION's factor) as queried here; the refusals that write
// nothing; the datum on each station's line; and the one file feeding both
// the flows and the initial levels of zarvo.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

const fs::path kTinyHydat = fs::path(ZARVO_TEST_DATA) / "hydat" / "tinyhydat.sqlite3";

// A copy of the small database in the project's folder, `sql` run on it
// first (when there is any); its path.
fs::path changed_copy(const Project& p, const std::string& sql) {
  const fs::path db = p.root() / "Hydat.sqlite3";
  fs::copy_file(kTinyHydat, db);
  if (sql.empty()) return db;
  sqlite3* h = nullptr;
  if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) {
    sqlite3_close(h);
    throw std::runtime_error("cannot open the copy of the test database");
  }
  char* error = nullptr;
  const int status = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error);
  const std::string said = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(h);
  if (status != SQLITE_OK) throw std::runtime_error(sql + ": " + said);
  return db;
}

// A day line of a station file: PARAM, date, value and symbol as written.
struct DayLine {
  std::string param, date, value, symbol;
};

// The day lines of a station file, after its title and header lines.
std::vector<DayLine> day_lines(const std::string& text, const std::string& id) {
  std::vector<DayLine> lines;
  std::vector<std::string> all = lines_of(text);
  EXPECT_TRUE(all.at(0).starts_with("Daily Discharge (m3/s) (PARAM = 1) - " + id)) << all[0];
  EXPECT_EQ(all.at(1), " ID,PARAM,Date,Flow,SYM");
  static const std::regex day("([^,]*),([12]),(\\d{4}/\\d{2}/\\d{2}),([^,]*),([^,]*)");
  for (std::size_t k = 2; k < all.size(); ++k) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(all[k], m, day) && m[1] == id) << all[k];
    lines.push_back({m[2], m[3], m[4], m[5]});
  }
  return lines;
}

// What DLY_LEVELS holds of a station, day by day in order of year and
// month, as the expected level lines: the date, the value as a double
// (plus the conversion factor of the station's datum to `to`, queried here)
// or none, and the symbol.
struct LevelDay {
  std::string date;
  std::optional<double> value;
  std::string symbol;
};
std::vector<LevelDay> levels_in_hydat(const std::string& id, std::optional<int> to = {}) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(kTinyHydat.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open the test database");
  std::string sql = "SELECT l.YEAR, l.MONTH, l.NO_DAYS";
  const std::string factor =
      to ? " + (SELECT c.CONVERSION_FACTOR FROM STN_DATUM_CONVERSION c JOIN STATIONS s ON "
           "s.STATION_NUMBER = c.STATION_NUMBER AND s.DATUM_ID = c.DATUM_ID_FROM WHERE "
           "c.STATION_NUMBER = l.STATION_NUMBER AND c.DATUM_ID_TO = ?2)"
         : "";
  for (int d = 1; d <= 31; ++d)
    sql += ", l.LEVEL" + std::to_string(d) + factor + ", l.LEVEL_SYMBOL" + std::to_string(d);
  sql += " FROM DLY_LEVELS l WHERE l.STATION_NUMBER = ?1 ORDER BY l.YEAR, l.MONTH";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  if (to) sqlite3_bind_int(st, 2, *to);
  std::vector<LevelDay> days;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int year = sqlite3_column_int(st, 0), month = sqlite3_column_int(st, 1);
    for (int d = 1; d <= sqlite3_column_int(st, 2); ++d) {
      char date[48];
      std::snprintf(date, sizeof date, "%04d/%02d/%02d", year, month, d);
      const int v = 3 + 2 * (d - 1);
      LevelDay day{date, std::nullopt, ""};
      if (sqlite3_column_type(st, v) != SQLITE_NULL) day.value = sqlite3_column_double(st, v);
      if (const unsigned char* s = sqlite3_column_text(st, v + 1))
        day.symbol = reinterpret_cast<const char*>(s);
      days.push_back(day);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return days;
}

// The level lines of a file against what DLY_LEVELS holds: the same days in
// the same order, each value the single-precision number of HYDAT's (as
// zarvo reads it back), the same symbols.
void expect_levels(const std::vector<DayLine>& lines, const std::vector<LevelDay>& want,
                   const std::string& id) {
  std::vector<DayLine> levels;
  for (const DayLine& l : lines)
    if (l.param == "2") levels.push_back(l);
  ASSERT_EQ(levels.size(), want.size()) << id;
  for (std::size_t k = 0; k < want.size(); ++k) {
    ASSERT_EQ(levels[k].date, want[k].date) << id;
    EXPECT_EQ(levels[k].symbol, want[k].symbol) << id << " " << want[k].date;
    if (!want[k].value) {
      EXPECT_EQ(levels[k].value, "") << id << " " << want[k].date;
      continue;
    }
    EXPECT_EQ(std::stof(levels[k].value), static_cast<float>(*want[k].value))
        << id << " " << want[k].date << ": " << levels[k].value;
  }
}

RunResult hydat(const Project& p, std::vector<std::string> args, const RunOptions& o = {}) {
  args.insert(args.begin(), {ZARVO_HYDAT_BINARY, "--db", kTinyHydat.string()});
  return run_program(args, p.wsc(), "", o);
}

TEST(HydatLevels, LevelRowsFollowTheFlowsAndHoldWhatDlyLevelsHolds) {
  Project with, without;
  const std::vector<std::string> ids = {"05AA008", "08MF005", "08NE102"};
  std::vector<std::string> args = ids;
  args.push_back("--levels");
  RunResult r = hydat(with, args);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(hydat(without, {"05AA008", "08MF005"}).status, 0);
  for (const std::string& id : ids) {
    const std::string file = id + "_Daily_Flow_ts.csv";
    const std::string text = with.read(file);
    const std::vector<DayLine> lines = day_lines(text, id);
    // All flow rows, then all level rows, as WSC's own downloads.
    std::size_t k = 0;
    while (k < lines.size() && lines[k].param == "1") ++k;
    for (std::size_t j = k; j < lines.size(); ++j) ASSERT_EQ(lines[j].param, "2") << id;
    expect_levels(lines, levels_in_hydat(id), id);
    // The flows are the file written without --levels (08NE102 has none),
    // but for the title, which names the datum of the levels.
    if (id == "08NE102") {
      EXPECT_EQ(k, 0u);
    } else {
      const std::string flows = without.read(file);
      const std::size_t title = flows.find("\r\n");
      ASSERT_NE(title, std::string::npos);
      EXPECT_EQ(text.substr(text.find("\r\n"), flows.size() - title), flows.substr(title)) << id;
    }
  }
  // The station without flows is written, with a warning; none is missing.
  EXPECT_EQ(r.warnings, std::vector<std::string>{
                            "HYDAT holds no daily flows of station 08NE102 (ARROW RESERVOIR AT "
                            "FAUQUIER); 08NE102_Daily_Flow_ts.csv has its water levels only"});
}

TEST(HydatLevels, LevelsDatumConvertsByTheFactorOfStnDatumConversion) {
  Project p;
  RunResult r = hydat(p, {"--levels", "--levels-datum", "35", "05AA008", "08MF005", "08NE102"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string id : {"05AA008", "08MF005"})
    expect_levels(day_lines(p.read(id + "_Daily_Flow_ts.csv"), id), levels_in_hydat(id, 35), id);
  // 08NE102's levels are in datum 35 already: as HYDAT holds them.
  expect_levels(day_lines(p.read("08NE102_Daily_Flow_ts.csv"), "08NE102"),
                levels_in_hydat("08NE102"), "08NE102");
  EXPECT_NE(p.read("05AA008_Daily_Flow_ts.csv").find("\r\n05AA008,2,2012/01/01,1271.255,\r\n"),
            std::string::npos);
}

TEST(HydatLevels, LevelsThatCannotBeConvertedStopTheExportBeforeAnythingIsWritten) {
  struct Case {
    std::string change;  // SQL run on a copy of the database first
    std::vector<std::string> args;
    std::string says;
    std::string note = {};  // a part of the note
  };
  const std::string row_35 =
      "(05AA008: STN_DATUM_CONVERSION's row of its datum, ASSUMED DATUM (datum 10), to GEODETIC "
      "SURVEY OF CANADA DATUM (datum 35) has CONVERSION_FACTOR ";
  const std::string wrong_row =
      "The row of STN_DATUM_CONVERSION named for 05AA008 is wrong (HYDAT as published holds a "
      "number of metres there): correct it in ";
  const std::string factor_35 =
      "UPDATE STN_DATUM_CONVERSION SET CONVERSION_FACTOR = %s WHERE STATION_NUMBER = '05AA008' "
      "AND DATUM_ID_TO = 35";
  auto factor = [&factor_35](const char* value) {
    std::string sql = factor_35;
    return sql.replace(sql.find("%s"), 2, value);
  };
  const std::string too_wide =
      ", too wide for the level fields zarvo writes (F12.3: -9999999.999 to 99999999.999)";
  const Case cases[] = {
      // A factor that is no number of metres: refused as the row it is.
      {factor("1e20"),
       {"05AA008", "--levels", "--levels-datum", "35"},
       row_35 + "1e+20 m, which is no conversion of one datum to another (at most 10000 m either "
                "way)); nothing was written",
       wrong_row},
      {factor("-10000.5"),
       {"05AA008", "--levels", "--levels-datum", "35"},
       row_35 + "-10000.5 m, which is no conversion"},
      {factor("1e999"),
       {"05AA008", "--levels", "--levels-datum", "35"},
       row_35 + "inf, which is no conversion of one datum to another"},
      {factor("'nan'"),
       {"05AA008", "--levels", "--levels-datum", "35"},
       row_35 + "'nan', which is not a number); nothing was written",
       wrong_row},
      {factor("NULL"),
       {"05AA008", "--levels", "--levels-datum", "35"},
       row_35 + "NULL, which is not a number); nothing was written"},
      // A level that no field of zarvo holds, as HYDAT gives it or converted.
      {"UPDATE DLY_LEVELS SET LEVEL1 = 1e9 WHERE STATION_NUMBER = '05AA008' AND YEAR = 2014 AND "
       "MONTH = 3",
       {"05AA008", "--levels"},
       ", DLY_LEVELS, station 05AA008, 2014/03: LEVEL1 is 1000000000 m" + too_wide + "\n",
       "No lake's water level is that far from its datum: correct that row of "},
      {"UPDATE DLY_LEVELS SET LEVEL2 = 99999000 WHERE STATION_NUMBER = '05AA008' AND YEAR = 2014 "
       "AND MONTH = 3",
       {"05AA008", "--levels", "--levels-datum", "35"},
       ", DLY_LEVELS, station 05AA008, 2014/03: LEVEL2 is 100000272 m in GEODETIC SURVEY OF "
       "CANADA DATUM (datum 35) (converted by +1269.974 m)" +
           too_wide + "\n"},
      {"",
       {"05AA008", "08NE102", "--levels", "--levels-datum", "605"},
       "cannot write the water levels in CANADIAN GEODETIC VERTICAL DATUM 2013:EPOCH2010 (datum "
       "605) (08NE102: STN_DATUM_CONVERSION has no conversion of its datum, GEODETIC SURVEY OF "
       "CANADA DATUM (datum 35), to CANADIAN GEODETIC VERTICAL DATUM 2013:EPOCH2010 (datum 605)); "
       "nothing was written"},
      {"UPDATE STATIONS SET DATUM_ID = NULL WHERE STATION_NUMBER = '05AA008'",
       {"05AA008", "--levels", "--levels-datum", "35"},
       "(05AA008: STATIONS gives no datum of its levels); nothing was written"},
      {"INSERT INTO STN_DATUM_CONVERSION VALUES ('08MF005', 10, 35, 27.5)",
       {"08MF005", "--levels", "--levels-datum", "35"},
       "(08MF005: STN_DATUM_CONVERSION has conversions of its datum, ASSUMED DATUM (datum 10), "
       "to GEODETIC SURVEY OF CANADA DATUM (datum 35) by different factors); nothing was "
       "written"},
      {"DROP TABLE DLY_LEVELS",
       {"05AA008", "--levels"},
       "not a HYDAT database: it has no table DLY_LEVELS"},
  };
  for (const Case& c : cases) {
    Project p;
    const fs::path db = changed_copy(p, c.change);
    std::vector<std::string> args = {ZARVO_HYDAT_BINARY, "--db", db.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(args, p.wsc(), "");
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.specified_err.find(c.says), std::string::npos) << r.err;
    if (!c.note.empty()) {
      EXPECT_NE(r.err.find("note: " + c.note), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(p.wsc())) << c.says;
  }
}

TEST(HydatLevels, TheTitleLineNamesTheDatumOfTheLevelsAndTheRelease) {
  const std::string station =
      "Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - CROWSNEST RIVER AT FRANK";
  const std::string release = "; HYDAT 1.0 of 2022-07-21";
  struct Case {
    std::string change;  // SQL run on a copy of the database first
    std::vector<std::string> args;
    std::string title;
  } cases[] = {
      {"", {}, station + release},
      {"", {"--levels"}, station + "; water levels in ASSUMED DATUM (datum 10)" + release},
      {"",
       {"--levels", "--levels-datum", "35"},
       station + "; water levels in GEODETIC SURVEY OF CANADA DATUM (datum 35)" + release},
      {"UPDATE STATIONS SET DATUM_ID = NULL WHERE STATION_NUMBER = '05AA008'",
       {"--levels"},
       station + "; water levels in an unknown datum" + release},
      {"DELETE FROM DATUM_LIST WHERE DATUM_ID = 10",
       {"--levels"},
       station + "; water levels in datum 10" + release},
      {"DROP TABLE VERSION", {}, station + "; HYDAT of unknown release"},
      {"DELETE FROM VERSION",
       {"--levels"},
       station + "; water levels in ASSUMED DATUM (datum 10); HYDAT of unknown release"},
      // Control bytes of the database's texts are blanks: the title stays
      // one line.
      {"UPDATE VERSION SET Version = '1.0' || char(13) || char(10) || '2'; UPDATE DATUM_LIST SET "
       "DATUM_EN = 'ASSUMED' || char(10) || 'DATUM' WHERE DATUM_ID = 10",
       {"--levels"},
       station + "; water levels in ASSUMED DATUM (datum 10); HYDAT 1.0  2 of 2022-07-21"},
  };
  std::string first;  // the day rows of the first case's file
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Project p;
    const fs::path db = changed_copy(p, c.change);
    std::vector<std::string> args = {ZARVO_HYDAT_BINARY, "--db", db.string(), "05AA008"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(args, p.wsc(), "");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = p.read("05AA008_Daily_Flow_ts.csv");
    EXPECT_EQ(text.substr(0, text.find("\r\n")), c.title);
    // The day rows are those of the first case's file (with levels, its
    // flows and the levels after them).
    const std::string rows = text.substr(text.find("\r\n"));
    if (first.empty()) first = rows;
    if (c.args.empty()) {
      EXPECT_EQ(rows, first);
    } else {
      EXPECT_TRUE(rows.starts_with(first));
    }
  }
}

TEST(HydatLevels, AFileOfLevelsInAnotherDatumOrOfLevelsAtAllIsKeptUnlessReplaced) {
  Project p;
  ASSERT_EQ(hydat(p, {"05AA008", "--levels"}).status, 0);
  const std::string earlier = p.read("05AA008_Daily_Flow_ts.csv");
  RunResult r = hydat(p, {"05AA008", "--levels", "--levels-datum", "35"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.warnings,
            std::vector<std::string>{
                "05AA008_Daily_Flow_ts.csv holds 3256 rows (of its 31220) that HYDAT's export of "
                "station 05AA008 (CROWSNEST RIVER AT FRANK) does not hold (the first, line 27935: "
                "'05AA008,2,2012/01/01,1.281,': HYDAT's export gives that day's water level as "
                "1271.255); it is kept as it was, and station 05AA008 not written: to put HYDAT's "
                "export in its place, give --replace (or move the file away)"});
  EXPECT_EQ(p.read("05AA008_Daily_Flow_ts.csv"), earlier);
  // Nor does an export without the levels replace it.
  r = hydat(p, {"05AA008"});
  EXPECT_EQ(r.status, 3);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("holds 3288 rows (of its 31220) that HYDAT's export of station "
                               "05AA008 (CROWSNEST RIVER AT FRANK) does not hold (the first, line "
                               "27935: '05AA008,2,2012/01/01,1.281,': HYDAT's export has no water "
                               "level of that day; the water levels are exported with --levels)"),
            std::string::npos)
      << r.warnings[0];
  EXPECT_EQ(p.read("05AA008_Daily_Flow_ts.csv"), earlier);
  r = hydat(p, {"05AA008", "--levels", "--levels-datum", "35", "--replace"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(p.read("05AA008_Daily_Flow_ts.csv").find("\r\n05AA008,2,2012/01/01,1271.255,\r\n"),
            std::string::npos);
}

TEST(HydatLevels, LevelsOnADatumHydatCannotRelateAreNamedOrLeftOut) {
  // STN_DATUM_UNRELATED puts 05AA008's levels of 2012 and 2013 on the
  // Alberta highways datum: written as HYDAT gives them with a warning, or
  // left out of a file whose levels are all in one datum.
  Project p;
  const fs::path db =
      changed_copy(p, "INSERT INTO STN_DATUM_UNRELATED VALUES ('05AA008', 5, 2012.0, 2013.0)");
  const std::string unrelated =
      "the water levels of station 05AA008 (CROWSNEST RIVER AT FRANK) in 2012-2013 are on ALBERTA "
      "DEPARTMENT OF HIGHWAYS DATUM (datum 5), which HYDAT cannot relate to its datum, ASSUMED "
      "DATUM (datum 10) (STN_DATUM_UNRELATED); ";
  for (bool convert : {false, true}) {
    std::vector<std::string> args = {ZARVO_HYDAT_BINARY, "--db", db.string(), "05AA008",
                                     "--levels"};
    if (convert) args.insert(args.end(), {"--levels-datum", "35"});
    // The file of the first run holds levels of another datum: it would be
    // kept.
    fs::remove(p.wsc() / "05AA008_Daily_Flow_ts.csv");
    RunResult r = run_program(args, p.wsc(), "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.warnings,
              std::vector<std::string>{
                  unrelated + (convert ? "they are left out of 05AA008_Daily_Flow_ts.csv, whose "
                                         "levels are all in GEODETIC SURVEY OF CANADA DATUM "
                                         "(datum 35)"
                                       : "05AA008_Daily_Flow_ts.csv holds them as HYDAT gives "
                                         "them")});
    std::vector<LevelDay> want =
        levels_in_hydat("05AA008", convert ? std::optional<int>(35) : std::nullopt);
    if (convert)
      want.erase(std::remove_if(want.begin(), want.end(),
                                [](const LevelDay& d) { return d.date < "2014"; }),
                 want.end());
    expect_levels(day_lines(p.read("05AA008_Daily_Flow_ts.csv"), "05AA008"), want, "05AA008");
  }
}

TEST(HydatLevels, EachStationsLineSaysWhichDatumItsLevelsAreIn) {
  if (hydat_under_test() != ZARVO_HYDAT_BINARY) GTEST_SKIP() << "a terminal of this system only";
  Project p;
  RunOptions o;
  o.stderr_terminal = true;
  RunResult r = hydat(p, {"05AA008", "08NE102", "05HD008", "--levels"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[1/3] 05AA008 CROWSNEST RIVER AT FRANK: 27932 rows (917 months), 3288 "
                       "water levels (108 months) in ASSUMED DATUM (datum 10) -> "
                       "05AA008_Daily_Flow_ts.csv\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[2/3] 08NE102 ARROW RESERVOIR AT FAUQUIER: 0 rows (0 months), 19052 water "
                       "levels (626 months) in GEODETIC SURVEY OF CANADA DATUM (datum 35) -> "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[3/3] 05HD008 AXTON WEST DITCH NEAR SOUTH FORK: 519 rows (17 months), no "
                       "water levels -> "),
            std::string::npos)
      << r.err;
  // The levels of the file there are in another datum: replaced when asked.
  r = hydat(p, {"05AA008", "--levels", "--levels-datum", "35", "--replace"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("3288 water levels (108 months) in GEODETIC SURVEY OF CANADA DATUM (datum "
                       "35), converted from ASSUMED DATUM (datum 10) by +1269.974 m -> "),
            std::string::npos)
      << r.err;
}

TEST(HydatLevels, OneFileFeedsTheFlowsAndTheInitialLevels) {
  // zarvo-hydat --levels, then zarvo with the recorded initial levels: the
  // level files take DLY_LEVELS' 1 January (05AA008 from 2012 on, 08MF005
  // throughout), the release files are those of the flows alone.
  Project with, without;
  const std::string table = rules_table({"-114.41,49.60,1,05AA008,0,0,0,0,0,1250,1245.5,3.5",
                                         "-121.45,49.38,2,08MF005,0,0,0,0,0,12,10,20"});
  with.write("lake_rules.csv", table);
  without.write("lake_rules.csv", table);
  ASSERT_EQ(hydat(with, {"--levels"}).status, 0);
  ASSERT_EQ(hydat(without, {}).status, 0);
  RunResult a = without.run(answers(2010, 2014));
  RunResult b =
      run_program({ZARVO_BINARY, "--initial-levels", "recorded"}, with.wsc(), answers(2010, 2014));
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  std::map<std::string, std::map<std::string, std::optional<double>>> first_of_january;
  for (const std::string id : {"05AA008", "08MF005"})
    for (const LevelDay& d : levels_in_hydat(id))
      if (d.date.substr(4) == "/01/01") first_of_january[id][d.date.substr(0, 4)] = d.value;
  static const std::regex creation(":CreationDate[^\r]*\r\n");
  for (int year = 2010; year <= 2014; ++year) {
    const std::string y = std::to_string(year);
    const std::string tb0 = "resrl/" + y + "0101_rel.tb0";
    EXPECT_EQ(std::regex_replace(with.read(with.root() / tb0), creation, ""),
              std::regex_replace(without.read(without.root() / tb0), creation, ""));
    std::vector<std::string> rows =
        lines_of(with.read(with.root() / "level" / (y + "0101_ill.pt2")));
    rows.erase(rows.begin(), rows.end() - 2);
    const std::pair<std::string, const char*> lakes[] = {{"05AA008", "    1250.000"},
                                                         {"08MF005", "      12.000"}};
    for (std::size_t k = 0; k < 2; ++k) {
      const auto& [id, coeff6] = lakes[k];
      const std::optional<double> level =
          first_of_january[id].count(y) ? first_of_january[id][y] : std::nullopt;
      char want[16] = "";
      if (level)
        std::snprintf(want, sizeof want, "%12.3f", static_cast<double>(static_cast<float>(*level)));
      EXPECT_EQ(rows[k].substr(31, 12), level ? std::string(want) : std::string(coeff6))
          << id << " " << year;
    }
  }
}

}  // namespace
}  // namespace zarvo::test
