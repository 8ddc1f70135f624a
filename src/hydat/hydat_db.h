// Read-only access to the national HYDAT database (Hydat.sqlite3): the
// station list and the daily flows, one DLY_FLOWS row per station and month;
// the daily water levels (DLY_LEVELS, laid out alike) and the datums they
// are given in.
//
// The national file holds some 2.9 million month rows and nothing promises
// an index on STATION_NUMBER, so that every look-up by station reads the
// whole table. The stations of an export are therefore found in one read of
// each table (the passes below), whatever their number; a station is read
// on its own only when its rows need the exact order and checks of a
// station query (see select_months).
//
// Every query is prepared once with its station identifier and years as
// bound parameters; no value from outside ever becomes part of SQL text.
#ifndef ZARVO_HYDAT_HYDAT_DB_H_
#define ZARVO_HYDAT_HYDAT_DB_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stationfiles/daily_flow_file.h"
#include "stationfiles/station_list.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zarvo::hydat {

using stationfiles::StationIndex;

inline constexpr int kMaxDays = stationfiles::kMaxDays;

/// A table of daily values, one row per station and month, with the day
/// columns VALUEd and SYMBOLd (d = 1 .. 31): the daily flows or the daily
/// water levels.
struct DailyTable {
  const char* name;    // DLY_FLOWS
  const char* value;   // FLOW
  const char* symbol;  // FLOW_SYMBOL
};
inline constexpr DailyTable kFlowTable{"DLY_FLOWS", "FLOW", "FLOW_SYMBOL"};
inline constexpr DailyTable kLevelTable{"DLY_LEVELS", "LEVEL", "LEVEL_SYMBOL"};

/// One row of a daily table: the month and its days 1 .. NO_DAYS (FLOW
/// holds the day's value: a flow, or a water level of DLY_LEVELS), as a
/// station file's lines take them. The symbols point into the database's
/// row and live until the next row.
using MonthRow = stationfiles::MonthDays;

struct RowProblem;

/// A row of STATIONS of a station asked for.
struct StationRow {
  int station;                      // its place in the StationIndex
  std::string_view STATION_NUMBER;  // as HYDAT spells it
  std::string_view STATION_NAME;    // empty when it has none
};

/// A row of a daily table of a station asked for, as a pass reads it.
struct FlowRow {
  int station;                      // its place in the StationIndex
  std::string_view STATION_NUMBER;  // as HYDAT spells it
  bool in_years;                    // YEAR is within the years asked for, or no whole number
  /// In the years and readable as a month (see next_month: the checks
  /// of one row); `month` then holds it.
  bool month_read;
  const MonthRow* month;
};

/// A row of STATIONS of a station asked for, with its datum: the datum its
/// water levels are given in (none when DATUM_ID is NULL or no whole
/// number).
struct StationDatumRow {
  int station;                      // its place in the StationIndex
  std::string_view STATION_NUMBER;  // as HYDAT spells it
  std::optional<int64_t> DATUM_ID;
};

/// A row of STN_DATUM_CONVERSION of a station asked for: a level in datum
/// DATUM_ID_FROM plus CONVERSION_FACTOR (metres) is the level in datum
/// DATUM_ID_TO. Rows whose datums are not whole numbers are not given.
struct DatumConversionRow {
  int station;
  std::string_view STATION_NUMBER;
  int64_t DATUM_ID_FROM;
  int64_t DATUM_ID_TO;
  double CONVERSION_FACTOR;
  /// A CONVERSION_FACTOR that is not a number (a text, NULL, a blob) as the
  /// row holds it ("'nan'", "NULL", "a blob"); empty for a number, which
  /// CONVERSION_FACTOR then holds.
  std::string not_a_number;
};

/// The HYDAT release of the database: the first row of its table VERSION.
struct HydatRelease {
  std::string version;  // Version: "1.0"
  std::string date;     // Date: "2022-07-21 08:22:43.999"
};

/// A row of STN_DATUM_UNRELATED of a station asked for: from YEAR_FROM to
/// YEAR_TO (none: open) the station's levels were on datum DATUM_ID, which
/// cannot be related to its datum of today.
struct UnrelatedDatumRow {
  int station;
  std::string_view STATION_NUMBER;
  std::optional<int64_t> DATUM_ID;
  std::optional<int64_t> YEAR_FROM, YEAR_TO;
};

class HydatDb {
 public:
  /// Opens the database read-only. A file that cannot be opened, is not a
  /// regular file (a pipe would keep SQLite waiting), is not a database or
  /// lacks the DLY_FLOWS or STATIONS table ends the run (status 2) with a
  /// report that names the file and what is wrong. While another program
  /// holds the database locked (it writes it), every read waits for it up to
  /// five seconds, and an interruption ends the wait; with `show_waits`, a
  /// line on standard error says what it waits for.
  explicit HydatDb(std::string path, bool show_waits = false);
  ~HydatDb();
  HydatDb(const HydatDb&) = delete;
  HydatDb& operator=(const HydatDb&) = delete;

  const std::string& path() const { return path_; }

  /// Makes DLY_LEVELS ready to read (as DLY_FLOWS is from the start); a
  /// database without it ends the run as one without DLY_FLOWS does.
  void open_levels();
  /// Whether the database has the table.
  bool has_table(const char* name);

  /// One read of STATIONS: calls `take` for every row of a station in
  /// `stations`, in the order of the table. The row's texts live until
  /// `take` returns.
  void read_stations(const StationIndex& stations,
                     const std::function<void(const StationRow&)>& take);
  /// One read of STATIONS for the datums: calls `take` for every row of a
  /// station in `stations`, in the order of the table.
  void read_station_datums(const StationIndex& stations,
                           const std::function<void(const StationDatumRow&)>& take);
  /// One read of STN_DATUM_CONVERSION (none when the database lacks it):
  /// calls `take` for every row of a station in `stations`.
  void read_datum_conversions(const StationIndex& stations,
                              const std::function<void(const DatumConversionRow&)>& take);
  /// One read of STN_DATUM_UNRELATED (none when the database lacks it):
  /// calls `take` for every row of a station in `stations`.
  void read_unrelated_datums(const StationIndex& stations,
                             const std::function<void(const UnrelatedDatumRow&)>& take);
  /// The English name of every datum of DATUM_LIST (none when the database
  /// lacks it).
  void read_datum_names(const std::function<void(int64_t id, std::string_view name)>& take);
  /// The release the database holds (none when it lacks the table VERSION,
  /// or its first row lacks a Version or a Date).
  std::optional<HydatRelease> read_release();

  /// The parts read_days reads a daily table in: two halves of the table (by
  /// rowid), read at the same time on two threads, when it is large; else
  /// one.
  int parts(const DailyTable& table);
  int flow_parts() { return parts(kFlowTable); }
  /// One read of a daily table: calls `take` with the part and every row of
  /// a station in `stations`, each part's in the order of the table, with
  /// the years first_year to last_year marked. The parts come from their own
  /// threads at the same time (the part before the other in the table is
  /// part 0). The row's texts live until `take` returns. With `offsets`
  /// (by station), each value is the database's plus the station's offset,
  /// added before it is rounded to single precision.
  void read_days(const DailyTable& table, const StationIndex& stations, int64_t first_year,
                 int64_t last_year, const std::function<void(int part, const FlowRow&)>& take,
                 const std::vector<double>* offsets = nullptr);
  void read_flows(const StationIndex& stations, int64_t first_year, int64_t last_year,
                  const std::function<void(int part, const FlowRow&)>& take) {
    read_days(kFlowTable, stations, first_year, last_year, take);
  }
  /// A table of at least this many rowids is read in two parts (200,000 by
  /// default; tests make it small).
  void set_rows_for_two_parts(int64_t rows) { rows_for_two_parts_ = rows; }

  /// Starts reading the months of a station (spelled as in HYDAT) from
  /// first_year to last_year, in order of year and month, and its rows whose
  /// YEAR is no whole number (which next_month refuses); each value plus
  /// `offset`, as read_days adds it.
  void select_months(const DailyTable& table, std::string_view id, int64_t first_year,
                     int64_t last_year, double offset = 0.0);
  void select_months(std::string_view id, int64_t first_year, int64_t last_year) {
    select_months(kFlowTable, id, first_year, last_year);
  }
  /// The next month of the selection; false after the last. A row that
  /// cannot be a month of daily values (a YEAR, MONTH or NO_DAYS that is no
  /// whole number, a month outside 1 to 12, more days
  /// than its month has, a value that is text or out of single-precision
  /// range, a symbol holding a comma or a line end, a month given twice)
  /// ends the run (status 2).
  bool next_month(MonthRow& row);

 private:
  // SQLite's objects, each finalized or closed by its owner: a connection
  // is closed after the statements prepared on it (declared after it).
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* st) const;
  };
  struct CloseConnection {
    void operator()(sqlite3* db) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
  using Connection = std::unique_ptr<sqlite3, CloseConnection>;

  // The statements that read one daily table.
  struct TableReads {
    const DailyTable* table = nullptr;
    Statement months_query;
    Statement pass;
    Statement part;  // the pass over a range of rowids (none without rowids)
    int64_t first_rowid = 0, last_rowid = -1;
  };
  void prepare_reads(const DailyTable& table, TableReads& reads);
  TableReads& reads(const DailyTable& table) {
    return std::string_view(table.name) == kLevelTable.name ? levels_ : flows_;
  }

  void open_connection(Connection& db);
  // One read of the rows `sql` selects (its WHERE holds
  // zarvo_wanted(STATION_NUMBER)) of the stations in `stations`: calls
  // `take` with the statement at each row.
  void read_wanted(const char* sql, const StationIndex& stations,
                   const std::function<void(sqlite3_stmt*)>& take);
  // SQLite's busy handler: short waits while another program holds the
  // database locked, up to five seconds, none after an interruption.
  static int wait_while_locked(void* self, int waits);
  [[noreturn]] void fail_sqlite(std::string_view what, sqlite3* db = nullptr) const;
  [[noreturn]] void fail_row(const MonthRow& row, std::string_view cause) const;
  [[noreturn]] void fail_problem(const MonthRow& row, const RowProblem& problem) const;
  // A statement of `sql` on `db` (by default the run's connection); SQL the
  // database cannot take ends the run (prepare), or gives none
  // (try_prepare).
  Statement prepare(const std::string& sql, sqlite3* db = nullptr);
  Statement try_prepare(const std::string& sql);
  void bind_text(sqlite3_stmt* st, int index, std::string_view text);
  void bind_years(sqlite3_stmt* st, int index, int64_t first_year, int64_t last_year);
  bool step(sqlite3_stmt* st);
  void read_part(const TableReads& table_reads, sqlite3_stmt* pass, int part, int64_t first_rowid,
                 int64_t last_rowid, int64_t first_year, int64_t last_year,
                 const std::function<void(int, const FlowRow&)>& take,
                 const std::vector<double>* offsets);
  void read_two_parts(const TableReads& table_reads, int64_t first_year, int64_t last_year,
                      const std::function<void(int, const FlowRow&)>& take,
                      const std::vector<double>* offsets);

  std::string path_;
  bool show_waits_ = false;
  Connection db_;
  Statement stations_pass_;
  TableReads flows_, levels_;
  int64_t rows_for_two_parts_ = 200000;
  const StationIndex* wanted_ = nullptr;  // the stations of the pass under way
  const TableReads* selected_ = nullptr;  // the table of the current selection
  std::string station_;                   // its station
  double offset_ = 0.0;                   // its offset
  int last_year_ = 0, last_month_ = 0;    // its month read last
};

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_HYDAT_DB_H_
