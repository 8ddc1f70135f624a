// The read of DLY_FLOWS into the month store: in two halves on two threads
// it must give what one read gives.
#include "hydat/month_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "hydat/hydat_db.h"
#include "stationfiles/station_list.h"
#include "support/temp_folder.h"

namespace zarvo::hydat {
namespace {

namespace fs = std::filesystem;

// A database with the HYDAT layout whose rows go by year, several stations
// each year, as in the published file.
class YearOrderedDb {
 public:
  YearOrderedDb() {
    std::ifstream schema(fs::path(ZARVO_TEST_DATA) / "hydat" / "tinyhydat_schema.sql");
    std::stringstream sql;
    sql << schema.rdbuf();
    sqlite3_open(path_.c_str(), &db_);
    exec("PRAGMA synchronous = OFF");  // a test database need not survive a crash
    exec(sql.str());
  }
  ~YearOrderedDb() { sqlite3_close(db_); }
  void exec(const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
      ADD_FAILURE() << (msg ? msg : "?") << " in " << sql;
      sqlite3_free(msg);
    }
  }
  // One month: every day's flow is year + month / 100 + day / 10000, the
  // symbol `symbol` on day 2.
  void month(const std::string& id, int year, int month, const std::string& symbol = "") {
    const int days = gregorian::days_in_month(year, month);
    std::string columns = "STATION_NUMBER, YEAR, MONTH, NO_DAYS", values;
    values = "'" + id + "', " + std::to_string(year) + ", " + std::to_string(month) + ", " +
             std::to_string(days);
    for (int d = 1; d <= days; ++d) {
      columns += ", FLOW" + std::to_string(d);
      values += ", " + std::to_string(year + month / 100.0 + d / 10000.0);
    }
    if (!symbol.empty()) {
      columns += ", FLOW_SYMBOL2";
      values += ", '" + symbol + "'";
    }
    exec("INSERT INTO DLY_FLOWS (" + columns + ") VALUES (" + values + ")");
  }
  const fs::path& path() const { return path_; }

 private:
  test::TempFolder folder_{"zarvo-month-store"};
  const fs::path path_ = folder_ / "hydat.sqlite3";
  sqlite3* db_ = nullptr;
};

// What a store gives for each station and spelling: "ID complete" and then
// one line per month with its days.
std::string contents(const MonthStore& store, std::size_t stations) {
  std::string text;
  for (std::size_t i = 0; i < stations; ++i) {
    for (const std::string& id : store.spellings(i)) {
      const bool complete = store.complete(i, id);
      text += id + (complete ? " complete\n" : " read again\n");
      if (!complete) continue;
      store.months(i, id, [&text](const MonthRow& m) {
        text += std::to_string(m.YEAR) + "/" + std::to_string(m.MONTH) + ":";
        for (int d = 0; d < m.NO_DAYS; ++d)
          text += " " + std::to_string(m.FLOW[d]) + std::string(m.SYMBOL[d]);
        text += "\n";
      });
    }
  }
  return text;
}

std::string read_into_store(const fs::path& path, const StationIndex& stations, bool halves,
                            int64_t first_year, int64_t last_year) {
  HydatDb db(path.string());
  if (halves) db.set_rows_for_two_parts(2);
  EXPECT_EQ(db.flow_parts(), halves ? 2 : 1);
  MonthStore store(stations.size(), db.flow_parts());
  db.read_flows(stations, first_year, last_year,
                [&store](int part, const FlowRow& row) { store.take(part, row); });
  store.finish();
  return contents(store, stations.size());
}

TEST(MonthStore, TwoHalvesReadOnTwoThreadsGiveWhatOneReadGives) {
  YearOrderedDb db;
  for (int year = 1990; year <= 2001; ++year) {
    for (int month = 12; month >= 1; --month) {  // months out of order within the year
      db.month("01AA001", year, month, month == 6 ? "AB" : "B");
      if (month % 2 == 0) db.month("02bb002", year, month);
      if (year < 1995) db.month("02BB002", year, month);
    }
    if (year == 1999) db.month("03CC003", year, 5);
    db.month("03CC003", year, 5);  // 1999/05 twice
  }
  const StationIndex stations({"02BB002", "01aa001", "03CC003", "09ZZ999"});
  const std::string one = read_into_store(db.path(), stations, false, 1900, 2100);
  EXPECT_EQ(read_into_store(db.path(), stations, true, 1900, 2100), one);
  EXPECT_NE(one.find("02bb002 complete\n"), std::string::npos);
  EXPECT_NE(one.find("02BB002 complete\n1990/1:"), std::string::npos);
  EXPECT_NE(one.find("03CC003 read again\n"), std::string::npos);
  EXPECT_NE(one.find("01AA001 complete\n1990/1: 1990.010132 1990.010254B 1990.010254 "),
            std::string::npos);
  EXPECT_NE(one.find("\n1990/6: 1990.060059 1990.060181AB 1990.060303 "), std::string::npos);
  EXPECT_NE(one.find("\n2001/12: 2001.120117 2001.120239B "), std::string::npos);
  // In some years only: the month given twice is outside them.
  const std::string some = read_into_store(db.path(), stations, true, 2000, 2001);
  EXPECT_EQ(read_into_store(db.path(), stations, false, 2000, 2001), some);
  EXPECT_NE(some.find("03CC003 complete\n2000/5:"), std::string::npos);
  EXPECT_NE(some.find("02BB002 complete\n01AA001"), std::string::npos);  // no month in the years
}

}  // namespace
}  // namespace zarvo::hydat
