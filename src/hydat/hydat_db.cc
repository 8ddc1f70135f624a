#include "hydat/hydat_db.h"

#include <sqlite3.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/report.h"
#include "base/run_end.h"
#include "base/threads.h"
#include "port/platform.h"

namespace zarvo::hydat {
namespace {

// The day columns of a daily table, FLOWd and FLOW_SYMBOLd (LEVELd and
// LEVEL_SYMBOLd) for d = 1 .. 31.
std::string day_columns(const DailyTable& t) {
  std::string sql;
  for (int d = 1; d <= kMaxDays; ++d)
    sql += std::string(", ") + t.value + std::to_string(d) + ", " + t.symbol + std::to_string(d);
  return sql;
}

// A row to look at for the years ?A to ?B: one of those years, or one whose
// YEAR is no whole number (NULL, a text, a blob, a fraction), which cannot
// be told to lie outside them and must end the run, not be passed over.
std::string for_years_sql(const char* first, const char* last) {
  return std::string("(YEAR BETWEEN ") + first + " AND " + last + " OR typeof(YEAR) <> 'integer')";
}

// The months of one station: YEAR, MONTH, NO_DAYS, then the days.
std::string months_sql(const DailyTable& t) {
  return "SELECT YEAR, MONTH, NO_DAYS" + day_columns(t) + " FROM " + t.name +
         " WHERE STATION_NUMBER = ?1 AND " + for_years_sql("?2", "?3") + " ORDER BY YEAR, MONTH";
}
constexpr int kMonthsKeys = 0;

// The pass over a daily table: STATION_NUMBER, whether the row is one for
// the years (the test of the station query), YEAR, MONTH, NO_DAYS, then the
// days. The filter is a function of the program's own: a join with a table
// of the stations would search that table's index for every row of the
// file, which takes longer than reading the file.
std::string pass_sql(const DailyTable& t) {
  return "SELECT STATION_NUMBER, " + for_years_sql("?1", "?2") + ", YEAR, MONTH, NO_DAYS" +
         day_columns(t) + " FROM " + t.name + " WHERE zarvo_wanted(STATION_NUMBER)";
}
constexpr int kPassKeys = 2;
// The pass over the rowids ?3 to ?4.
std::string part_sql(const DailyTable& t) {
  return "SELECT STATION_NUMBER, " + for_years_sql("?1", "?2") + ", YEAR, MONTH, NO_DAYS" +
         day_columns(t) + " FROM " + t.name +
         " WHERE rowid BETWEEN ?3 AND ?4 AND zarvo_wanted(STATION_NUMBER)";
}

// Changes beside the database file that are not in it: a write-ahead log
// or a journal that a writer left.
bool has_changes_beside(const std::string& path) {
  for (const char* suffix : {"-wal", "-journal"}) {
    bool folder = false;
    uint64_t size = 0;
    if (port::probe(path + suffix, folder, &size) == 0 && !folder && size > 0) return true;
  }
  return false;
}

// The files SQLite opens beside the database when it reads its changes: a
// pipe or a device among them would keep the open waiting for ever (SQLite
// retries an open that a signal cuts short), so each must be a regular file
// where it exists.
void refuse_odd_files_beside(const std::string& path) {
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    const std::string beside = path + suffix;
    bool folder = false;
    if (port::probe(beside, folder) != 0) continue;
    const int fd = port::open_read(beside);
    const int err = fd < 0 ? errno : 0;
    if (fd >= 0) port::close(fd);
    if (err == EISDIR || err == port::kNotAFile)
      fail(beside,
           std::string("beside the database, it is ") +
               (err == EISDIR ? "a folder" : "not a regular file (a pipe, a device)") +
               ", which SQLite would take for a file of the database's own",
           "Remove " + port::absolute_path(beside) +
               " (SQLite writes no such thing there), then run zarvo-hydat again.");
  }
}

// The database as an SQLite URI that opens it immutable: the path, its
// bytes outside the unreserved ones percent-encoded.
std::string immutable_uri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = path.size() > 0 && path[0] == '/' ? "file://" : "file:";
  for (char c : path) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '.' || c == '_' || c == '-' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[u >> 4];
      uri += kHex[u & 15];
    }
  }
  return uri + "?immutable=1";
}

std::string two_digits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// zarvo_wanted(STATION_NUMBER): true for a station of the pass under way.
// The user data is the address of HydatDb::wanted_.
void wanted_function(sqlite3_context* context, int, sqlite3_value** args) {
  const auto* stations = *static_cast<const StationIndex* const*>(sqlite3_user_data(context));
  bool found = false;
  if (stations && sqlite3_value_type(args[0]) == SQLITE_TEXT) {
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    found =
        text && stations->find({text, static_cast<std::size_t>(sqlite3_value_bytes(args[0]))}) >= 0;
  }
  sqlite3_result_int(context, found);
}

// SQLite asks now and then during a long step whether to go on: not after
// an interruption (the step then returns SQLITE_INTERRUPT).
int stop_when_interrupted(void*) { return g_interrupt_signal != 0; }

// The waits while another program holds the database locked: short, so
// that an interruption ends them at once, five seconds in all.
constexpr int kLockedWaitMs = 10;
constexpr int kLockedWaitsAtMost = 5000 / kLockedWaitMs;

std::string_view text_of(sqlite3_stmt* st, int col) {
  const unsigned char* text = sqlite3_column_text(st, col);
  if (!text) return {};
  return {reinterpret_cast<const char*>(text),
          static_cast<std::size_t>(sqlite3_column_bytes(st, col))};
}

}  // namespace

// What makes a row unfit to be a month, and how closely its report places
// it: at the station, at the station's year, or at the month.
struct RowProblem {
  enum Place { kStation, kYear, kMonth } place;
  std::string cause;
};

namespace {

// YEAR, MONTH and NO_DAYS from column `col` on. A key that is not a whole
// number, a year outside 1 to 9999, a month outside 1 to 12 or more days
// than the month has makes a problem.
std::optional<RowProblem> read_keys(sqlite3_stmt* st, int col, MonthRow& row) {
  static constexpr const char* kKeys[3] = {"YEAR", "MONTH", "NO_DAYS"};
  int64_t key[3];
  for (int c = 0; c < 3; ++c) {
    if (sqlite3_column_type(st, col + c) != SQLITE_INTEGER)
      return RowProblem{RowProblem::kStation,
                        std::string(kKeys[c]) + " is not a whole number in a row"};
    key[c] = sqlite3_column_int64(st, col + c);
  }
  if (key[0] < 1 || key[0] > 9999)
    return RowProblem{RowProblem::kStation,
                      "YEAR " + std::to_string(key[0]) + " is outside 1 to 9999"};
  row.YEAR = static_cast<int>(key[0]);
  if (key[1] < 1 || key[1] > 12)
    return RowProblem{RowProblem::kYear, "MONTH " + std::to_string(key[1]) + " is outside 1 to 12"};
  row.MONTH = static_cast<int>(key[1]);
  const int days = gregorian::days_in_month(row.YEAR, row.MONTH);
  if (key[2] < 1 || key[2] > days)
    return RowProblem{RowProblem::kMonth, "NO_DAYS " + std::to_string(key[2]) +
                                              " is outside 1 to " + std::to_string(days) +
                                              ", the days of the month"};
  row.NO_DAYS = static_cast<int>(key[2]);
  return std::nullopt;
}

// Days 1 .. NO_DAYS, FLOWd and FLOW_SYMBOLd (of the table's names) from
// column `col` on, each value plus `offset`. A value that is text or out of
// single-precision range, or a symbol holding a comma, a line end or a zero
// byte, makes a problem. (Each column is taken as a value once: a read of
// the national file takes some 20 million.)
std::optional<RowProblem> read_day_values(const DailyTable& t, sqlite3_stmt* st, int col,
                                          MonthRow& row, double offset) {
  for (int d = 0; d < row.NO_DAYS; ++d) {
    sqlite3_value* flow = sqlite3_column_value(st, col + 2 * d);
    switch (sqlite3_value_type(flow)) {
      case SQLITE_NULL:
        row.has_flow[d] = false;
        break;
      case SQLITE_INTEGER:
      case SQLITE_FLOAT: {
        double v = sqlite3_value_double(flow) + offset;
        if (!(std::fabs(v) <= static_cast<double>(FLT_MAX)))
          return RowProblem{RowProblem::kMonth,
                            t.value + std::to_string(d + 1) + " is out of single-precision range"};
        row.FLOW[d] = static_cast<float>(v);
        row.has_flow[d] = true;
        break;
      }
      default:
        return RowProblem{RowProblem::kMonth, t.value + std::to_string(d + 1) + " is not a number"};
    }
    row.SYMBOL[d] = {};
    sqlite3_value* value = sqlite3_column_value(st, col + 2 * d + 1);
    if (sqlite3_value_type(value) == SQLITE_NULL) continue;
    const unsigned char* text = sqlite3_value_text(value);
    std::string_view symbol;
    if (text)
      symbol = {reinterpret_cast<const char*>(text),
                static_cast<std::size_t>(sqlite3_value_bytes(value))};
    // The symbol ends its line: a comma or a line end in it would make more
    // fields or another line of the station file.
    for (char c : symbol)
      if (c == ',' || c == '\r' || c == '\n' || c == '\0')
        return RowProblem{RowProblem::kMonth, t.symbol + std::to_string(d + 1) +
                                                  " holds a comma, a line end or a zero byte"};
    row.SYMBOL[d] = symbol;
  }
  return std::nullopt;
}

}  // namespace

HydatDb::HydatDb(std::string path, bool show_waits)
    : path_(std::move(path)), show_waits_(show_waits) {
  // Only a regular file: SQLite's own open of a pipe would wait for a
  // writer, and go on waiting through every interruption.
  if (int fd = port::open_read(path_); fd >= 0) {
    port::close(fd);
  } else {
    const int err = errno;
    fail(path_, err == EISDIR ? std::string("cannot open the database: it is a folder")
                              : "cannot open the database: " + port::error_text(err));
  }
  // A constructor that ends the run does not reach the destructor: what was
  // opened so far is released by its owner, the member that holds it.
  open_connection(db_);

  std::string missing;
  for (const char* name : {"DLY_FLOWS", "STATIONS"})
    if (!has_table(name)) missing += missing.empty() ? name : std::string(" and ") + name;
  if (!missing.empty()) fail(path_, "not a HYDAT database: it has no table " + missing);

  stations_pass_ = prepare(
      "SELECT STATION_NUMBER, STATION_NAME FROM STATIONS WHERE zarvo_wanted(STATION_NUMBER)");
  prepare_reads(kFlowTable, flows_);
}

bool HydatDb::has_table(const char* name) {
  Statement table = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  bind_text(table.get(), 1, name);
  return step(table.get());
}

void HydatDb::open_levels() {
  if (levels_.table) return;
  if (!has_table(kLevelTable.name))
    fail(path_, std::string("not a HYDAT database: it has no table ") + kLevelTable.name);
  prepare_reads(kLevelTable, levels_);
}

void HydatDb::prepare_reads(const DailyTable& table, TableReads& t) {
  t.months_query = prepare(months_sql(table));
  t.pass = prepare(pass_sql(table));
  // The table's first and last rowids, to read it in parts (a table
  // without them is read whole). Asked one at a time: SQLite finds a
  // lone min() or max() of the rowid at an end of the table, but reads
  // the whole table for both together.
  const Statement first = try_prepare(std::string("SELECT min(rowid) FROM ") + table.name);
  const Statement last = try_prepare(std::string("SELECT max(rowid) FROM ") + table.name);
  if (first && last && step(first.get()) && step(last.get()) &&
      sqlite3_column_type(first.get(), 0) == SQLITE_INTEGER) {
    t.first_rowid = sqlite3_column_int64(first.get(), 0);
    t.last_rowid = sqlite3_column_int64(last.get(), 0);
    t.part = prepare(part_sql(table));
  }
  t.table = &table;
}

HydatDb::~HydatDb() = default;

void HydatDb::FinalizeStatement::operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
void HydatDb::CloseConnection::operator()(sqlite3* db) const { sqlite3_close(db); }

void HydatDb::open_connection(Connection& db) {
  // One thread uses a connection: SQLite need not lock it for every call,
  // which counts over millions of column reads.
  //
  // HYDAT is a snapshot that nothing writes while it is read. Opened
  // immutable, SQLite takes no lock and writes nothing beside the file (no
  // -wal, -shm or journal), so the database reads from a read-only medium
  // too. Changes beside it that are not in the file itself (a write-ahead
  // log, a journal) are read only by the ordinary read-only open, which may
  // write its shared-memory index beside it.
  const bool plain = has_changes_beside(path_);
  if (plain) refuse_odd_files_beside(path_);
  const std::string opened = plain ? path_ : immutable_uri(path_);
  sqlite3* opened_db = nullptr;
  const int rc = sqlite3_open_v2(
      opened.c_str(), &opened_db,
      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (plain ? 0 : SQLITE_OPEN_URI), nullptr);
  db.reset(opened_db);  // a failed open leaves a connection to close too
  if (rc != SQLITE_OK) fail_sqlite("cannot open the database", db.get());
  sqlite3_busy_handler(db.get(), wait_while_locked, &db == &db_ ? this : nullptr);
  sqlite3_progress_handler(db.get(), 100000, stop_when_interrupted, nullptr);
  if (sqlite3_create_function_v2(db.get(), "zarvo_wanted", 1,
                                 SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, &wanted_,
                                 wanted_function, nullptr, nullptr, nullptr) != SQLITE_OK)
    fail_sqlite("cannot open the database", db.get());
}

int HydatDb::wait_while_locked(void* self, int waits) {
  if (g_interrupt_signal != 0 || waits >= kLockedWaitsAtMost) return 0;
  // Said once, on the connection of the run's own thread.
  if (waits == 0 && self) {
    auto* db = static_cast<HydatDb*>(self);
    if (db->show_waits_)
      report(std::string(program_name()) + ": " + db->path_ +
             " is locked by another program, which writes it; waiting for it (up to 5 s)");
    db->show_waits_ = false;
  }
  sqlite3_sleep(kLockedWaitMs);
  return 1;
}

void HydatDb::fail_sqlite(std::string_view what, sqlite3* db) const {
  // A read that an interruption cut short (SQLite's waits and long steps
  // end on it) is the interruption's.
  check_interrupt();
  if (!db) db = db_.get();
  const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
  if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
    fail(path_,
         "the database is locked: another program is writing it (zarvo-hydat waited 5 s for it)",
         "Wait until the program that writes " + port::absolute_path(path_) +
             " is done, then run zarvo-hydat again; or give --db a copy of the database, made "
             "while nothing writes it.");
  // A journal that only a writer can roll back (a reader may not: it would
  // write the database).
  if (code == SQLITE_READONLY_ROLLBACK) {
    const std::string journal = port::absolute_path(path_ + "-journal");
    fail(path_,
         "the journal beside it, " + path_ +
             "-journal, holds a change to the database that was not finished, which zarvo-hydat "
             "(reading only) cannot roll back",
         "A program that wrote " + port::absolute_path(path_) +
             " stopped part-way (or the machine did); the database may hold half of a change, "
             "and the journal the way back.\n"
             "Keep the journal if that program wrote this very file: open the database once with "
             "a program that may write it (that program, or sqlite3 '" +
             port::absolute_path(path_) +
             "' 'PRAGMA quick_check;'), which rolls the change back, then run zarvo-hydat "
             "again.\n"
             "Remove the journal, " +
             journal +
             ", if the database was put there since (a copy of HYDAT as published, which comes "
             "without a journal): the journal is another file's.");
  }
  std::string cause(what);
  cause += ": ";
  cause += db ? sqlite3_errmsg(db) : "out of memory";
  fail(path_, cause);
}

void HydatDb::fail_row(const MonthRow& row, std::string_view cause) const {
  std::string where = path_ + ", " + selected_->table->name + ", station " + station_ + ", " +
                      std::to_string(row.YEAR) + "/" + two_digits(row.MONTH);
  fail(where, cause);
}

void HydatDb::fail_problem(const MonthRow& row, const RowProblem& problem) const {
  if (problem.place == RowProblem::kMonth) fail_row(row, problem.cause);
  std::string where = path_ + ", " + selected_->table->name + ", station " + station_;
  if (problem.place == RowProblem::kYear) where += ", " + std::to_string(row.YEAR);
  fail(where, problem.cause);
}

HydatDb::Statement HydatDb::prepare(const std::string& sql, sqlite3* db) {
  if (!db) db = db_.get();
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  Statement statement(st);
  if (rc != SQLITE_OK) fail_sqlite("not a HYDAT database", db);
  return statement;
}

HydatDb::Statement HydatDb::try_prepare(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const int rc =
      sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  Statement statement(st);
  if (rc != SQLITE_OK) statement.reset();
  return statement;
}

void HydatDb::bind_text(sqlite3_stmt* st, int index, std::string_view text) {
  if (sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    fail_sqlite("cannot query the database");
}

void HydatDb::bind_years(sqlite3_stmt* st, int index, int64_t first_year, int64_t last_year) {
  if (sqlite3_bind_int64(st, index, first_year) != SQLITE_OK ||
      sqlite3_bind_int64(st, index + 1, last_year) != SQLITE_OK)
    fail_sqlite("cannot query the database", sqlite3_db_handle(st));
}

bool HydatDb::step(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  if (rc == SQLITE_INTERRUPT) check_interrupt();
  fail_sqlite("cannot read the database", sqlite3_db_handle(st));
}

void HydatDb::read_stations(const StationIndex& stations,
                            const std::function<void(const StationRow&)>& take) {
  wanted_ = &stations;
  sqlite3_stmt* pass = stations_pass_.get();
  sqlite3_reset(pass);
  while (step(pass)) {
    StationRow row{0, text_of(pass, 0), text_of(pass, 1)};
    row.station = stations.find(row.STATION_NUMBER);
    take(row);
  }
  sqlite3_reset(pass);
  wanted_ = nullptr;
}

int HydatDb::parts(const DailyTable& table) {
  const TableReads& t = reads(table);
  return t.part && t.last_rowid - t.first_rowid + 1 >= rows_for_two_parts_ ? 2 : 1;
}

void HydatDb::read_days(const DailyTable& table, const StationIndex& stations, int64_t first_year,
                        int64_t last_year, const std::function<void(int, const FlowRow&)>& take,
                        const std::vector<double>* offsets) {
  const TableReads& t = reads(table);
  wanted_ = &stations;
  if (parts(table) == 2) {
    read_two_parts(t, first_year, last_year, take, offsets);
  } else if (t.part) {
    read_part(t, t.part.get(), 0, t.first_rowid, t.last_rowid, first_year, last_year, take,
              offsets);
  } else {
    read_part(t, t.pass.get(), 0, 0, -1, first_year, last_year, take, offsets);
  }
  wanted_ = nullptr;
}

void HydatDb::read_two_parts(const TableReads& t, int64_t first_year, int64_t last_year,
                             const std::function<void(int, const FlowRow&)>& take,
                             const std::vector<double>* offsets) {
  const int64_t middle = t.first_rowid + (t.last_rowid - t.first_rowid) / 2;
  // The first half on a connection of its own, on a helper thread.
  // Its members go in reverse: the thread is waited for, then its
  // statement finalized, then the connection closed.
  struct Helper {
    Connection db;
    Statement first_half;
    std::optional<HelperThread> thread;
    ~Helper() {
      if (thread && thread->joinable()) sqlite3_interrupt(db.get());  // and ~HelperThread waits
    }
  } helper;
  open_connection(helper.db);
  helper.first_half = prepare(part_sql(*t.table), helper.db.get());
  helper.thread.emplace("hydat-half", [&] {
    read_part(t, helper.first_half.get(), 0, t.first_rowid, middle, first_year, last_year, take,
              offsets);
  });
  // A failure here interrupts the helper and waits for it (~Helper).
  read_part(t, t.part.get(), 1, middle + 1, t.last_rowid, first_year, last_year, take, offsets);
  helper.thread->join();
}

void HydatDb::read_part(const TableReads& t, sqlite3_stmt* pass, int part, int64_t first_rowid,
                        int64_t last_rowid, int64_t first_year, int64_t last_year,
                        const std::function<void(int, const FlowRow&)>& take,
                        const std::vector<double>* offsets) {
  sqlite3_reset(pass);
  bind_years(pass, 1, first_year, last_year);
  if (pass != t.pass.get() && (sqlite3_bind_int64(pass, 3, first_rowid) != SQLITE_OK ||
                               sqlite3_bind_int64(pass, 4, last_rowid) != SQLITE_OK))
    fail_sqlite("cannot query the database", sqlite3_db_handle(pass));
  MonthRow month;
  while (step(pass)) {
    FlowRow row{0, text_of(pass, 0), sqlite3_column_int(pass, 1) != 0, false, &month};
    row.station = wanted_->find(row.STATION_NUMBER);
    const double offset =
        offsets && row.station >= 0 ? (*offsets)[static_cast<std::size_t>(row.station)] : 0.0;
    row.month_read = row.in_years && !read_keys(pass, kPassKeys, month) &&
                     !read_day_values(*t.table, pass, kPassKeys + 3, month, offset);
    take(part, row);
  }
  sqlite3_reset(pass);
}

void HydatDb::select_months(const DailyTable& table, std::string_view id, int64_t first_year,
                            int64_t last_year, double offset) {
  selected_ = &reads(table);
  station_ = std::string(id);
  offset_ = offset;
  last_year_ = last_month_ = 0;
  sqlite3_stmt* query = selected_->months_query.get();
  sqlite3_reset(query);
  bind_text(query, 1, id);
  bind_years(query, 2, first_year, last_year);
}

bool HydatDb::next_month(MonthRow& row) {
  sqlite3_stmt* query = selected_->months_query.get();
  if (!step(query)) {
    sqlite3_reset(query);
    return false;
  }
  if (auto problem = read_keys(query, kMonthsKeys, row)) fail_problem(row, *problem);
  if (row.YEAR == last_year_ && row.MONTH == last_month_) fail_row(row, "the month has two rows");
  last_year_ = row.YEAR;
  last_month_ = row.MONTH;
  if (auto problem = read_day_values(*selected_->table, query, kMonthsKeys + 3, row, offset_))
    fail_problem(row, *problem);
  return true;
}

void HydatDb::read_wanted(const char* sql, const StationIndex& stations,
                          const std::function<void(sqlite3_stmt*)>& take) {
  const Statement st = prepare(sql);
  wanted_ = &stations;
  while (step(st.get())) take(st.get());
  wanted_ = nullptr;
}

void HydatDb::read_station_datums(const StationIndex& stations,
                                  const std::function<void(const StationDatumRow&)>& take) {
  read_wanted("SELECT STATION_NUMBER, DATUM_ID FROM STATIONS WHERE zarvo_wanted(STATION_NUMBER)",
              stations, [&](sqlite3_stmt* st) {
                StationDatumRow row{0, text_of(st, 0), std::nullopt};
                row.station = stations.find(row.STATION_NUMBER);
                if (sqlite3_column_type(st, 1) == SQLITE_INTEGER)
                  row.DATUM_ID = sqlite3_column_int64(st, 1);
                take(row);
              });
}

void HydatDb::read_datum_conversions(const StationIndex& stations,
                                     const std::function<void(const DatumConversionRow&)>& take) {
  if (!has_table("STN_DATUM_CONVERSION")) return;
  read_wanted(
      "SELECT STATION_NUMBER, DATUM_ID_FROM, DATUM_ID_TO, CONVERSION_FACTOR FROM "
      "STN_DATUM_CONVERSION WHERE zarvo_wanted(STATION_NUMBER)",
      stations, [&](sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 1) != SQLITE_INTEGER ||
            sqlite3_column_type(st, 2) != SQLITE_INTEGER)
          return;
        DatumConversionRow row{
            0, text_of(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), 0.0, {}};
        switch (sqlite3_column_type(st, 3)) {
          case SQLITE_FLOAT:
          case SQLITE_INTEGER:
            row.CONVERSION_FACTOR = sqlite3_column_double(st, 3);
            break;
          case SQLITE_NULL:
            row.not_a_number = "NULL";
            break;
          case SQLITE_TEXT:
            row.not_a_number = "'" + std::string(text_of(st, 3)) + "'";
            break;
          default:
            row.not_a_number = "a blob";
        }
        row.station = stations.find(row.STATION_NUMBER);
        take(row);
      });
}

void HydatDb::read_unrelated_datums(const StationIndex& stations,
                                    const std::function<void(const UnrelatedDatumRow&)>& take) {
  if (!has_table("STN_DATUM_UNRELATED")) return;
  // A year may be stored as a real (1950.0): taken when it is a whole number.
  auto whole = [](sqlite3_stmt* st, int col) -> std::optional<int64_t> {
    const int type = sqlite3_column_type(st, col);
    if (type == SQLITE_INTEGER) return sqlite3_column_int64(st, col);
    if (type != SQLITE_FLOAT) return std::nullopt;
    const double v = sqlite3_column_double(st, col);
    if (!(std::fabs(v) < 1e15) || v != std::floor(v)) return std::nullopt;
    return static_cast<int64_t>(v);
  };
  read_wanted(
      "SELECT STATION_NUMBER, DATUM_ID, YEAR_FROM, YEAR_TO FROM STN_DATUM_UNRELATED WHERE "
      "zarvo_wanted(STATION_NUMBER)",
      stations, [&](sqlite3_stmt* st) {
        UnrelatedDatumRow row{0, text_of(st, 0), whole(st, 1), whole(st, 2), whole(st, 3)};
        row.station = stations.find(row.STATION_NUMBER);
        take(row);
      });
}

std::optional<HydatRelease> HydatDb::read_release() {
  if (!has_table("VERSION")) return std::nullopt;
  // A table of another layout (no such columns) tells no release either.
  const Statement st = try_prepare("SELECT Version, Date FROM VERSION LIMIT 1");
  if (!st || !step(st.get()) || text_of(st.get(), 0).empty() || text_of(st.get(), 1).empty())
    return std::nullopt;
  return HydatRelease{std::string(text_of(st.get(), 0)), std::string(text_of(st.get(), 1))};
}

void HydatDb::read_datum_names(const std::function<void(int64_t, std::string_view)>& take) {
  if (!has_table("DATUM_LIST")) return;
  const Statement st = prepare("SELECT DATUM_ID, DATUM_EN FROM DATUM_LIST");
  while (step(st.get()))
    if (sqlite3_column_type(st.get(), 0) == SQLITE_INTEGER)
      take(sqlite3_column_int64(st.get(), 0), text_of(st.get(), 1));
}

}  // namespace zarvo::hydat
