#include "hydat/hydat_db.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include <sqlite3.h>

#include "base/calendar.h"
#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo::hydat {
namespace {

// The columns read from DLY_FLOWS, in this order: YEAR, MONTH, NO_DAYS, then
// FLOWd and FLOW_SYMBOLd for d = 1 .. 31.
constexpr int kFirstDayColumn = 3;

std::string months_sql() {
  std::string sql = "SELECT YEAR, MONTH, NO_DAYS";
  for (int d = 1; d <= kMaxDays; ++d)
    sql += ", FLOW" + std::to_string(d) + ", FLOW_SYMBOL" + std::to_string(d);
  sql +=
      " FROM DLY_FLOWS WHERE STATION_NUMBER = ?1 AND YEAR BETWEEN ?2 AND ?3"
      " ORDER BY YEAR, MONTH";
  return sql;
}

std::string two_digits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

HydatDb::HydatDb(std::string path) : path_(std::move(path)) {
  bool folder = false;
  if (int err = port::probe(path_, folder))
    fail(path_, std::string("cannot open the database: ") + std::strerror(err));
  if (folder) fail(path_, "cannot open the database: it is a folder");
  // A constructor that ends the run does not reach the destructor: what was
  // opened so far is released here.
  try {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      fail_sqlite("cannot open the database");
    sqlite3_busy_timeout(db_, 5000);

    sqlite3_stmt* table = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    std::string missing;
    for (const char* name : {"DLY_FLOWS", "STATIONS"}) {
      sqlite3_reset(table);
      bind_text(table, 1, name);
      if (!step(table)) missing += missing.empty() ? name : std::string(" and ") + name;
    }
    sqlite3_finalize(table);
    if (!missing.empty())
      fail(path_, "not a HYDAT database: it has no table " + missing);

    name_query_ = prepare("SELECT STATION_NAME FROM STATIONS WHERE STATION_NUMBER = ?1 LIMIT 1");
    flows_query_ = prepare("SELECT 1 FROM DLY_FLOWS WHERE STATION_NUMBER = ?1 LIMIT 1");
    months_query_ = prepare(months_sql());
  } catch (...) {
    release();
    throw;
  }
}

HydatDb::~HydatDb() { release(); }

void HydatDb::release() {
  if (!db_) return;
  // Every statement of the connection, also one a failure left unfinalized.
  while (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr)) sqlite3_finalize(st);
  name_query_ = flows_query_ = months_query_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

void HydatDb::fail_sqlite(std::string_view what) const {
  std::string cause(what);
  cause += ": ";
  cause += db_ ? sqlite3_errmsg(db_) : "out of memory";
  fail(path_, cause);
}

void HydatDb::fail_row(const MonthRow& row, std::string_view cause) const {
  std::string where = path_ + ", DLY_FLOWS, station " + station_ + ", " +
                      std::to_string(row.YEAR) + "/" + two_digits(row.MONTH);
  fail(where, cause);
}

sqlite3_stmt* HydatDb::prepare(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) !=
      SQLITE_OK)
    fail_sqlite("not a HYDAT database");
  return st;
}

void HydatDb::bind_text(sqlite3_stmt* st, int index, std::string_view text) {
  if (sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    fail_sqlite("cannot query the database");
}

bool HydatDb::step(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail_sqlite("cannot read the database");
}

std::optional<std::string> HydatDb::station_name(std::string_view id) {
  sqlite3_reset(name_query_);
  bind_text(name_query_, 1, id);
  if (!step(name_query_)) return std::nullopt;
  const unsigned char* name = sqlite3_column_text(name_query_, 0);
  std::string result = name ? std::string(reinterpret_cast<const char*>(name),
                                          static_cast<std::size_t>(
                                              sqlite3_column_bytes(name_query_, 0)))
                            : std::string();
  sqlite3_reset(name_query_);
  return result;
}

bool HydatDb::has_flows(std::string_view id) {
  sqlite3_reset(flows_query_);
  bind_text(flows_query_, 1, id);
  bool found = step(flows_query_);
  sqlite3_reset(flows_query_);
  return found;
}

void HydatDb::select_months(std::string_view id, int64_t first_year, int64_t last_year) {
  station_ = std::string(id);
  last_year_ = last_month_ = 0;
  sqlite3_reset(months_query_);
  bind_text(months_query_, 1, id);
  if (sqlite3_bind_int64(months_query_, 2, first_year) != SQLITE_OK ||
      sqlite3_bind_int64(months_query_, 3, last_year) != SQLITE_OK)
    fail_sqlite("cannot query the database");
}

bool HydatDb::next_month(MonthRow& row) {
  if (!step(months_query_)) {
    sqlite3_reset(months_query_);
    return false;
  }
  read_month(row);
  for (int d = 0; d < row.NO_DAYS; ++d) read_day(row, d);
  return true;
}

void HydatDb::read_month(MonthRow& row) {
  static constexpr const char* kKeys[3] = {"YEAR", "MONTH", "NO_DAYS"};
  int64_t key[3];
  const std::string station = path_ + ", DLY_FLOWS, station " + station_;
  for (int c = 0; c < 3; ++c) {
    if (sqlite3_column_type(months_query_, c) != SQLITE_INTEGER)
      fail(station, std::string(kKeys[c]) + " is not a whole number in a row");
    key[c] = sqlite3_column_int64(months_query_, c);
  }
  if (key[0] < 1 || key[0] > 9999)
    fail(station, "YEAR " + std::to_string(key[0]) + " is outside 1 to 9999");
  row.YEAR = static_cast<int>(key[0]);
  if (key[1] < 1 || key[1] > 12)
    fail(station + ", " + std::to_string(row.YEAR),
         "MONTH " + std::to_string(key[1]) + " is outside 1 to 12");
  row.MONTH = static_cast<int>(key[1]);
  const int days = gregorian::days_in_month(row.YEAR, row.MONTH);
  if (key[2] < 1 || key[2] > days)
    fail_row(row, "NO_DAYS " + std::to_string(key[2]) + " is outside 1 to " +
                      std::to_string(days) + ", the days of the month");
  row.NO_DAYS = static_cast<int>(key[2]);
  if (row.YEAR == last_year_ && row.MONTH == last_month_) fail_row(row, "the month has two rows");
  last_year_ = row.YEAR;
  last_month_ = row.MONTH;
}

void HydatDb::read_day(MonthRow& row, int d) {
  const int flow_col = kFirstDayColumn + 2 * d, symbol_col = flow_col + 1;
  switch (sqlite3_column_type(months_query_, flow_col)) {
    case SQLITE_NULL:
      row.has_flow[d] = false;
      break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      double v = sqlite3_column_double(months_query_, flow_col);
      if (!(std::fabs(v) <= static_cast<double>(FLT_MAX)))
        fail_row(row, "FLOW" + std::to_string(d + 1) + " is out of single-precision range");
      row.FLOW[d] = static_cast<float>(v);
      row.has_flow[d] = true;
      break;
    }
    default:
      fail_row(row, "FLOW" + std::to_string(d + 1) + " is not a number");
  }
  row.SYMBOL[d] = {};
  if (sqlite3_column_type(months_query_, symbol_col) == SQLITE_NULL) return;
  const unsigned char* text = sqlite3_column_text(months_query_, symbol_col);
  std::string_view symbol(reinterpret_cast<const char*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(months_query_, symbol_col)));
  // The symbol ends its line: a comma or a line end in it would make more
  // fields or another line of the station file.
  if (symbol.find_first_of(std::string_view(",\r\n\0", 4)) != std::string_view::npos)
    fail_row(row, "FLOW_SYMBOL" + std::to_string(d + 1) +
                      " holds a comma, a line end or a zero byte");
  row.SYMBOL[d] = symbol;
}

}  // namespace zarvo::hydat
