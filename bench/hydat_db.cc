// Writes a HYDAT-shaped database for the zarvo-hydat benchmark, and the
// lake-rules table of a basin that asks for some of its stations.
//
//   zarvo_hydat_db STATIONS WANTED SEED SCHEMA FOLDER
//   zarvo_hydat_db --version     (of the content it writes)
//
// FOLDER/Hydat.sqlite3 is made from SCHEMA (the table layout of the real
// database, tests/data/hydat/tinyhydat_schema.sql) and holds STATIONS
// stations in STATIONS and their daily flows in DLY_FLOWS, one row per
// station and month as the national file has them: about 30 years of
// records per station within 1900-2022, some stations seasonal (April to
// October), a year missing now and then, flows that are single-precision
// values to three significant digits kept in the double columns, runs of
// days without a flow, symbols B in winter and E or A now and then, and the
// month's mean, total, minimum and maximum. The rows go in order of year
// (then station and month), so that a station's rows are spread through the
// whole file, and no index is made: finding a station means reading the
// table. At 7900 stations this is the national size: about 2.84 million
// month rows and 1.06 GB.
//
// FOLDER/lake_rules.csv names WANTED of the stations (at most STATIONS),
// picked at random, in random order, in column 4. FOLDER/manifest.txt holds
// the figures an export of them must give (month rows, day lines) and the
// count of FLOW1 values in the whole table.
//
// The content depends only on the arguments: the random numbers come from a
// fixed generator and the values from plain arithmetic (no library maths).
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "random.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2022;
constexpr const char* kVersion = "1";  // bump when the content changes

using zarvo::bench::Random;

int month_days(int y, int m) { return zarvo::gregorian::days_in_month(y, m); }

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "zarvo_hydat_db: %s\n", what.c_str());
  std::exit(1);
}

// A flow rounded to three significant digits and kept as single precision,
// as the survey stores its values: 4.64, 0.873, 1220.
double three_digits(double q) {
  static const double kPow[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  if (q < 0.001) q = 0.001;
  int e = -3;  // decimal exponent of the leading digit
  while (e < 5 && q >= kPow[e + 5]) ++e;
  long digits = static_cast<long>(q / kPow[e + 2] + 0.5);  // 100 .. 1000
  return static_cast<double>(static_cast<float>(static_cast<double>(digits) * kPow[e + 2]));
}

// The seasonal shape over the months: low in winter, a freshet in May and
// June.
constexpr double kSeason[12] = {0.35, 0.32, 0.4, 0.9, 2.1, 2.3, 1.3, 0.8, 0.7, 0.65, 0.55, 0.4};

struct Station {
  std::string id;
  int first = 0, last = 0;  // years of record
  bool seasonal = false;    // April to October only
  double base = 0;          // typical flow, m3/s
  bool levels = false;      // water levels too (DLY_LEVELS)
  double datum = 0;         // typical level, m
  double latitude = 0, longitude = 0;
  Random random{0};  // the station's own numbers, whatever the row order
  double noise = 1.0;
  int gap = 0;  // days left in a run without flows
};

// The identifier as the survey writes them: drainage area 01-11, two
// letters, three digits.
std::string station_id(Random& r) {
  char id[16];
  std::snprintf(id, sizeof id, "%02d%c%c%03d", 1 + r.below(11), 'A' + r.below(8), 'A' + r.below(26),
                1 + r.below(999));
  return id;
}

std::vector<Station> make_stations(int count, uint64_t seed) {
  Random r(seed * 1000003u + 29u);
  std::set<std::string> ids;
  while (static_cast<int>(ids.size()) < count) ids.insert(station_id(r));
  std::vector<Station> all;
  all.reserve(ids.size());
  static const double kScale[] = {0.1, 1.0, 10.0, 100.0, 1000.0};
  for (const std::string& id : ids) {  // in order of identifier, as HYDAT lists them
    Station s;
    s.id = id;
    const int years = 1 + r.below(67);
    const int span = kLastYear - kFirstYear + 1;
    s.last = r.unit() < 0.3 ? kLastYear : kFirstYear + years - 1 + r.below(span - years + 1);
    s.first = s.last - years + 1;
    s.seasonal = r.unit() < 0.2;
    s.base = kScale[r.below(5)] * (1.0 + 8.0 * r.unit());
    s.levels = r.unit() < 0.2;
    s.datum = 100.0 + 1400.0 * r.unit();
    s.latitude = 42.0 + 26.0 * r.unit();
    s.longitude = -140.0 + 88.0 * r.unit();
    s.random = Random(seed ^ (0x5851F42D4C957F2Dull * (all.size() + 1)));
    all.push_back(s);
  }
  return all;
}

class Db {
 public:
  explicit Db(const fs::path& path) : path_(path.string()) {
    if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) fail("cannot create");
  }
  ~Db() {
    for (sqlite3_stmt* st : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sql);
    statements_.push_back(st);
    return st;
  }
  void insert(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) fail("insert");
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  [[noreturn]] void fail(const std::string& what) {
    die(path_ + ": " + what + ": " + sqlite3_errmsg(db_));
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

std::string insert_sql(const char* table, const std::vector<std::string>& columns) {
  std::string sql = std::string("INSERT INTO ") + table + " (";
  std::string values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? ", " : "") + columns[i];
    values += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  return sql + ") VALUES (" + values + ")";
}

void insert_stations(Db& db, const std::vector<Station>& all, uint64_t seed) {
  static const char* kNames[] = {"BOW",    "ELBOW", "RED DEER", "ATHABASCA", "PEACE", "SAINT-JEAN",
                                 "BEAVER", "MOOSE", "PIGEON",   "ROCKY",     "SWIFT", "LITTLE"};
  static const char* kKinds[] = {"RIVER", "CREEK", "LAKE OUTLET", "BROOK"};
  static const char* kAt[] = {"NEAR", "AT", "ABOVE", "BELOW"};
  static const char* kProvinces[] = {"NL", "NS", "QC", "ON", "MB", "SK",
                                     "AB", "BC", "YT", "NT", "NU"};
  sqlite3_stmt* st = db.prepare(insert_sql(
      "STATIONS", {"STATION_NUMBER", "STATION_NAME", "PROV_TERR_STATE_LOC", "REGIONAL_OFFICE_ID",
                   "HYD_STATUS", "LATITUDE", "LONGITUDE", "DRAINAGE_AREA_GROSS", "RHBN",
                   "REAL_TIME", "CONTRIBUTOR_ID", "OPERATOR_ID", "DATUM_ID"}));
  Random r(seed * 7919u + 3u);
  for (const Station& s : all) {
    const std::string name = std::string(kNames[r.below(12)]) + " " + kKinds[r.below(4)] + " " +
                             kAt[r.below(4)] + " " + kNames[r.below(12)] + " " +
                             std::to_string(1 + r.below(50));
    const int area = std::atoi(s.id.substr(0, 2).c_str());
    sqlite3_bind_text(st, 1, s.id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, kProvinces[area - 1], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, std::to_string(1 + r.below(12)).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, s.last == kLastYear ? "A" : "D", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 6, s.latitude);
    sqlite3_bind_double(st, 7, s.longitude);
    sqlite3_bind_double(st, 8, three_digits(s.base * (20.0 + 200.0 * r.unit())));
    sqlite3_bind_int(st, 9, r.below(10) == 0);
    sqlite3_bind_int(st, 10, s.last == kLastYear);
    sqlite3_bind_int(st, 11, 1 + r.below(900));
    sqlite3_bind_int(st, 12, 1 + r.below(900));
    sqlite3_bind_int(st, 13, 1 + r.below(600));
    db.insert(st);
  }
}

struct Counts {
  uint64_t months = 0;
  uint64_t level_months = 0;
};

// A water level in metres to the millimetre, kept as single precision.
double millimetres(double level) {
  return static_cast<double>(
      static_cast<float>(static_cast<double>(static_cast<long>(level * 1000.0 + 0.5)) / 1000.0));
}

// One row of DLY_FLOWS or DLY_LEVELS: the station's next month, its values
// from column `first` on (value and symbol per day) and the month's figures
// in the columns before.
void insert_month(Db& db, sqlite3_stmt* st, Station& s, int y, int m, bool level) {
  const int days = month_days(y, m);
  const int first = level ? 13 : 12;  // PRECISION_CODE comes before FULL_MONTH in DLY_LEVELS
  double total = 0, min = 0, max = 0;
  int with_value = 0, min_day = 0, max_day = 0;
  char symbol[2] = {0, 0};
  for (int d = 1; d <= days; ++d) {
    Random& r = s.random;
    s.noise = 0.92 * s.noise + 0.08 * (0.55 + 0.9 * r.unit());
    if (s.gap == 0 && r.unit() < 0.0021) s.gap = 1 + r.below(48);
    const int value_col = first + 2 * (d - 1), symbol_col = value_col + 1;
    if (s.gap > 0) {
      --s.gap;
      continue;  // both left NULL
    }
    const double v = level ? millimetres(s.datum + 0.8 * kSeason[m - 1] * s.noise)
                           : three_digits(s.base * kSeason[m - 1] * s.noise);
    sqlite3_bind_double(st, value_col, v);
    const double u = r.unit();
    symbol[0] = (m <= 3 || m == 12) ? (u < 0.85 ? 'B' : 0) : (u < 0.03 ? 'E' : u < 0.035 ? 'A' : 0);
    if (symbol[0]) sqlite3_bind_text(st, symbol_col, symbol, 1, SQLITE_TRANSIENT);
    if (with_value == 0 || v < min) min = v, min_day = d;
    if (with_value == 0 || v > max) max = v, max_day = d;
    total += v;
    ++with_value;
  }
  int c = 1;
  sqlite3_bind_text(st, c++, s.id.c_str(), static_cast<int>(s.id.size()), SQLITE_STATIC);
  sqlite3_bind_int(st, c++, y);
  sqlite3_bind_int(st, c++, m);
  if (level) sqlite3_bind_int(st, c++, 1);
  sqlite3_bind_int(st, c++, with_value == days);
  sqlite3_bind_int(st, c++, days);
  if (with_value > 0) {
    sqlite3_bind_double(st, c,
                        level ? millimetres(total / with_value) : three_digits(total / with_value));
    sqlite3_bind_double(st, c + 1, level ? millimetres(total) : three_digits(total));
    sqlite3_bind_int(st, c + 2, min_day);
    sqlite3_bind_double(st, c + 3, min);
    sqlite3_bind_int(st, c + 4, max_day);
    sqlite3_bind_double(st, c + 5, max);
  }
  db.insert(st);
}

std::vector<std::string> month_columns(bool level) {
  std::vector<std::string> columns{"STATION_NUMBER", "YEAR", "MONTH"};
  if (level) columns.push_back("PRECISION_CODE");
  for (const char* c : {"FULL_MONTH", "NO_DAYS", "MONTHLY_MEAN", "MONTHLY_TOTAL", "FIRST_DAY_MIN",
                        "MIN", "FIRST_DAY_MAX", "MAX"})
    columns.push_back(c);
  for (int d = 1; d <= 31; ++d) {
    columns.push_back((level ? "LEVEL" : "FLOW") + std::to_string(d));
    columns.push_back((level ? "LEVEL_SYMBOL" : "FLOW_SYMBOL") + std::to_string(d));
  }
  return columns;
}

// Every month of one table, in order of year, then station and month.
void insert_months(Db& db, std::vector<Station>& all, bool level, Counts& c) {
  sqlite3_stmt* st =
      db.prepare(insert_sql(level ? "DLY_LEVELS" : "DLY_FLOWS", month_columns(level)));
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    for (Station& s : all) {
      if (y < s.first || y > s.last || (level && !s.levels)) continue;
      // A year missing from the record now and then (never the first).
      if (y > s.first && s.random.unit() < 0.03) continue;
      for (int m = s.seasonal ? 4 : 1; m <= (s.seasonal ? 10 : 12); ++m) {
        insert_month(db, st, s, y, m, level);
        ++(level ? c.level_months : c.months);
      }
    }
  }
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die(path.string() + ": cannot open: " + std::strerror(errno));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) die(path.string() + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kVersion);
    return 0;
  }
  if (argc != 6) {
    std::fprintf(stderr, "usage: zarvo_hydat_db STATIONS WANTED SEED SCHEMA FOLDER\n");
    return 2;
  }
  const int stations = std::atoi(argv[1]);
  const int wanted = std::min(std::atoi(argv[2]), stations);
  const uint64_t seed = std::strtoull(argv[3], nullptr, 10);
  const fs::path schema = argv[4], root = argv[5];
  if (stations < 1 || stations > 50000 || wanted < 1)
    die("STATIONS must be 1-50000 and WANTED at least 1");
  fs::create_directories(root);
  const fs::path db_path = root / "Hydat.sqlite3";
  fs::remove(db_path);

  std::vector<Station> all = make_stations(stations, seed);
  Counts c;
  {
    Db db(db_path);
    db.exec("PRAGMA journal_mode = OFF");
    db.exec("PRAGMA synchronous = OFF");
    db.exec("BEGIN");
    db.exec(read_text(schema));
    insert_stations(db, all, seed);
    db.exec("INSERT INTO VERSION VALUES ('1.0', '2023-01-17')");
    insert_months(db, all, false, c);
    insert_months(db, all, true, c);
    db.exec("COMMIT");
  }

  // The basin: WANTED stations in random order.
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  Random pick(seed * 31u + 7u);
  for (std::size_t i = order.size() - 1; i > 0; --i)
    std::swap(order[i], order[static_cast<std::size_t>(pick.next() % (i + 1))]);
  order.resize(static_cast<std::size_t>(wanted));
  std::string rules =
      "x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,init_elev,datum,depth\r\n";
  std::set<std::string> in_basin;
  int k = 0;
  for (std::size_t i : order) {
    const Station& s = all[i];
    in_basin.insert(s.id);
    ++k;
    char row[160];
    std::snprintf(row, sizeof row, "%.4f,%.4f,%d,%s,0,0,0,0,0,%.2f,%.2f,%.1f\r\n", s.longitude,
                  s.latitude, k, s.id.c_str(), 300.0 + k % 700, 295.0 + k % 700, 2.0 + k % 50);
    rules += row;
  }
  write_text(root / "lake_rules.csv", rules);

  // What the export of the basin must give, counted from the database.
  uint64_t wanted_months = 0, wanted_days = 0, flow1 = 0;
  {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT STATION_NUMBER, NO_DAYS, FLOW1 FROM DLY_FLOWS", -1, &st,
                           nullptr) != SQLITE_OK)
      die(db_path.string() + ": cannot read back");
    while (sqlite3_step(st) == SQLITE_ROW) {
      flow1 += sqlite3_column_type(st, 2) != SQLITE_NULL;
      if (!in_basin.count(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))) continue;
      ++wanted_months;
      wanted_days += static_cast<uint64_t>(sqlite3_column_int(st, 1));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }

  std::string m = std::string("version=") + kVersion + "\n";
  auto kv = [&m](const char* key, unsigned long long v) {
    m += std::string(key) + "=" + std::to_string(v) + "\n";
  };
  kv("stations", static_cast<unsigned long long>(stations));
  kv("wanted", static_cast<unsigned long long>(wanted));
  kv("seed", seed);
  kv("month_rows", c.months);
  kv("level_rows", c.level_months);
  kv("flow1_values", flow1);
  kv("wanted_months", wanted_months);
  kv("wanted_days", wanted_days);
  kv("db_bytes", static_cast<unsigned long long>(fs::file_size(db_path)));
  write_text(root / "manifest.txt", m);
  return 0;
}
