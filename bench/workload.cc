// Writes a benchmark project for zarvo: LAKES lakes, a run over the last
// YEARS years of 1900-2020.
//
//   zarvo_workload LAKES YEARS SEED FOLDER
//   zarvo_workload --version     (of the content it writes)
//
// FOLDER/proj/resrl/WSC_data holds
//   - lake_rules.csv: a header and one row per lake (lat-long positions over
//     Canada, WSC-style station identifiers, weir coefficients for some
//     lakes and zeros for the others, elevations, datums and depths);
//   - <ID>_Daily_Flow_ts.csv for every lake: a title line, the header
//     " ID,PARAM,Date,Value,SYM", one line per day from 1900-01-01 to
//     2020-12-31 (values to three significant digits, about 5% of them empty
//     in runs of days, symbols B in winter, E and A now and then); for every
//     second lake then, as the survey's web downloads have them, one water
//     level (PARAM 2) per day from 1960-01-01 on (three decimals, about 3% of
//     them empty in runs of days); and the disclaimer footer with its quoted
//     notice; CR LF line ends;
//   - Flow_<ID>.csv for every second lake: "ID,Date,Flow" and thirty years of
//     daily values; LF line ends;
// with the output folders proj/resrl and proj/level. FOLDER/answers.txt holds
// the answers of a run over the last YEARS years with the first rules table,
// FOLDER/inputs.txt the paths of the station files, and FOLDER/manifest.txt
// the figures a run must reproduce (stored values, files, rows).
//
// The content depends only on the arguments: the random numbers come from a
// fixed generator and the values from plain arithmetic (no library maths).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "random.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2020;
constexpr const char* kVersion = "4";  // bump when the content changes
constexpr int kFirstLevelYear = 1960;

using zarvo::bench::Random;

// Station files hold real dates: Gregorian months.
int month_days(int y, int m) { return zarvo::gregorian::days_in_month(y, m); }

// A buffered output file; every failure ends the program.
class File {
 public:
  explicit File(const fs::path& p) : path_(p.string()) {
    f_ = std::fopen(path_.c_str(), "wb");
    if (!f_) die("cannot create");
    buf_.reserve(1 << 20);
  }
  ~File() { close(); }
  void put(const char* s, std::size_t n) {
    buf_.append(s, n);
    if (buf_.size() >= (1 << 20)) flush();
  }
  void put(const std::string& s) { put(s.data(), s.size()); }
  void close() {
    if (!f_) return;
    flush();
    if (std::fclose(f_) != 0) die("cannot close");
    f_ = nullptr;
  }
  uint64_t bytes() const { return bytes_; }

 private:
  void flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size())
      die("cannot write");
    bytes_ += buf_.size();
    buf_.clear();
  }
  [[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "zarvo_workload: %s %s: %s\n", what, path_.c_str(), std::strerror(errno));
    std::exit(1);
  }
  std::string path_;
  std::FILE* f_ = nullptr;
  std::string buf_;
  uint64_t bytes_ = 0;
};

// A flow to three significant digits without exponent, trailing zeros
// dropped, as the survey exports write them: 4.64, 0.873, 122, 1220, 3.
int three_digits(char* out, double q) {
  static const double kPow[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  if (q < 0.001) q = 0.001;
  int e = -3;  // decimal exponent of the leading digit
  while (e < 5 && q >= kPow[e + 5]) ++e;
  // digits = round(q / 10^(e-2)), 100..999
  long digits = static_cast<long>(q / kPow[e + 2] + 0.5);
  if (digits >= 1000) {
    digits /= 10;
    ++e;
  }
  const char d[3] = {static_cast<char>('0' + digits / 100),
                     static_cast<char>('0' + digits / 10 % 10),
                     static_cast<char>('0' + digits % 10)};
  int n = 0;
  if (e >= 2) {
    n = std::snprintf(out, 16, "%ld", digits);
    for (int k = 2; k < e; ++k) out[n++] = '0';
    return n;
  }
  // e in [-3, 1]: an integer part of e + 1 digits (or "0"), then decimals
  if (e < 0) {
    out[n++] = '0';
    out[n++] = '.';
    for (int k = -1; k > e; --k) out[n++] = '0';
    for (int k = 0; k < 3; ++k) out[n++] = d[k];
  } else {
    for (int k = 0; k <= e; ++k) out[n++] = d[k];
    out[n++] = '.';
    for (int k = e + 1; k < 3; ++k) out[n++] = d[k];
  }
  while (out[n - 1] == '0') --n;
  if (out[n - 1] == '.') --n;
  return n;
}

// A station identifier as the survey writes them: drainage area 01-11, two
// letters, three digits. Unique for up to 7436 lakes.
std::string station_id(int k, Random& r) {
  char id[16];
  std::snprintf(id, sizeof id, "%02d%c%c%03d", 1 + k % 11, 'A' + (k / 11) % 26,
                'A' + (k / 286) % 26, 1 + r.below(999));
  return id;
}

struct Lake {
  std::string id;
  double base;  // typical flow, m3/s
  bool weir;    // natural-flow coefficients in the rules table
  bool supplementary;
  int supp_first;  // first year of the supplementary file
  bool levels;     // water-level rows in the export file
  double elev;     // typical water level, m
};

// The seasonal shape: low in winter, a freshet hump in late spring.
double season(int doy) {
  double t = (doy - 160) / 80.0;
  double hump = 1.0 - t * t;
  return 0.35 + (hump > 0 ? 1.9 * hump : 0.0);
}

struct Counts {
  uint64_t export_lines = 0;  // data lines of the export files
  uint64_t stored = 0;        // of them within the run's years
  uint64_t level_lines = 0;   // of them water levels
  // Lakes and years of the run whose water levels hold a value within 15
  // days of 1 January (the run-log records of --initial-levels recorded).
  uint64_t levels_taken = 0;
  uint64_t supp_lines = 0;
  uint64_t input_bytes = 0;
};

// The water levels of a lake from 1960 on: a seasonal swing around its
// level, three decimals, runs of empty days.
void write_levels(File& f, const Lake& L, Random& r, int first, int last, Counts& c) {
  char line[96];
  int gap = 0;
  double drift = 0.0;
  // Per year of the run: a value within 15 days of its 1 January.
  std::vector<bool> taken(static_cast<std::size_t>(last - first + 1), false);
  for (int y = kFirstLevelYear; y <= kLastYear; ++y) {
    int doy = 0;
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= month_days(y, m); ++d) {
        ++doy;
        drift = 0.97 * drift + 0.03 * (r.unit() - 0.5);
        if (gap == 0 && r.unit() < 0.0015) gap = 1 + r.below(40);
        int n = std::snprintf(line, sizeof line, "%s,2,%04d/%02d/%02d,", L.id.c_str(), y, m, d);
        if (gap > 0) {
          --gap;
        } else {
          const double level = L.elev + 0.6 * (season(doy) - 1.0) + drift;
          n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%.3f", level);
          // The year whose 1 January the day is near.
          const int near = m == 12 && d >= 17 ? y + 1 : m == 1 && d <= 16 ? y : 0;
          if (near >= first && near <= last) taken[static_cast<std::size_t>(near - first)] = true;
        }
        line[n++] = ',';
        line[n++] = '\r';
        line[n++] = '\n';
        f.put(line, static_cast<std::size_t>(n));
        ++c.export_lines;
        ++c.level_lines;
      }
    }
  }
  for (bool t : taken) c.levels_taken += t ? 1 : 0;
}

void write_export(const fs::path& wsc, const Lake& L, Random& r, int first, int last, Counts& c) {
  File f(wsc / (L.id + "_Daily_Flow_ts.csv"));
  f.put("\"Daily Discharge (m3/s) (PARAM = 1) - station " + L.id + "\"\r\n");
  f.put(" ID,PARAM,Date,Value,SYM\r\n");
  char line[96];
  double noise = 1.0;
  int gap = 0;
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    int doy = 0;
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= month_days(y, m); ++d) {
        ++doy;
        noise = 0.92 * noise + 0.08 * (0.55 + 0.9 * r.unit());
        if (gap == 0 && r.unit() < 0.0021) gap = 1 + r.below(48);
        int n = std::snprintf(line, sizeof line, "%s,1,%04d/%02d/%02d,", L.id.c_str(), y, m, d);
        if (gap > 0) {
          --gap;
          line[n++] = ',';
        } else {
          n += three_digits(line + n, L.base * season(doy) * noise);
          line[n++] = ',';
          double u = r.unit();
          if (m <= 3 || m == 12) {
            if (u < 0.85) line[n++] = 'B';
          } else if (u < 0.03) {
            line[n++] = 'E';
          } else if (u < 0.035) {
            line[n++] = 'A';
          }
        }
        line[n++] = '\r';
        line[n++] = '\n';
        f.put(line, static_cast<std::size_t>(n));
        ++c.export_lines;
        if (y >= first && y <= last) ++c.stored;
      }
    }
  }
  if (L.levels) write_levels(f, L, r, first, last, c);
  f.put(
      "\r\nDISCLAIMER\r\n\"Data are provisional, subject to revision, and distributed for "
      "information only, without any warranty.\"\r\n");
  f.close();
  c.input_bytes += f.bytes();
}

void write_supplementary(const fs::path& wsc, const Lake& L, Random& r, Counts& c) {
  File f(wsc / ("Flow_" + L.id + ".csv"));
  f.put("ID,Date,Flow\n");
  char line[64];
  for (int y = L.supp_first; y < L.supp_first + 30; ++y) {
    int doy = 0;
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= month_days(y, m); ++d) {
        ++doy;
        long cents = static_cast<long>(L.base * season(doy) * (0.8 + 0.4 * r.unit()) * 100.0);
        int n = std::snprintf(line, sizeof line, "%s,%04d-%02d-%02d,%ld.%02ld\n", L.id.c_str(), y,
                              m, d, cents / 100, cents % 100);
        f.put(line, static_cast<std::size_t>(n));
        ++c.supp_lines;
      }
    }
  }
  f.close();
  c.input_bytes += f.bytes();
}

std::string coefficient(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.4g", v);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kVersion);
    return 0;
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: zarvo_workload LAKES YEARS SEED FOLDER\n");
    return 2;
  }
  const int lakes = std::atoi(argv[1]);
  const int years = std::atoi(argv[2]);
  const uint64_t seed = std::strtoull(argv[3], nullptr, 10);
  const fs::path root = argv[4];
  if (lakes < 1 || lakes > 999 || years < 1 || years > kLastYear - kFirstYear + 1) {
    std::fprintf(stderr, "zarvo_workload: LAKES must be 1-999 and YEARS 1-%d\n",
                 kLastYear - kFirstYear + 1);
    return 2;
  }
  const int first = kLastYear - years + 1;
  const int last = kLastYear;
  const fs::path wsc = root / "proj" / "resrl" / "WSC_data";
  fs::create_directories(wsc);
  fs::create_directories(root / "proj" / "level");

  Random table_random(seed * 1000003u + 17u);
  std::vector<Lake> all(static_cast<std::size_t>(lakes));
  File rules(wsc / "lake_rules.csv");
  rules.put("x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,init_elev,datum,depth\r\n");
  for (int k = 0; k < lakes; ++k) {
    Lake& L = all[static_cast<std::size_t>(k)];
    Random& r = table_random;
    L.id = station_id(k, r);
    static const double kScale[] = {0.1, 1.0, 10.0, 100.0, 1000.0};
    L.base = kScale[r.below(5)] * (1.0 + 8.0 * r.unit());
    L.weir = r.unit() < 0.3;
    L.supplementary = k % 2 == 1;
    L.supp_first = kFirstYear + r.below(kLastYear - kFirstYear - 29 + 1);
    double x = -140.0 + 88.0 * r.unit();
    double y = 42.0 + 26.0 * r.unit();
    double elev = 150.0 + 1400.0 * r.unit();
    L.levels = k % 2 == 0;
    L.elev = elev;
    double depth = 2.0 + 58.0 * r.unit();
    char row[256];
    std::snprintf(row, sizeof row, "%.4f,%.4f,%d,%s,%s,%s,%s,%s,%s,%.2f,%.2f,%.1f\r\n", x, y, k + 1,
                  L.id.c_str(), L.weir ? coefficient(20.0 + 60.0 * r.unit()).c_str() : "0",
                  L.weir ? coefficient(1.4 + 0.3 * r.unit()).c_str() : "0",
                  coefficient(0.5 + r.unit()).c_str(), coefficient(0.1 * r.unit()).c_str(),
                  coefficient(5.0 + 10.0 * r.unit()).c_str(), elev, elev - 2.0 - 8.0 * r.unit(),
                  depth);
    rules.put(row);
  }
  rules.close();

  Counts c;
  c.input_bytes += rules.bytes();
  File inputs(root / "inputs.txt");
  inputs.put((wsc / "lake_rules.csv").string() + "\n");
  int files = 0;
  for (int k = 0; k < lakes; ++k) {
    const Lake& L = all[static_cast<std::size_t>(k)];
    Random r(seed ^ (0x5851F42D4C957F2Dull * static_cast<uint64_t>(k + 1)));
    write_export(wsc, L, r, first, last, c);
    inputs.put((wsc / (L.id + "_Daily_Flow_ts.csv")).string() + "\n");
    ++files;
    if (L.supplementary) {
      write_supplementary(wsc, L, r, c);
      inputs.put((wsc / ("Flow_" + L.id + ".csv")).string() + "\n");
      ++files;
    }
  }
  inputs.close();

  File answers(root / "answers.txt");
  answers.put("n\n\n" + std::to_string(first) + "\n" + std::to_string(last) + "\n1\n\n");
  answers.close();

  int leap_years = 0;  // the yearly files follow the run's calendar
  for (int y = first; y <= last; ++y) leap_years += zarvo::run_calendar::leap(y);
  File m(root / "manifest.txt");
  auto kv = [&](const char* k, unsigned long long v) {
    m.put(std::string(k) + "=" + std::to_string(v) + "\n");
  };
  m.put(std::string("version=") + kVersion + "\n");
  kv("lakes", static_cast<unsigned long long>(lakes));
  kv("years", static_cast<unsigned long long>(years));
  kv("seed", seed);
  kv("first_year", static_cast<unsigned long long>(first));
  kv("last_year", static_cast<unsigned long long>(last));
  kv("station_files", static_cast<unsigned long long>(files));
  kv("supplementary_files", static_cast<unsigned long long>(files - lakes));
  kv("export_lines", c.export_lines);
  kv("level_lines", c.level_lines);
  kv("levels_taken", c.levels_taken);
  kv("supplementary_lines", c.supp_lines);
  kv("stored_values", c.stored);
  kv("input_bytes", c.input_bytes);
  kv("tb0_rows", static_cast<unsigned long long>(365 * years + leap_years));
  m.close();
  return 0;
}
