// Read-only access to the national HYDAT database (Hydat.sqlite3): the
// station list and the daily flows, one DLY_FLOWS row per station and month.
//
// Every query is prepared once with its station identifier and years as
// bound parameters; no value from outside ever becomes part of SQL text.
#ifndef ZARVO_HYDAT_HYDAT_DB_H_
#define ZARVO_HYDAT_HYDAT_DB_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zarvo::hydat {

inline constexpr int kMaxDays = 31;

/// One DLY_FLOWS row: the month and its days 1 .. NO_DAYS. A day without a
/// flow has has_flow false; a day without a symbol has an empty SYMBOL.
/// The symbols point into the database's row and live until the next row.
struct MonthRow {
  int YEAR = 0;
  int MONTH = 0;
  int NO_DAYS = 0;
  std::array<float, kMaxDays> FLOW{};
  std::array<bool, kMaxDays> has_flow{};
  std::array<std::string_view, kMaxDays> SYMBOL{};
};

class HydatDb {
 public:
  /// Opens the database read-only. A file that cannot be opened, is not a
  /// database or lacks the DLY_FLOWS or STATIONS table ends the run
  /// (status 2) with a report that names the file and what is wrong.
  explicit HydatDb(std::string path);
  ~HydatDb();
  HydatDb(const HydatDb&) = delete;
  HydatDb& operator=(const HydatDb&) = delete;

  const std::string& path() const { return path_; }

  /// STATION_NAME of a station that STATIONS lists (empty when it has none);
  /// nothing when STATIONS does not list it.
  std::optional<std::string> station_name(std::string_view id);
  /// True when DLY_FLOWS holds at least one month of the station.
  bool has_flows(std::string_view id);

  /// Starts reading the months of a station from first_year to last_year,
  /// in order of year and month.
  void select_months(std::string_view id, int64_t first_year, int64_t last_year);
  /// The next month of the selection; false after the last. A row that
  /// cannot be a month of daily flows (a month outside 1 to 12, more days
  /// than its month has, a flow that is text or out of single-precision
  /// range, a symbol holding a comma or a line end, a month given twice)
  /// ends the run (status 2).
  bool next_month(MonthRow& row);

 private:
  void release();  // finalizes every statement and closes the database
  [[noreturn]] void fail_sqlite(std::string_view what) const;
  [[noreturn]] void fail_row(const MonthRow& row, std::string_view cause) const;
  void read_month(MonthRow& row);        // YEAR, MONTH, NO_DAYS of the row
  void read_day(MonthRow& row, int d);   // FLOWd and FLOW_SYMBOLd, d from 0
  sqlite3_stmt* prepare(const std::string& sql);
  void bind_text(sqlite3_stmt* st, int index, std::string_view text);
  bool step(sqlite3_stmt* st);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* name_query_ = nullptr;
  sqlite3_stmt* flows_query_ = nullptr;
  sqlite3_stmt* months_query_ = nullptr;
  std::string station_;  // the station of the current selection
  int last_year_ = 0, last_month_ = 0;  // its month read last
};

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_HYDAT_DB_H_
