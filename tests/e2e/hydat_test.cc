// zarvo-hydat end to end on fixture databases with the real HYDAT layout.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// Path of the program under test, set by the build through a macro. hydat() puts it in front of
// its arguments; tests that need run options or a project of their own hand it to run_program
// themselves.
const std::string kHydat = ZARVO_HYDAT_BINARY;

// A database made from the HYDAT schema dump (or one made before, when
// `create` is false), filled with the rows a test gives.
class FixtureDb {
 public:
  // sqlite3_open makes the file when it is absent, so a wrong path with `create` false does not
  // fail here: it gives an empty database, and the error comes with the first statement that names
  // a table.
  explicit FixtureDb(const fs::path& path, bool create = true) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open");
    exec("PRAGMA synchronous = OFF");  // a test database need not survive a crash
    if (create) exec(read_file(fs::path(ZARVO_TEST_DATA) / "hydat" / "tinyhydat_schema.sql"));
  }
  // Tests put the object in a block of its own so that the connection is closed, and its locks
  // gone, before the program runs. Those that want a locked database or a live write-ahead log
  // keep it open on purpose.
  ~FixtureDb() { sqlite3_close(db_); }

  // Runs one statement or a whole script. SQLite stops at the first statement that fails, and
  // outside a BEGIN the statements before it stay committed.
  void exec(const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
      // The message belongs to SQLite, so it is copied before it is freed and the copy goes into
      // the exception.
      std::string text = msg ? msg : "?";
      sqlite3_free(msg);
      throw std::runtime_error(text);
    }
  }

  // Makes the station known by name without giving it any flows. month() does not need this row,
  // so a test can also have flows of a station that STATIONS does not list.
  void station(const std::string& id, const std::string& name) {
    insert("INSERT INTO STATIONS (STATION_NUMBER, STATION_NAME) VALUES (?1, ?2)", {id, name});
  }

  // One DLY_FLOWS row; flows and symbols are given for days 1 .. n.
  void month(const std::string& id, int year, int month, int no_days,
             const std::vector<std::optional<double>>& flows,
             const std::vector<std::optional<std::string>>& symbols = {}) {
    // Parameters are numbered by day: 1 to 4 are the key columns, then day d has its flow at 3 +
    // 2d and its symbol at 4 + 2d. Day 1 takes ?5 and ?6, day 31 takes ?65 and ?66.
    std::string sql = "INSERT INTO DLY_FLOWS (STATION_NUMBER, YEAR, MONTH, NO_DAYS";
    std::string values = "?1, ?2, ?3, ?4";
    // All 31 days are named whatever `no_days` says. SQLite treats a parameter that was not bound
    // as NULL, so a short vector leaves the remaining days empty.
    for (int d = 1; d <= 31; ++d) {
      sql += ", FLOW" + std::to_string(d) + ", FLOW_SYMBOL" + std::to_string(d);
      values += ", ?" + std::to_string(3 + 2 * d) + ", ?" + std::to_string(4 + 2 * d);
    }
    sqlite3_stmt* st = prepare(sql + ") VALUES (" + values + ")");
    // SQLITE_TRANSIENT has SQLite take its own copy of the text, so the statement does not depend
    // on how long the caller's string lives.
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, year);
    sqlite3_bind_int(st, 3, month);
    sqlite3_bind_int(st, 4, no_days);
    // The vector counts from 0 and the days from 1, hence 5 + 2d here for 3 + 2d above: index 0 is
    // day 1 at ?5. An entry without a value is passed over and stays NULL. At most 31 entries fit
    // the row.
    for (std::size_t d = 0; d < flows.size(); ++d)
      if (flows[d]) sqlite3_bind_double(st, 5 + 2 * static_cast<int>(d), *flows[d]);
    // Bound apart from the flows, so a day can have a symbol and no flow, as 4 January 2000 has in
    // the fixture.
    for (std::size_t d = 0; d < symbols.size(); ++d)
      if (symbols[d])
        sqlite3_bind_text(st, 6 + 2 * static_cast<int>(d), symbols[d]->c_str(), -1,
                          SQLITE_TRANSIENT);
    finish(st);
  }

 private:
  // The statement returned must be handed to finish(), which frees it. On failure SQLite leaves
  // the pointer null, so there is nothing to free before the throw.
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    return st;
  }
  // Binds the texts in their order to ?1, ?2 and so on, so the SQL must number its parameters the
  // same way.
  void insert(const std::string& sql, const std::vector<std::string>& texts) {
    sqlite3_stmt* st = prepare(sql);
    for (std::size_t i = 0; i < texts.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i) + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
    finish(st);
  }
  // Steps once, which is enough for an INSERT as it returns no rows, and frees the statement
  // before looking at the result. A statement still open after a failed insert would keep
  // sqlite3_close from closing the database.
  void finish(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
};

// Gives the first `days` days of a month the same flow. The count should match the NO_DAYS passed
// beside it: steady(30, 7.25) fills June and leaves the columns of day 31 NULL.
std::vector<std::optional<double>> steady(int days, double value) {
  return std::vector<std::optional<double>>(static_cast<std::size_t>(days), value);
}

// What every title line of the fixture's files ends with: its release.
const std::string kRelease = "; HYDAT 2.3 of 2031-04-15";

// 01AA001: January 2000 with an empty day and a symbol on an empty day,
// February 2000 with 29 days, no March, April; 1999 December. 02BB002 is a
// station without daily flows; 05XX001 has June 2001.
void fill_fixture(FixtureDb& db) {
  // The time after the date is there to be dropped: the titles expected of the export show
  // 2031-04-15 alone.
  db.exec("INSERT INTO VERSION (Version, Date) VALUES ('2.3', '2031-04-15 10:00:00.000')");
  db.station("01AA001", "FIRST RIVER NEAR HERE");
  db.station("02BB002", "LEVEL GAUGE AT A LAKE");
  db.station("05XX001", "SECOND CREEK");
  // January starts as 31 days of 2.0 and the next lines change days 1 to 4; the index is the day
  // less one.
  std::vector<std::optional<double>> jan = steady(31, 2.0);
  // This is what the single-precision value nearest 1.02 becomes when widened to double. The file
  // is expected to say 1.02, so the test fails if the extra digits get through. The February and
  // April values work the same way for 0.934 and 0.001.
  jan[0] = 1.01999998092651;
  jan[1] = 15200.0;
  // Days 3 and 4 are both empty, but only day 4 gets a symbol below, which gives the two forms of
  // a row without a value.
  jan[2] = std::nullopt;
  jan[3] = std::nullopt;
  std::vector<std::optional<std::string>> jan_sym(31);
  jan_sym[1] = "E";
  jan_sym[3] = "B";
  // The months go in out of order, April first and December 1999 after the months of 2000. The
  // expected file runs by date, so an export that followed the order of the rows would fail.
  db.month("01AA001", 2000, 4, 30, steady(30, 0.0010000000474974513));
  db.month("01AA001", 2000, 1, 31, jan, jan_sym);
  db.month("01AA001", 2000, 2, 29, steady(29, 0.9340000152587892));
  db.month("01AA001", 1999, 12, 31, steady(31, 3.5));
  db.month("05XX001", 2001, 6, 30, steady(30, 7.25));
}

// The lines zarvo-hydat writes for the months of 01AA001 in `years`.
std::vector<std::string> expected_01AA001(bool with_1999) {
  std::vector<std::string> lines{
      "Daily Discharge (m3/s) (PARAM = 1) - 01AA001 - FIRST RIVER NEAR HERE" + kRelease,
      " ID,PARAM,Date,Flow,SYM"};
  // Gives a line up to the comma before the flow; the caller adds flow, comma and symbol.
  // day(2000, 1, 2) + "15200,E" makes "01AA001,1,2000/01/02,15200,E".
  auto day = [](int y, int m, int d) {
    char s[16];
    std::snprintf(s, sizeof s, "%04d/%02d/%02d", y, m, d);
    return "01AA001,1," + std::string(s) + ",";
  };
  if (with_1999)
    for (int d = 1; d <= 31; ++d) lines.push_back(day(1999, 12, d) + "3.5,");
  lines.push_back(day(2000, 1, 1) + "1.02,");
  lines.push_back(day(2000, 1, 2) + "15200,E");
  // The comma before the symbol stays when flow and symbol are both missing, so the line ends in
  // two commas.
  lines.push_back(day(2000, 1, 3) + ",");
  lines.push_back(day(2000, 1, 4) + ",B");
  for (int d = 5; d <= 31; ++d) lines.push_back(day(2000, 1, d) + "2,");
  for (int d = 1; d <= 29; ++d) lines.push_back(day(2000, 2, d) + "0.934,");
  for (int d = 1; d <= 30; ++d) lines.push_back(day(2000, 4, d) + "0.001,");
  return lines;
}

// A directory is listed in no particular order, so the names are sorted to compare with a fixed
// list. Names that begin with a dot are included, so a lock or a temporary file left behind makes
// a comparison fail.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// GoogleTest builds a new object of this class for every test, so each one starts from its own
// Project and a freshly filled database and can spoil both without harm to the others.
class HydatExport : public ::testing::Test {
 protected:
  // The connection ends with this function, so the file is complete and unlocked when the test
  // body starts.
  void SetUp() override {
    FixtureDb db(p.root() / "Hydat.sqlite3");
    fill_fixture(db);
  }
  std::string db_path() const { return (p.root() / "Hydat.sqlite3").string(); }
  // Runs the program in p.wsc(), where relative paths in the arguments are looked up and where the
  // station files go unless --out names another folder. The arguments are taken by value because
  // the program's path is inserted in front.
  RunResult hydat(std::vector<std::string> args) const {
    args.insert(args.begin(), kHydat);
    return run_program(args, p.wsc(), "");
  }
  Project p;
};

// Compares the whole file, so the order of the days, the line ends, empty values and symbols are
// all checked at once. The folder listing then shows that no other file was left beside it.
TEST_F(HydatExport, WritesEveryDayOfEveryMonthRowInTheExportLayout) {
  RunResult r = hydat({"--db", db_path(), "01AA001"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // standard error is not a terminal: no progress
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
  EXPECT_EQ(files_in(p.wsc()), std::vector<std::string>{"01AA001_Daily_Flow_ts.csv"});
}

// Mixes the "--name value" and "--name=value" forms on one command line. Both years are inclusive:
// 2000 to 2000 keeps January, February and April 2000 and drops December 1999.
TEST_F(HydatExport, YearsAndOutputFolder) {
  // The folder has to be made first. As the last check shows, the program ends with status 2 for
  // an output folder that does not exist.
  fs::create_directories(p.wsc() / "flows");
  RunResult r = hydat({"--db=" + db_path(), "--first-year", "2000", "--last-year=2000", "--out",
                       "flows", "01AA001"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("flows/01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(false)));
  // Years the station has no month in: the title and header alone, and a
  // warning.
  r = hydat({"--db", db_path(), "--first-year", "1990", "--last-year", "1991", "01AA001"});
  // The first export went to flows/, so no earlier file stands in the way here. With one in place
  // the same request is refused, as the test of replaced files shows.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"),
            crlf({"Daily Discharge (m3/s) (PARAM = 1) - 01AA001 - FIRST RIVER NEAR HERE" + kRelease,
                  " ID,PARAM,Date,Flow,SYM"}));
  EXPECT_NE(r.err.find("warning: HYDAT holds no daily flows of station 01AA001 in 1990 to 1991"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(hydat({"--db", db_path(), "--out", "nowhere", "01AA001"}).status, 2);
}

TEST_F(HydatExport, NamesOutsideAsciiNameTheDatabaseTablesAndFoldersMeant) {
  // Through the ANSI code page of Windows the stroked L would become a
  // plain one (another folder, here a decoy kept empty) and the ideographs
  // question marks.
  const fs::path from = p.top() /
                        "\xC5\x81\xC3\xB3"
                        "d\xC5\xBA";
  // The folder's name above is written in two pieces because d is a hex digit: in one piece, \xB3d
  // would be read as a single escape.
  fs::create_directories(from);
  fs::copy_file(db_path(), from / "Hydat.sqlite3");
  write_file(from / "lake_rules.csv", rules_table({"-94.5,49.7,1,01AA001,0,0,0,0,0,1,1,1"}));
  fs::create_directories(p.top() / "Lukasz");
  // The names are given as UTF-8 bytes. The first differs from the decoy folder in its first
  // letter alone; the second has no letter that an ANSI code page of western Europe could hold.
  for (const char* out : {"\xC5\x81ukasz", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}) {
    SCOPED_TRACE(out);
    fs::create_directories(p.top() / out);
    RunResult r = hydat({"--db", (from / "Hydat.sqlite3").string(), "--rules",
                         (from / "lake_rules.csv").string(), "--out", (p.top() / out).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(p.top() / out / "01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
    // Looked at after each run: a file here would mean that the stroked L was flattened on its way
    // to the file system.
    EXPECT_EQ(files_in(p.top() / "Lukasz"), std::vector<std::string>{});
  }
}

TEST_F(HydatExport, StationsWithoutFlowsAreWarnedAboutAndTheOthersWritten) {
  // The bytes of the database are kept to compare after the run, which shows that reading it
  // changed nothing in the file.
  std::string before = read_file(db_path());
  // 01AA001 is given twice and is exported once, without a warning. The two warnings come in the
  // order of the arguments, and they differ: 09ZZ999 is unknown to the database, while 02BB002 is
  // listed with a name but has no flows.
  RunResult r = hydat({"--db", db_path(), "09ZZ999", "01AA001", "02BB002", "05XX001", "01AA001"});
  // Status 3 means that the run went to its end but some station got no file; 2 is for runs that
  // were refused or broke off.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err, "zarvo-hydat: warning: station 09ZZ999 is not in HYDAT (" + db_path() +
                       "); no file written for it\n"
                       "zarvo-hydat: warning: HYDAT holds no daily flows of station 02BB002 (LEVEL "
                       "GAUGE AT A LAKE); no file written for it\n");
  EXPECT_EQ(files_in(p.wsc()),
            (std::vector<std::string>{"01AA001_Daily_Flow_ts.csv", "05XX001_Daily_Flow_ts.csv"}));
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
  std::vector<std::string> june = lines_of(p.read("05XX001_Daily_Flow_ts.csv"));
  // Title, header and the 30 days of June.
  ASSERT_EQ(june.size(), 32u);
  EXPECT_EQ(june[0], "Daily Discharge (m3/s) (PARAM = 1) - 05XX001 - SECOND CREEK" + kRelease);
  EXPECT_EQ(june[2], "05XX001,1,2001/06/01,7.25,");
  EXPECT_EQ(read_file(db_path()), before);  // opened read-only
  // Nothing is written beside the database either.
  EXPECT_EQ(files_in(p.root()), (std::vector<std::string>{"Hydat.sqlite3", "level", "resrl"}));
}

TEST_F(HydatExport, IdentifiersThatAreNotLettersAndDigitsAreRefusedBeforeAnythingIsWritten) {
  // HYDAT's identifiers are letters and digits. A crafted database can hold
  // others, with flows; as file names they would lead out of the output
  // folder, or into SQL were it composed.
  const std::string absolute = (p.top() / "abs").string();
  const std::string injection = "01AA001' OR '1'='1";
  {
    // Opened without running the schema again, as SetUp has already made the tables.
    FixtureDb db(p.root() / "Hydat.sqlite3", false);
    // The flows are really there under these identifiers, so a refusal cannot come from a station
    // that was merely not found.
    for (const std::string& id :
         {std::string("../up1"), std::string("../../etc/x"), absolute, std::string("05XX'01"),
          injection, std::string(""), std::string(" 01BB001\t")})
      db.month(id, 2000, 1, 31, steady(31, 1.0));
  }
  p.write("evil_rules.csv", rules_table({"-94.5,49.7,1,01AA001,0,0,0,0,0,1,1,1",
                                         "-93.2,48.6,2,'../up1',0,0,0,0,0,1,1,1"}));
  // Begins with the closing quote, so an expected message is the opening part, the identifier as
  // given, and this.
  const std::string refused =
      "' is not a station identifier (HYDAT's are letters and digits); nothing was written\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"01AA001", "../up1"}, "zarvo-hydat: command line: '../up1" + refused},
      {{"../../etc/x"}, "zarvo-hydat: command line: '../../etc/x" + refused},
      {{absolute}, "zarvo-hydat: command line: '" + absolute + refused},
      {{"05XX'01"}, "zarvo-hydat: command line: '05XX'01" + refused},
      {{injection}, "zarvo-hydat: command line: '" + injection + refused},
      {{""}, "zarvo-hydat: command line: '" + refused},
      {{"--rules", "evil_rules.csv"}, "zarvo-hydat: evil_rules.csv, line 3: '../up1" + refused},
      // Asked as letters and digits, found in the database spelled with
      // blanks around: the file would take HYDAT's spelling.
      {{"01AA001", "01bb001"},
       "zarvo-hydat: " + db_path() + ", DLY_FLOWS: ' 01BB001\\x09" + refused},
  };
  // Takes in everything under p.top() and not just the output folder, because a name such as
  // ../up1 or the absolute path would put its file elsewhere.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args{"--db", db_path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto before = tree_contents(p.top());
    RunResult r = hydat(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(tree_contents(p.top()), before);
  }
}

TEST_F(HydatExport, StationsFromColumnFourOfTheRulesTable) {
  // No --rules is given for this table, so the program has to find it in its folder. Its rows hold
  // an empty line, an identifier in quotes and 01AA001 twice, and still come to two stations.
  p.write("LAKE_RULES.csv",  // found whatever the letter case
          rules_table({"-94.5,49.7,1,01AA001,0,0,0,0,0,322.25,318.5,12.0", "",
                       "-93.2,48.6,2,'05XX001',0,0,0,0,0,340.5,337.0,8.5",
                       "-95.8,50.1,3,01AA001,0,0,0,0,0,254.8,250.0,6.0"}));
  // 01AA001 has no month from 2001 on, but it does have flows, so it gets a file of title and
  // header and the status stays 0.
  RunResult r = hydat({"--db", db_path(), "--first-year", "2001"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_in(p.wsc()),
            (std::vector<std::string>{"01AA001_Daily_Flow_ts.csv", "05XX001_Daily_Flow_ts.csv",
                                      "LAKE_RULES.csv"}));

  // The only station of this table is not in the database, which gives the same status 3 as on the
  // command line.
  p.write("other_rules.csv", rules_table({"-94.5,49.7,1,09ZZ999,0,0,0,0,0,1,1,1"}));
  EXPECT_EQ(hydat({"--db", db_path(), "--rules", "other_rules.csv"}).status, 3);

  // Saved by a spreadsheet with semicolons and decimal commas, or with
  // every cell quoted: the same stations.
  for (const char* row :
       {"-94,5;49,7;1;05XX001;0;0;0;0;0;322,25;318,5;12",
        "\"-94.5\",\"49.7\",\"1\",\"05XX001\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\","
        "\"1\",\"1\""}) {
    SCOPED_TRACE(row);
    p.write("sheet_rules.csv", rules_table({row}));
    // Removed before each run, so that finding the file afterwards proves that this form of the
    // table was understood.
    fs::remove(p.wsc() / "05XX001_Daily_Flow_ts.csv");
    r = hydat({"--db", db_path(), "--first-year", "2001", "--rules", "sheet_rules.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(p.exists("05XX001_Daily_Flow_ts.csv")) << r.err;
  }

  p.write("short_rules.csv", rules_table({"-94.5,49.7,1,01AA001,0", "-94.5,49.7,1"}));
  r = hydat({"--db", db_path(), "--rules", "short_rules.csv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zarvo-hydat: short_rules.csv, line 3: no station identifier in column 4\n");

  // A table without rows is no error: there is a warning, and the status is 0.
  p.write("empty_rules.csv", rules_table({}));
  r = hydat({"--db", db_path(), "--rules", "empty_rules.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "zarvo-hydat: warning: no station to export\n");

  r = hydat({"--db", db_path(), "--rules", "none.csv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zarvo-hydat: none.csv: cannot open: No such file or directory\n");
}

TEST_F(HydatExport, DatabasesThatCannotBeUsedEndWithStatus2NamingTheFile) {
  // SQLite does not look at the content when it opens a file, so this one is found out at the
  // first read. The message is therefore about what the file is and not about opening it.
  p.write("not_a_db.sqlite3", std::string(4096, 'x'));
  {
    // Made with the full schema and then robbed of one table, so the missing table is the one
    // thing wrong with it. The next database loses one column in the same way.
    FixtureDb empty(p.wsc() / "no_stations.sqlite3");
    empty.exec("DROP TABLE STATIONS");
  }
  {
    FixtureDb old(p.wsc() / "no_flow31.sqlite3");
    old.exec("ALTER TABLE DLY_FLOWS DROP COLUMN FLOW31");
  }
  struct Case {
    std::string db, error;
  } cases[] = {
      {"missing.sqlite3", "zarvo-hydat: missing.sqlite3: cannot open the database: No such file"},
      {"not_a_db.sqlite3", "zarvo-hydat: not_a_db.sqlite3: not a HYDAT database: file is not a"},
      {"no_stations.sqlite3",
       "zarvo-hydat: no_stations.sqlite3: not a HYDAT database: it has no table STATIONS"},
      {"no_flow31.sqlite3",
       "zarvo-hydat: no_flow31.sqlite3: not a HYDAT database: no such column: FLOW31"},
  };
  for (const Case& c : cases) {
    RunResult r = hydat({"--db", c.db, "01AA001"});
    EXPECT_EQ(r.status, 2) << c.db;
    // rfind with position 0 can match at the start only, so this asks whether the text begins with
    // c.error. What follows, such as the rest of a system message, is left open.
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    EXPECT_FALSE(p.exists("01AA001_Daily_Flow_ts.csv"));
  }
}

TEST_F(HydatExport, ARowThatCannotBeAMonthEndsTheRunAndKeepsTheEarlierFileWhole) {
  // Each case is one INSERT: `columns` and `values` must pair up, the station is added in front,
  // and columns not named stay NULL. The limits follow the calendar: 1900 is no leap year, so
  // February has 28 days. January 2000 is sound in itself but is already in the fixture. 1e300 is
  // far above the largest single-precision number, about 3.4e38.
  struct Case {
    std::string columns, values, error;
  } cases[] = {
      {"YEAR, MONTH, NO_DAYS", "2000, 6, 31", "2000/06: NO_DAYS 31 is outside 1 to 30, the days"},
      {"YEAR, MONTH, NO_DAYS", "1900, 2, 29", "1900/02: NO_DAYS 29 is outside 1 to 28, the days"},
      {"YEAR, MONTH, NO_DAYS", "2000, 13, 30", "2000: MONTH 13 is outside 1 to 12"},
      {"YEAR, MONTH, NO_DAYS", "2000, 1, 31", "2000/01: the month has two rows"},
      {"YEAR, MONTH, NO_DAYS, FLOW2", "2000, 6, 30, 'abc'", "2000/06: FLOW2 is not a number"},
      {"YEAR, MONTH, NO_DAYS, FLOW1", "2000, 6, 30, 1e300",
       "2000/06: FLOW1 is out of single-precision range"},
      {"YEAR, MONTH, NO_DAYS, FLOW_SYMBOL3", "2000, 6, 30, 'B,E'",
       "2000/06: FLOW_SYMBOL3 holds a comma, a line end or a zero byte"},
  };
  // Stands for the file of an earlier run. After each failure it must be there unchanged, with
  // nothing beside it.
  p.write("01AA001_Daily_Flow_ts.csv", "earlier export\r\n");
  for (const Case& c : cases) {
    {
      // The inner block closes the database before the program opens it.
      FixtureDb db(p.root() / "Hydat.sqlite3", false);
      db.exec("INSERT INTO DLY_FLOWS (STATION_NUMBER, " + c.columns + ") VALUES ('01AA001', " +
              c.values + ")");
    }
    RunResult r = hydat({"--db", db_path(), "01AA001"});
    EXPECT_EQ(r.status, 2) << c.values;
    // The texts that end in "the days" are cut short in the table above, and the rest of the
    // sentence is added here.
    EXPECT_EQ(r.err, "zarvo-hydat: " + db_path() + ", DLY_FLOWS, station 01AA001, " + c.error +
                         (c.error.ends_with("the days") ? " of the month\n" : "\n"));
    EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), "earlier export\r\n");
    EXPECT_EQ(files_in(p.wsc()), std::vector<std::string>{"01AA001_Daily_Flow_ts.csv"});
    // Takes out the row just added, which has the highest rowid, so that the next case meets the
    // sound fixture with one bad row of its own.
    FixtureDb db(p.root() / "Hydat.sqlite3", false);
    db.exec("DELETE FROM DLY_FLOWS WHERE rowid = (SELECT max(rowid) FROM DLY_FLOWS)");
  }
  // Without a bad row the file is replaced.
  ASSERT_EQ(hydat({"--db", db_path(), "01AA001"}).status, 0);
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
}

TEST_F(HydatExport, AKeyThatIsNoWholeNumberEndsTheRunRatherThanLosingTheMonth) {
  // A YEAR that is NULL, a text or a blob cannot be told to lie outside the
  // years asked for: its month is not passed over, with or without years.
  struct Case {
    std::string key, value;
  } cases[] = {
      {"YEAR", "NULL"},   {"YEAR", "'MMI'"}, {"YEAR", "X'07D1'"},
      {"YEAR", "2001.5"}, {"MONTH", "NULL"}, {"NO_DAYS", "'thirty'"},
  };
  // As in the test before, the file already there must outlast every failed run.
  p.write("01AA001_Daily_Flow_ts.csv", "earlier export\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.value);
    {
      FixtureDb db(p.root() / "Hydat.sqlite3", false);
      // The row goes in sound and then has one key changed, so that key alone can be the reason
      // for the failure. SQLite lets a column hold a text, a blob or a fraction whatever its
      // declared type.
      db.month("01AA001", 2001, 3, 31, steady(31, 1.5));
      db.exec("UPDATE DLY_FLOWS SET " + c.key + " = " + c.value +
              " WHERE rowid = (SELECT max(rowid) FROM DLY_FLOWS)");
    }
    // Each case runs without a year limit and with one. Were the years picked by a comparison in
    // SQL alone, a NULL year would fail it and its month would drop out unnoticed.
    for (const std::vector<std::string>& years :
         {std::vector<std::string>{}, std::vector<std::string>{"--first-year", "1999"}}) {
      std::vector<std::string> args{"--db", db_path()};
      args.insert(args.end(), years.begin(), years.end());
      args.push_back("01AA001");
      RunResult r = hydat(args);
      EXPECT_EQ(r.status, 2);
      // The report has no year and month, unlike those for bad flows, since it may be the year or
      // the month itself that cannot be read.
      EXPECT_EQ(r.err, "zarvo-hydat: " + db_path() + ", DLY_FLOWS, station 01AA001: " + c.key +
                           " is not a whole number in a row\n");
      EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), "earlier export\r\n");
    }
    // Removes the changed row again, so the next case has one bad key and not two.
    FixtureDb db(p.root() / "Hydat.sqlite3", false);
    db.exec("DELETE FROM DLY_FLOWS WHERE rowid = (SELECT max(rowid) FROM DLY_FLOWS)");
  }
}

TEST_F(HydatExport, IdentifiersInAnyLetterCaseAndWithBlanksFindTheStationAsHydatSpellsIt) {
  // The first and third arguments are the same station once blanks and letter case are set aside,
  // so it is exported once. Found stations are named as the database spells them, 02BB002 for
  // 02bb002; x9 is not found, so its warning repeats what was asked.
  RunResult r = hydat({"--db", db_path(), " 01aa001 ", "05xx001", "01Aa001", "02bb002", "x9"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err,
            "zarvo-hydat: warning: HYDAT holds no daily flows of station 02BB002 (LEVEL GAUGE AT "
            "A LAKE); no file written for it\n"
            "zarvo-hydat: warning: station x9 is not in HYDAT (" +
                db_path() + "); no file written for it\n");
  EXPECT_EQ(files_in(p.wsc()),
            (std::vector<std::string>{"01AA001_Daily_Flow_ts.csv", "05XX001_Daily_Flow_ts.csv"}));
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
  EXPECT_EQ(lines_of(p.read("05XX001_Daily_Flow_ts.csv"))[2], "05XX001,1,2001/06/01,7.25,");

  // The file of the first run is removed so that the one compared below comes from the rules
  // table, where the identifier has blanks and lower case too.
  fs::remove(p.wsc() / "01AA001_Daily_Flow_ts.csv");
  p.write("lake_rules.csv", rules_table({"-94.5,49.7,1,  01aa001 ,0,0,0,0,0,322.25,318.5,12.0"}));
  ASSERT_EQ(hydat({"--db", db_path()}).status, 0);
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
}

TEST_F(HydatExport, NamesFromTheDatabaseNeverBreakALineNorSteerTheTerminal) {
  if (hydat_under_test() != ZARVO_HYDAT_BINARY) GTEST_SKIP() << "a terminal of this system only";
  // A name that sets the window title and forges a line of its own, and one
  // that clears the screen: on standard error (a terminal, so that every
  // station has its line) each is shown as the error reports show text.
  {
    FixtureDb db(p.root() / "Hydat.sqlite3", false);
    // The control characters are made by SQL's char(): 27 is escape, 7 the bell and 10 a line
    // feed. Unescaped, the line feed would make the rest of the name look like a message of the
    // program's own.
    db.exec(
        "UPDATE STATIONS SET STATION_NAME = 'FIRST' || char(27) || ']0;owned' || char(7) || "
        "char(10) || 'zarvo-hydat: all stations written' WHERE STATION_NUMBER = '01AA001'");
    db.exec(
        "UPDATE STATIONS SET STATION_NAME = char(27) || '[2JLEVEL' WHERE STATION_NUMBER = "
        "'02BB002'");
  }
  // Progress lines appear on a terminal only, and the name of a station that is written shows up
  // in those lines alone.
  RunOptions o;
  o.stderr_terminal = true;
  o.stdout_terminal = true;
  RunResult r = run_program({kHydat, "--db", db_path(), "01AA001", "02BB002"}, p.wsc(), "", o);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.out, "");  // standard output carries nothing of HYDAT's
  // The control bytes appear as \x1B, \x07 and \x0A, so each message keeps to its line. The 121
  // rows are the 31 + 31 + 29 + 30 days of the four months.
  EXPECT_EQ(r.err, "zarvo-hydat: reading the daily flows of 2 stations from " + db_path() +
                       "\n"
                       "[1/2] 01AA001 FIRST\\x1B]0;owned\\x07\\x0Azarvo-hydat: all stations "
                       "written: 121 rows (4 months) -> 01AA001_Daily_Flow_ts.csv\n"
                       "zarvo-hydat: warning: HYDAT holds no daily flows of station 02BB002 "
                       "(\\x1B[2JLEVEL); no file written for it\n"
                       "zarvo-hydat: 1 station file written in ., 121 rows; 1 station without "
                       "daily flows in HYDAT\n");
  // The station file's title stays one line, its control bytes blanks.
  std::vector<std::string> lines = lines_of(p.read("01AA001_Daily_Flow_ts.csv"));
  // In the file each control byte becomes one blank: one for the escape, and two in a row for the
  // bell and the line feed.
  EXPECT_EQ(lines[0],
            "Daily Discharge (m3/s) (PARAM = 1) - 01AA001 - FIRST ]0;owned  zarvo-hydat: all "
            "stations written" +
                kRelease);
  // The header is still the second line, so the line feed in the name has not split the title.
  EXPECT_EQ(lines[1], " ID,PARAM,Date,Flow,SYM");
}

TEST_F(HydatExport, AStationSpelledInTwoLetterCasesKeepsTheSpellingAskedFor) {
  {
    FixtureDb db(p.root() / "Hydat.sqlite3", false);
    // The same identifier in lower case, with one month of its own and no entry in STATIONS. The
    // first day has a symbol and the second none.
    db.month("01aa001", 1980, 3, 31, steady(31, 4.5), {std::string("AB"), std::nullopt});
  }
  // This spelling is in the database as it stands, so its rows alone are exported: title, header
  // and 31 days of March 1980, with nothing from 01AA001.
  RunResult r = hydat({"--db", db_path(), "01aa001"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lower = lines_of(p.read("01aa001_Daily_Flow_ts.csv"));
  ASSERT_EQ(lower.size(), 33u);
  EXPECT_EQ(lower[0], "Daily Discharge (m3/s) (PARAM = 1) - 01aa001" + kRelease);  // no name
  EXPECT_EQ(lower[2], "01aa001,1,1980/03/01,4.5,AB");  // a symbol of two letters
  EXPECT_EQ(lower[3], "01aa001,1,1980/03/02,4.5,");
  // Asked in a third spelling: the first in byte order, upper case.
  fs::remove(p.wsc() / "01aa001_Daily_Flow_ts.csv");
  // This matches neither spelling exactly. Upper-case letters come before lower-case ones in byte
  // order, so 01AA001 is taken, with its own months only.
  ASSERT_EQ(hydat({"--db", db_path(), "01aA001"}).status, 0);
  EXPECT_EQ(files_in(p.wsc()), std::vector<std::string>{"01AA001_Daily_Flow_ts.csv"});
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
}

TEST_F(HydatExport, ABadRowEndsTheRunAtItsStationAfterTheEarlierStationsAreWritten) {
  {
    FixtureDb db(p.root() / "Hydat.sqlite3", false);
    // A sound month beside the bad rows: the station does have flows that could be written, and
    // still its earlier file must stay as it was.
    db.month("05XX001", 2001, 7, 31, steady(31, 1.0));
    db.exec(
        "INSERT INTO DLY_FLOWS (STATION_NUMBER, YEAR, MONTH, NO_DAYS, FLOW3) VALUES "
        "('05XX001', 2001, 8, 31, 'x'), ('05XX001', 1990, 8, 31, 'first in order')");
  }
  p.write("05XX001_Daily_Flow_ts.csv", "earlier export\r\n");
  // The row of 1990 was inserted last but is reported, because the months are read by date.
  // 01AA001, asked for before, is complete. 09ZZ999 comes after the failure and gets no warning,
  // as the run has ended by then.
  RunResult r = hydat({"--db", db_path(), "02BB002", "01AA001", "05xx001", "09ZZ999"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "zarvo-hydat: warning: HYDAT holds no daily flows of station 02BB002 (LEVEL "
            "GAUGE AT A LAKE); no file written for it\n"
            "zarvo-hydat: " +
                db_path() +
                ", DLY_FLOWS, station 05XX001, 1990/08: FLOW3 "
                "is not a number\n");
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
  EXPECT_EQ(p.read("05XX001_Daily_Flow_ts.csv"), "earlier export\r\n");
  // The bad rows, of 1990 and 2001, are outside the years asked for: never
  // read. (The earlier file goes first: a file of no day row replaces none.)
  fs::remove(p.wsc() / "05XX001_Daily_Flow_ts.csv");
  // The range holds no month of 05XX001 at all: its good months are of 2001 and the bad ones of
  // 1990 and 2001. Its file is title and header, and the status 0.
  r = hydat(
      {"--db", db_path(), "--first-year", "1995", "--last-year", "2000", "01AA001", "05XX001"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("05XX001_Daily_Flow_ts.csv"),
            crlf({"Daily Discharge (m3/s) (PARAM = 1) - 05XX001 - SECOND CREEK" + kRelease,
                  " ID,PARAM,Date,Flow,SYM"}));
}

TEST_F(HydatExport, AnEarlierFileIsReplacedOnlyByAnExportThatHoldsEveryRowOfIt) {
  // The file as an earlier zarvo-hydat wrote it (its title without the
  // release), and the same with the user's provisional days after HYDAT's
  // last one.
  std::vector<std::string> earlier = expected_01AA001(true);
  earlier[0] = "Daily Discharge (m3/s) (PARAM = 1) - 01AA001 - FIRST RIVER NEAR HERE";
  std::vector<std::string> provisional = earlier;
  provisional.push_back("01AA001,1,2000/05/01,0.5,E");
  provisional.push_back("01AA001,1,2000/05/02,0.6,E");
  std::vector<std::string> other_form = earlier;
  // The date is written with dashes and the PARAM column is missing. Such a line still counts as a
  // row of the file, the 122nd, and so holds the export back.
  other_form.push_back("01AA001,2000-05-01,0.5");
  // The ending for an export without any day row. It has no hint about --replace, as that option
  // does not help there: the last case gives it and the file is kept all the same.
  const std::string kept = "; it is kept as it was, and station 01AA001 not written";
  const std::string or_replace =
      kept + ": to put HYDAT's export in its place, give --replace (or move the file away)";
  const std::string file = "01AA001_Daily_Flow_ts.csv";
  struct Case {
    const char* what;
    std::string earlier;
    std::vector<std::string> args;
    std::string warning;  // empty: the file is replaced
  } cases[] = {
      {"the export of an earlier release", crlf(earlier), {}, ""},
      {"rows the export holds, written otherwise: LF line ends, a blank line, a value of other "
       "digits, an identifier in lower case, blanks, another symbol, no value where the export "
       "has one, the days in another order",
       "Daily flows\n ID,PARAM,Date,Flow,SYM\n\n01aa001,1,2000/01/01,1.0200,\n"
       "01AA001 , 1 , 2000/01/05 , 2.000 , B\n01AA001,1,2000/01/06,,\n01AA001,1,1999/12/31,3.5\n",
       {},
       ""},
      {"provisional days after HYDAT's last",
       crlf(provisional),
       {},
       file +
           " holds 2 rows (of its 123) that HYDAT's export of station 01AA001 (FIRST RIVER NEAR "
           "HERE) does not hold (the first, line 124: '01AA001,1,2000/05/01,0.5,E': HYDAT's "
           "export has no flow of that day)" +
           or_replace},
      {"a download of another value saved under the export's name",
       crlf({"Daily Discharge - FIRST RIVER NEAR HERE (01AA001)", " ID,PARAM,Date,Value,SYM",
             "01AA001,1,2000/01/05,2,", "01AA001,1,2000/01/06,2.5,"}),
       {},
       file +
           " holds 1 row (of its 2) that HYDAT's export of station 01AA001 (FIRST RIVER NEAR "
           "HERE) does not hold (the first, line 4: '01AA001,1,2000/01/06,2.5,': HYDAT's export "
           "gives that day's flow as 2)" +
           or_replace},
      {"a value of a day the export has without one",
       crlf({"t", "01AA001,1,2000/01/03,7.5,"}),
       {},
       file +
           " holds 1 row (of its 1) that HYDAT's export of station 01AA001 (FIRST RIVER NEAR "
           "HERE) does not hold (the first, line 2: '01AA001,1,2000/01/03,7.5,': HYDAT's export "
           "has that day's flow without a value)" +
           or_replace},
      {"a row of another station",
       crlf({"t", " ID,PARAM,Date,Flow,SYM", "02BB002,1,2000/01/05,2,"}),
       {},
       file +
           " holds 1 row (of its 1) that HYDAT's export of station 01AA001 (FIRST RIVER NEAR "
           "HERE) does not hold (the first, line 3: '02BB002,1,2000/01/05,2,': a row of another "
           "station)" +
           or_replace},
      {"a row of another form",
       crlf(other_form),
       {},
       file +
           " holds 1 row (of its 122) that HYDAT's export of station 01AA001 (FIRST RIVER NEAR "
           "HERE) does not hold (the first, line 124: '01AA001,2000-05-01,0.5': not a day row of "
           "the export's form (ID,PARAM,YYYY/MM/DD,value,symbol))" +
           or_replace},
      {"a year left out by --first-year",
       crlf(earlier),
       {"--first-year", "2000"},
       file +
           " holds 31 rows (of its 121) that HYDAT's export of station 01AA001 (FIRST RIVER "
           "NEAR HERE) from 2000 does not hold (the first, line 3: '01AA001,1,1999/12/01,3.5,': "
           "HYDAT's export has no flow of that day)" +
           or_replace},
      {"--first-year past the station's record",
       crlf(earlier),
       {"--first-year", "2001"},
       "HYDAT holds no daily flows of station 01AA001 (FIRST RIVER NEAR HERE) from 2001, and " +
           file + " is there already (the export would have its title and header lines only)" +
           kept},
      {"--replace", crlf(provisional), {"--replace"}, ""},
      {"--replace, with --first-year past the station's record: never a file without a day row",
       crlf(earlier),
       {"--replace", "--first-year", "2001"},
       "HYDAT holds no daily flows of station 01AA001 (FIRST RIVER NEAR HERE) from 2001, and " +
           file + " is there already (the export would have its title and header lines only)" +
           kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.write(file, c.earlier);
    // The other station's file is cleared away so that finding it again shows that this run wrote
    // it.
    fs::remove(p.wsc() / "05XX001_Daily_Flow_ts.csv");
    std::vector<std::string> args{"--db", db_path(), "01AA001", "05XX001"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = hydat(args);
    // The other station is written all the same (June 2001: none before
    // 2001).
    EXPECT_EQ(lines_of(p.read("05XX001_Daily_Flow_ts.csv")).size(), 32u);
    EXPECT_EQ(files_in(p.wsc()), (std::vector<std::string>{file, "05XX001_Daily_Flow_ts.csv"}));
    // An empty warning stands for a quiet run that replaces the file. Otherwise one warning is
    // expected, the status is 3, and the file keeps its old bytes.
    if (c.warning.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(p.read(file), crlf(expected_01AA001(true)));
    } else {
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(r.warnings, std::vector<std::string>{c.warning});
      EXPECT_EQ(p.read(file), c.earlier);  // byte for byte
    }
  }
}

TEST(HydatCommand, HelpVersionAndUsageErrorsMatchZarvo) {
  Project p;
  // Both programs go through the same checks. The name expected in their output is taken from the
  // file name of each.
  for (const std::string& program : {std::string(ZARVO_BINARY), kHydat}) {
    std::string name = fs::path(program).filename();
    RunResult help = run_program({program, "--help"}, p.wsc(), "");
    EXPECT_EQ(help.status, 0);
    // Asks only that the help begins with the usage line; the rest of the text can change without
    // breaking the test.
    EXPECT_EQ(help.out.rfind("usage: " + name + " ", 0), 0u) << help.out;
    RunResult version = run_program({program, "--version"}, p.wsc(), "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, name + " " + ZARVO_VERSION_TEXT + "\n");
    RunResult bad = run_program({program, "--frobnicate"}, p.wsc(), "");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind(name + ": unknown argument '--frobnicate'\n", 0), 0u) << bad.err;
  }
  // No database named x is made, and yet the reports are about the arguments: these are judged
  // before the database is opened.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"01AA001"}, "--db: not given (the HYDAT database to read, --db PATH)"},
      {{"--db", "x", "--rules", "r.csv", "01AA001"},
       "--rules: given with station identifiers; give one or the other"},
      {{"--db", "x", "--first-year", "2001", "--last-year", "2000"},
       "--first-year 2001 is after --last-year 2000"},
      {{"--db", "x", "--first-year", "20x1"}, "--first-year: '20x1' is not a whole number"},
      {{"--db", "x", "--last-year", "123"},
       "--last-year: '123' is not a year of four digits (1000 to 9999; the yearly files are "
       "named YYYY0101_rel.tb0)"},
      {{"--db"}, "--db: needs a value"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{kHydat};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(argv, p.wsc(), "");
    EXPECT_EQ(r.status, 2);
    // After the message the usage must follow at once; what comes behind its first words is not
    // compared.
    EXPECT_EQ(r.err.rfind("zarvo-hydat: " + c.error + "\nusage: zarvo-hydat ", 0), 0u) << r.err;
  }
}

bool linux_build() { return program_under_test() == ZARVO_BINARY; }
// Signals, file-size limits, pipes, /proc, closed descriptors, user ids and a
// database shared with a Linux writer are the Linux build's matters; the
// Windows build (zarvo-hydat.exe under Wine) skips them.
bool linux_hydat() { return hydat_under_test() == ZARVO_HYDAT_BINARY; }
const char* const kLinuxOnly = "signals, limits, pipes and user ids: the Linux build only";

// ---------------------------------------------------------------------------
// Faults: a file-size limit, a hang-up, a rules table that cannot be read or
// is not a file, closed standard streams, a database in WAL mode or on a
// medium that cannot be written, and a run of zarvo in the same folder.

// `stations` stations 08AA000, 08AA001, ... with 28 days of flows in every
// month of `years` years from 1900: about 28 kB of station file per year.
void fill_many(FixtureDb& db, int stations, int years) {
  // 28 days exist in every month, February included, so one NO_DAYS and one list of columns do for
  // all rows. Day d has the flow d + 0.25.
  std::string columns = "STATION_NUMBER, YEAR, MONTH, NO_DAYS", values;
  for (int d = 1; d <= 28; ++d) {
    columns += ", FLOW" + std::to_string(d);
    values += ", " + std::to_string(d) + ".25";
  }
  // Counts n from 0 to stations * years * 12 - 1 and makes one row of each number: the month
  // changes fastest, then the year, then the station. With 40 years, n = 500 is station 500 / 480
  // = 1, year 1900 + 41 % 40 = 1901 and month 1 + 500 % 12 = 9: 08AA001, September 1901.
  db.exec("WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < " +
          std::to_string(stations * years * 12 - 1) + ") INSERT INTO DLY_FLOWS (" + columns +
          ") SELECT printf('08AA%03d', n / " + std::to_string(years * 12) +
          "), 1900 + (n / 12) % " + std::to_string(years) + ", 1 + n % 12, 28" + values +
          " FROM k");
}

TEST_F(HydatExport, AFileSizeLimitEndsTheRunWithTheWriteFailedReport) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  RunOptions o;
  // The station file has 121 rows of more than 20 bytes each, so 1024 bytes run out part-way
  // through it.
  o.file_size_limit = 1024;
  RunResult r = run_program({kHydat, "--db", db_path(), "01AA001"}, p.wsc(), "", o);
  // The signal that goes with passing the limit, SIGXFSZ, ends a process by default. The program
  // has to outlive it to see the write fail and report it.
  EXPECT_FALSE(r.killed_by_signal);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.specified_err,
            "zarvo-hydat: 01AA001_Daily_Flow_ts.csv: write failed: File too large\n");
  ASSERT_FALSE(r.notes.empty());
  EXPECT_NE(r.notes[0].find("past the file-size limit of this session (ulimit -f)"),
            std::string::npos);
  // The part already written must be gone too.
  EXPECT_EQ(files_in(p.wsc()), std::vector<std::string>());
}

TEST_F(HydatExport, AHangUpRemovesTheFileBeingWrittenAndKeepsTheFinishedOnes) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  // Enough stations that the hang-up comes long before the last is
  // written, however late it comes on a busy machine.
  constexpr int kStations = 200;
  {
    FixtureDb db(p.root() / "Hydat.sqlite3", false);
    fill_many(db, kStations, 40);
  }
  // The unknown station is put first because its warning is what sets off the signal: by then the
  // program is at work, and the 200 real stations are still ahead.
  std::vector<std::string> args{kHydat, "--db", db_path(), "09ZZ999"};
  for (int k = 0; k < kStations; ++k) {
    // Seven characters and the closing zero, which holds for station numbers up to 999.
    char id[8];
    std::snprintf(id, sizeof id, "08AA%03d", k);
    args.emplace_back(id);
  }
  // The warning about the first station comes before the others are written.
  RunOptions o;
  o.signal = SIGHUP;
  o.signal_when = "warning: station 09ZZ999";
  RunResult r = run_program(args, p.wsc(), "", o);
  EXPECT_GE(r.signals_sent, 1);
  EXPECT_FALSE(r.killed_by_signal);
  // 128 plus the number of SIGHUP, 1, as a shell reports it; but the program ends by itself with
  // this status and is not killed.
  EXPECT_EQ(r.status, 129);
  std::vector<std::string> err;
  // Cuts standard error at its line feeds. Text after the last one would be left out.
  for (std::size_t start = 0, end; (end = r.err.find('\n', start)) != std::string::npos;
       start = end + 1)
    err.push_back(r.err.substr(start, end - start));
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(err[1], "zarvo-hydat: interrupted by SIGHUP; the file being written was removed");
  std::vector<std::string> written = files_in(p.wsc());
  // How many files are finished depends on when the signal arrives, so the test asks only that
  // some are missing, and that no name with ".zarvo-" remains among those present.
  EXPECT_LT(written.size(), static_cast<std::size_t>(kStations));
  for (const std::string& name : written) {
    EXPECT_EQ(name.find(".zarvo-"), std::string::npos) << name;
    EXPECT_EQ(lines_of(p.read(name)).size(), 1u + 40 * 12 * 28) << name;
  }
}

TEST_F(HydatExport, ARulesTableThatCannotBeReadOrIsNotAFile) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  // Opening a pipe for reading waits until somebody writes to it, and nobody does here. A program
  // that did not look at the kind of file first would hang, which timed_out would show.
  ASSERT_EQ(::mkfifo((p.wsc() / "pipe_rules.csv").c_str(), 0644), 0);
  // A device that can be read without end.
  fs::create_symlink("/dev/zero", p.wsc() / "zero_rules.csv");
  fs::create_symlink("/proc/self/mem", p.wsc() / "failing_rules.csv");
  struct Case {
    const char* table;
    std::string err;
  } cases[] = {
      {"pipe_rules.csv", "zarvo-hydat: pipe_rules.csv: cannot open: not a regular file\n"},
      {"zero_rules.csv", "zarvo-hydat: zero_rules.csv: cannot open: not a regular file\n"},
      {"failing_rules.csv",
       "zarvo-hydat: failing_rules.csv, line 1: read failed: Input/output error\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run_program({kHydat, "--db", db_path(), "--rules", c.table}, p.wsc(), "");
    EXPECT_FALSE(r.timed_out) << c.table;
    EXPECT_EQ(r.status, 2) << c.table;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(HydatExport, ClosedStandardStreamsTakeNoFilesPlace) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  // A newly opened file gets the lowest free descriptor. With 1 and 2 closed, the database or the
  // station file could get the number of standard error, and a message would then go into it.
  for (const std::vector<int>& closed : {std::vector<int>{1, 2}, std::vector<int>{0, 1, 2}}) {
    RunOptions o;
    o.closed_streams = closed;
    // The unknown station makes the program write a warning, which must not turn up in the station
    // file.
    RunResult r = run_program({kHydat, "--db", db_path(), "01AA001", "09ZZ999"}, p.wsc(), "", o);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
    EXPECT_EQ(files_in(p.wsc()), std::vector<std::string>{"01AA001_Daily_Flow_ts.csv"});
  }
}

TEST(HydatDatabase, InWalModeOrOnAMediumThatCannotBeWrittenNothingIsWrittenBesideIt) {
  Project p;
  const fs::path folder = p.top() / "hydat";
  fs::create_directories(folder);
  const fs::path db_path = folder / "Hydat.sqlite3";
  {
    FixtureDb db(db_path);
    fill_fixture(db);
    // The WAL mode is recorded in the database file and stays after closing. Closing the last
    // connection moves the log into the file and removes it, so the folder holds the database
    // alone when the program starts.
    db.exec("PRAGMA journal_mode = WAL");
  }
  // An ordinary reader of a WAL database makes a -wal and a -shm file next to it, which the
  // comparison after the run would show.
  const auto before = tree_contents(folder);
  RunResult r = run_program({kHydat, "--db", db_path.string(), "01AA001"}, p.wsc(), "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
  EXPECT_EQ(tree_contents(folder), before);  // no -wal, no -shm

  // A folder that the run may not write in, as on a read-only medium. (Under
  // the Windows checks the tests' temporary folders lie where only root
  // goes.)
  if (!linux_hydat()) return;
  fs::remove(p.wsc() / "01AA001_Daily_Flow_ts.csv");
  // Without write permission for anyone. Root is not held back by that, so the run below is made
  // as an ordinary user, to whom the tree is handed over.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  RunOptions o;
  o.unprivileged = true;
  o.chown_tree = p.top();
  r = run_program({kHydat, "--db", db_path.string(), "01AA001"}, p.wsc(), "", o);
  ::chmod(folder.c_str(), 0755);
  // These two statuses are taken to mean that the program could not be started as that user. The
  // folder is writable again before this line can leave the test.
  if (r.status == 127 || r.status == 125) GTEST_SKIP() << "cannot run as an ordinary user here";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
  EXPECT_EQ(tree_contents(folder), before);
}

TEST(HydatDatabase, RowsInAWriteAheadLogNotYetInTheFileAreRead) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  Project p;
  const fs::path db_path = p.top() / "Hydat.sqlite3";
  // Lives until the end of the test. Closing it before the run would move the log into the main
  // file, and there would be nothing left to show.
  FixtureDb db(db_path);
  fill_fixture(db);
  db.exec("PRAGMA journal_mode = WAL");
  // Stops SQLite from moving the log into the main file by itself once the log has grown.
  db.exec("PRAGMA wal_autocheckpoint = 0");
  // Held open by its writer: the row is in Hydat.sqlite3-wal only.
  db.month("03CC003", 2005, 2, 28, steady(28, 4.5));
  // Makes sure that there is something in the log; with an empty one the test would prove nothing.
  ASSERT_GT(fs::file_size(p.top() / "Hydat.sqlite3-wal"), 0u);
  // The station asked for exists in the log alone, so a program that read just the main file would
  // not know it.
  RunResult r = run_program({kHydat, "--db", db_path.string(), "03CC003"}, p.wsc(), "");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(p.read("03CC003_Daily_Flow_ts.csv"));
  // Title, header and the 28 days of February 2005; the last line is the last day.
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[29], "03CC003,1,2005/02/28,4.5,");
}

TEST_F(HydatExport, WhatIsNotARegularFileIsNeverWaitedOn) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  // A pipe as the database, or beside it where SQLite reads a database's
  // changes, would keep its open waiting for a writer through every signal,
  // with the folder locked. Each is refused at once, nothing written.
  ASSERT_EQ(::mkfifo((p.wsc() / "pipe.sqlite3").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", p.wsc() / "zero.sqlite3");
  fs::create_directories(p.wsc() / "odd");
  // A sound copy, so the file beside it is the only reason to refuse. The -wal file made next is a
  // regular one and draws no complaint; the journal is a pipe and is the one named.
  fs::copy_file(db_path(), p.wsc() / "odd" / "Hydat.sqlite3");
  write_file(p.wsc() / "odd" / "Hydat.sqlite3-wal", std::string(4096, 'w'));
  ASSERT_EQ(::mkfifo((p.wsc() / "odd" / "Hydat.sqlite3-journal").c_str(), 0644), 0);
  struct Case {
    std::string db, err;
  } cases[] = {
      {"pipe.sqlite3", "zarvo-hydat: pipe.sqlite3: cannot open the database: not a regular file\n"},
      {"zero.sqlite3", "zarvo-hydat: zero.sqlite3: cannot open the database: not a regular file\n"},
      {"odd/Hydat.sqlite3",
       "zarvo-hydat: odd/Hydat.sqlite3-journal: beside the database, it is not a regular file (a "
       "pipe, a device), which SQLite would take for a file of the database's own\n"},
  };
  // Taken after the pipes and links are made, so a difference can only come from the runs.
  const auto before = tree_contents(p.top());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    RunResult r = run_program({kHydat, "--db", c.db, "01AA001"}, p.wsc(), "", 20);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.specified_err, c.err);
    EXPECT_EQ(tree_contents(p.top()), before);  // no station file, no lock left
  }
  // A pipe where a station's file goes is neither read nor replaced.
  ASSERT_EQ(::mkfifo((p.wsc() / "01AA001_Daily_Flow_ts.csv").c_str(), 0644), 0);
  // A pipe in the place of one station file holds back that station alone: 05XX001 is still
  // written in full, and the status is 3.
  RunResult r = run_program({kHydat, "--db", db_path(), "01AA001", "05XX001"}, p.wsc(), "", 20);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.warnings,
            std::vector<std::string>{
                "01AA001_Daily_Flow_ts.csv is not a regular file (a pipe, a device); it "
                "is kept as it was, and station 01AA001 not written: to put HYDAT's "
                "export in its place, give --replace (or move the file away)"});
  EXPECT_TRUE(fs::is_fifo(p.wsc() / "01AA001_Daily_Flow_ts.csv"));
  EXPECT_EQ(lines_of(p.read("05XX001_Daily_Flow_ts.csv")).size(), 32u);
}

TEST(HydatDatabase, ALockedDatabaseIsWaitedForAWhileAndAnInterruptionEndsTheWait) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  Project p;
  const fs::path db_path = p.top() / "Hydat.sqlite3";
  // Stays open through the whole test, because the lock belongs to this connection.
  FixtureDb writer(db_path);
  fill_fixture(writer);
  // A program in the middle of writing it: its journal beside the file, the
  // database locked.
  writer.exec("BEGIN EXCLUSIVE");
  writer.exec("UPDATE DLY_FLOWS SET FLOW1 = FLOW1 + 1");
  ASSERT_GT(fs::file_size(p.top() / "Hydat.sqlite3-journal"), 0u);
  // (Reading the database here would end the writer's locks: a process
  // loses its locks of a file when it closes any descriptor of it.)
  const auto before = tree_contents(p.wsc());
  RunResult r = run_program({kHydat, "--db", db_path.string(), "01AA001"}, p.wsc(), "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.specified_err, "zarvo-hydat: " + db_path.string() +
                                 ": the database is locked: another program is writing it "
                                 "(zarvo-hydat waited 5 s for it)\n");
  EXPECT_EQ(r.notes, std::vector<std::string>{
                         "Wait until the program that writes " + db_path.string() +
                         " is done, then run zarvo-hydat again; or give --db a copy of the "
                         "database, made while nothing writes it."});
  EXPECT_EQ(tree_contents(p.wsc()), before);
  // Waiting, on a terminal it says so, and a signal ends the wait.
  RunOptions o;
  // The notice about waiting is looked for on a terminal, and the signal is sent when it appears,
  // so the program is caught inside its wait.
  o.stderr_terminal = true;
  o.signal = SIGTERM;
  o.signal_when = "is locked by another program";
  r = run_program({kHydat, "--db", db_path.string(), "01AA001"}, p.wsc(), "", o);
  EXPECT_GE(r.signals_sent, 1);
  EXPECT_FALSE(r.killed_by_signal);
  // 143, as SIGTERM is 15.
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.err, "zarvo-hydat: " + db_path.string() +
                       " is locked by another program, which writes it; waiting for it (up to 5 "
                       "s)\nzarvo-hydat: interrupted by SIGTERM\n");
  EXPECT_EQ(tree_contents(p.wsc()), before);
  // The writer done, the export runs.
  writer.exec("ROLLBACK");
  r = run_program({kHydat, "--db", db_path.string(), "01AA001"}, p.wsc(), "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("01AA001_Daily_Flow_ts.csv"), crlf(expected_01AA001(true)));
}

TEST(HydatDatabase, AJournalOfAnUnfinishedChangeIsNamedWithBothWaysOut) {
  Project p;
  const fs::path first = p.top() / "Hydat.sqlite3";
  const fs::path folder = p.top() / "copy";
  const fs::path db_path = folder / "Hydat.sqlite3";
  fs::create_directories(folder);
  {
    // The database and its journal as a writer that was killed mid-change
    // leaves them: copied while the change is under way.
    FixtureDb writer(first);
    fill_fixture(writer);
    writer.exec("BEGIN");
    writer.exec("UPDATE DLY_FLOWS SET FLOW1 = FLOW1 + 1");
    // Both files are copied before the ROLLBACK, which would remove the journal. The copies have
    // no writer that holds a lock on them, and that is how SQLite tells a journal left over from
    // one in use.
    fs::copy_file(first, db_path);
    fs::copy_file(p.top() / "Hydat.sqlite3-journal", folder / "Hydat.sqlite3-journal");
    writer.exec("ROLLBACK");
  }
  // The snapshot is of the copied folder, whose database and journal must both come through the
  // run untouched.
  const auto before = tree_contents(folder);
  RunResult r = run_program({kHydat, "--db", db_path.string(), "01AA001"}, p.wsc(), "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.specified_err, "zarvo-hydat: " + db_path.string() + ": the journal beside it, " +
                                 db_path.string() +
                                 "-journal, holds a change to the database that was not "
                                 "finished, which zarvo-hydat (reading only) cannot roll back\n");
  // The notes show the path in the form shown_path() gives, while the error line above has it as
  // it was passed to --db.
  const std::string shown_db = shown_path(db_path);
  // Stops the test here if the count is wrong, since the lines below index the notes.
  ASSERT_EQ(r.notes.size(), 3u) << r.err;
  EXPECT_EQ(r.notes[0], "A program that wrote " + shown_db +
                            " stopped part-way (or the machine did); the database may hold half "
                            "of a change, and the journal the way back.");
  EXPECT_EQ(r.notes[1],
            "Keep the journal if that program wrote this very file: open the database once with "
            "a program that may write it (that program, or sqlite3 '" +
                shown_db +
                "' 'PRAGMA quick_check;'), which rolls the change back, then run zarvo-hydat "
                "again.");
  EXPECT_EQ(r.notes[2], "Remove the journal, " + shown_db +
                            "-journal, if the database was put there since (a copy of HYDAT as "
                            "published, which comes without a journal): the journal is another "
                            "file's.");
  EXPECT_EQ(tree_contents(folder), before);  // the journal is the user's to decide on
  EXPECT_FALSE(p.exists("01AA001_Daily_Flow_ts.csv"));
}

TEST(HydatLock, ARunOfZarvoInTheOutputFolderKeepsZarvoHydatOut) {
  // zarvo.exe under Wine takes a Windows lock, which Linux programs do not see.
  if (!linux_build() || !linux_hydat()) GTEST_SKIP() << "zarvo and zarvo-hydat built for Linux";
  Project p;
  {
    FixtureDb db(p.top() / "Hydat.sqlite3");
    fill_fixture(db);
  }
  // Names the station for both runs of zarvo-hydat, which are given no identifiers.
  p.write("lake_rules.csv", rules_table({"-94.5,49.7,1,01AA001,0,0,0,0,0,1,1,1"}));
  // Filled by the callback while zarvo runs and looked at after p.run() has returned.
  RunResult hydat;
  std::map<std::string, std::string> before, after;
  int zarvo_pid = 0;
  RunOptions o;
  // The input stays open, so zarvo waits at its prompt with the folder locked until the callback
  // has done its work.
  o.keep_input_open = true;
  o.close_input_when_shown = true;
  o.signal_when = " is this ok?\r\nHit enter to continue\n";
  // Called once the prompt is on the screen, with zarvo's process id, which the refusal must name.
  // The two snapshots enclose the refused run, so whatever it wrote would show as a difference.
  o.when_shown = [&](int pid) {
    zarvo_pid = pid;
    before = tree_contents(p.top());
    hydat = run_program({kHydat, "--db", (p.top() / "Hydat.sqlite3").string()}, p.wsc(), "");
    after = tree_contents(p.top());
  };
  p.run("n\n\n2001\n2001\n1\n", o);
  EXPECT_EQ(hydat.status, 2);
  // The message gives the folder with its links resolved, hence the canonical path.
  EXPECT_EQ(hydat.specified_err, "zarvo-hydat: " + fs::canonical(p.wsc()).string() +
                                     ": another run (process " + std::to_string(zarvo_pid) +
                                     ") is working in this folder; this one did not start\n");
  EXPECT_EQ(before, after);
  // With zarvo gone, it runs.
  EXPECT_EQ(run_program({kHydat, "--db", (p.top() / "Hydat.sqlite3").string()}, p.wsc(), "").status,
            0);
  // Neither zarvo nor the second zarvo-hydat leaves its lock file behind.
  EXPECT_FALSE(fs::exists(p.wsc() / ".zarvo.lock"));
}

}  // namespace
}  // namespace zarvo::test
