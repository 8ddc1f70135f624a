#include "coverage/report.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/run_end.h"
#include "io/atomic_file.h"
#include "port/platform.h"

namespace zarvo::coverage {
namespace {

// --------------------------------------------------------------------------
// Folders and files.

// Creates `path` and the folders above it that are missing.
int make_folders(const std::string& path) {
  bool folder = false;
  int err = port::probe(path, folder);
  if (err == 0) return folder ? 0 : ENOTDIR;
  if (err != ENOENT) return err;
  std::string parent, name;
  port::split_path(path, parent, name);
  if (parent != path && parent != "." && !name.empty()) {
    if (int e = make_folders(parent)) return e;
  }
  err = port::make_folder(path);
  return err == EEXIST ? 0 : err;
}

std::unique_ptr<io::OutFile> create(const std::string& path) {
  std::unique_ptr<io::OutFile> file;
  if (int err = io::open_replacement(path, file))
    fail(path, std::string("cannot create: ") + port::error_text(err));
  return file;
}

// --------------------------------------------------------------------------
// Texts.

void put_int(io::Out& o, int64_t v) {
  char* p = o.reserve(24);
  o.commit(static_cast<std::size_t>(std::to_chars(p, p + 24, v).ptr - p));
}

// A float as a JavaScript number: four significant digits are enough for a
// plot (NaN and infinities as their JavaScript names).
void put_js_float(io::Out& o, float v) {
  if (std::isnan(v)) return o.put("NaN");
  if (std::isinf(v)) return o.put(v > 0 ? "Infinity" : "-Infinity");
  char* p = o.reserve(32);
  o.commit(
      static_cast<std::size_t>(std::to_chars(p, p + 32, v, std::chars_format::general, 4).ptr - p));
}

// A JavaScript string: bytes outside printable ASCII (texts from the rules
// table may be in any encoding) as Latin-1 code points, and no "</" that
// would end the script element.
void put_js_string(io::Out& o, std::string_view s) {
  o.put('"');
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      o.put(buf);
    } else {
      o.put(c);
    }
  }
  o.put('"');
}

void put_html(io::Out& o, std::string_view s) {
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        o.put("&amp;");
        break;
      case '<':
        o.put("&lt;");
        break;
      case '>':
        o.put("&gt;");
        break;
      case '"':
        o.put("&quot;");
        break;
      case '\'':
        o.put("&#39;");
        break;
      default:
        if (u < 0x20 || u >= 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "&#x%x;", u < 0x20 ? 0xFFFD : u);
          o.put(buf);
        } else {
          o.put(c);
        }
    }
  }
}

// A CSV field, quoted when it holds a comma, a quote, a line end or blanks
// at either end. A text that a spreadsheet would take for a formula (one
// that begins with =, +, -, @, a tab or a carriage return: "=2+5*3",
// "@SUM(1)") is written with an apostrophe before it, the mark by which
// spreadsheets take a cell as a text, and quoted.
void put_csv(io::Out& o, std::string_view s) {
  const bool formula =
      !s.empty() && std::string_view("=+-@\t\r").find(s.front()) != std::string_view::npos;
  bool quote = formula || s.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  if (!quote) return o.put(s);
  o.put('"');
  if (formula) o.put('\'');
  for (char c : s) {
    if (c == '"') o.put('"');
    o.put(c);
  }
  o.put('"');
}

std::string date_text(int64_t year, int32_t d) {
  int32_t month = 0, day = 0;
  run_calendar::date_of_day(year, d, month, day);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
  return buf;
}

std::string lake_file_name(int32_t lake) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "lake-%04d.js", lake);
  return buf;
}

// --------------------------------------------------------------------------
// coverage.csv

void write_csv(const std::string& path, const CoverageTable& t, io::ReplacementSet& set) {
  std::unique_ptr<io::OutFile> file = create(path);
  io::Out& o = file->out();
  o.put(
      "lake,station,year,days,with_value,missing,longest_gap_days,longest_gap_start,"
      "A,B,D,E,R,too_large\r\n");
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    check_interrupt();
    const LakeRow& row = t.lakes[u];
    for (int64_t iy = 1; iy <= t.years(); ++iy) {
      const int64_t year = t.START_YEAR + iy - 1;
      const int32_t days = run_calendar::days_in_year(year);
      const YearFigures& y = t.at(u, iy);
      put_int(o, row.lake);
      o.put(',');
      put_csv(o, row.station);
      o.put(',');
      put_int(o, year);
      o.put(',');
      put_int(o, days);
      o.put(',');
      put_int(o, y.with_value);
      o.put(',');
      put_int(o, days - y.with_value - y.too_large);
      o.put(',');
      put_int(o, y.gap_days);
      o.put(',');
      if (y.gap_days > 0) o.put(date_text(year, y.gap_start));
      for (uint16_t s : y.symbols) {
        o.put(',');
        put_int(o, s);
      }
      o.put(',');
      put_int(o, y.too_large);
      o.put("\r\n");
    }
  }
  file->close_into(set);
}

// --------------------------------------------------------------------------
// lakes/lake-NNNN.js: one lake's plot points.

struct Bin {
  int32_t n = 0, missing = 0;
  double sum = 0;
  float lo = 0, hi = 0;
  int32_t symbols[flows::kSymbols] = {};
};

void put_pairs(io::Out& o, const std::vector<std::pair<std::size_t, int32_t>>& pairs) {
  o.put('[');
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (k) o.put(',');
    o.put('[');
    put_int(o, static_cast<int64_t>(pairs[k].first));
    o.put(',');
    put_int(o, pairs[k].second);
    o.put(']');
  }
  o.put(']');
}

void write_lake_file(const std::string& path, const CoverageTable& t, const LakeRow& row,
                     const flows::SymbolDays* symbols, const series::DailySeries& series,
                     int64_t per_point, io::ReplacementSet& set) {
  int64_t total = 0;
  for (int64_t iy = 1; iy <= t.years(); ++iy)
    total += run_calendar::days_in_year(t.START_YEAR + iy - 1);
  std::vector<Bin> bins(static_cast<std::size_t>((total + per_point - 1) / per_point));
  // The days go into the points in turn: `in_bin` days into point `at`.
  std::size_t at = 0;
  int64_t in_bin = 0;
  for (int64_t iy = 1; iy <= t.years(); ++iy) {
    const int32_t day_count = run_calendar::days_in_year(t.START_YEAR + iy - 1);
    const float* days = series.days(iy, row.position);
    const uint8_t* year_symbols = symbols ? symbols->year(iy, row.lake) : nullptr;
    for (int32_t d = 1; d <= day_count; ++d) {
      if (in_bin == per_point) {
        ++at;
        in_bin = 0;
      }
      ++in_bin;
      Bin& b = bins[at];
      const float v = days[d - 1];
      if (v < 0.0f) {
        ++b.missing;
        continue;
      }
      if (b.n == 0 || v < b.lo) b.lo = v;
      if (b.n == 0 || v > b.hi) b.hi = v;
      ++b.n;
      b.sum += static_cast<double>(v);
      if (year_symbols) {
        if (flows::Symbol s = flows::SymbolDays::day(year_symbols, d); s != flows::kNoSymbol)
          ++b.symbols[s - 1];
      }
    }
  }
  std::unique_ptr<io::OutFile> file = create(path);
  io::Out& o = file->out();
  o.put("zarvoLake(");
  put_int(o, row.lake);
  o.put(",{k:");
  put_int(o, per_point);
  auto series_of = [&](const char* name, auto value) {
    o.put(name);
    o.put(":[");
    for (std::size_t k = 0; k < bins.size(); ++k) {
      if (k) o.put(',');
      if (bins[k].n == 0)
        o.put("null");
      else
        put_js_float(o, value(bins[k]));
    }
    o.put(']');
  };
  series_of(",v", [](const Bin& b) { return static_cast<float>(b.sum / b.n); });
  if (per_point > 1) {
    series_of(",lo", [](const Bin& b) { return b.lo; });
    series_of(",hi", [](const Bin& b) { return b.hi; });
  }
  std::vector<std::pair<std::size_t, int32_t>> pairs;
  for (std::size_t k = 0; k < bins.size(); ++k)
    if (bins[k].missing) pairs.emplace_back(k, bins[k].missing);
  o.put(",miss:");
  put_pairs(o, pairs);
  o.put(",sym:{");
  for (int s = 0; s < flows::kSymbols; ++s) {
    pairs.clear();
    for (std::size_t k = 0; k < bins.size(); ++k)
      if (bins[k].symbols[s]) pairs.emplace_back(k, bins[k].symbols[s]);
    if (s) o.put(',');
    o.put(flows::kSymbolLetters[s]);
    o.put(':');
    put_pairs(o, pairs);
  }
  o.put("}});\n");
  file->close_into(set);
}

// --------------------------------------------------------------------------
// index.html

std::string file_status(const flows::FileFacts& f) {
  if (!f.looked_for) return f.name.empty() ? "not read (natural flows)" : f.name + ": not read";
  if (f.open_error == ENOENT) return f.name + ": not found";
  if (f.open_error != 0)
    return f.name + ": cannot be opened (" + port::error_text(f.open_error) + ")";
  std::string s = f.name + ": " + std::to_string(f.lines) + (f.lines == 1 ? " line" : " lines") +
                  " of the station, " + std::to_string(f.in_years) + " in the run's years";
  if (f.bad_dates)
    s += ", " + std::to_string(f.bad_dates) +
         (f.bad_dates == 1 ? " with a date that does not read" : " with dates that do not read");
  if (f.level_rows)
    s += ", " + std::to_string(f.level_rows) +
         (f.level_rows == 1 ? " water-level row" : " water-level rows");
  if (f.first_year <= f.last_year)
    s += "; record " + std::to_string(f.first_year) + "-" + std::to_string(f.last_year);
  return s;
}

void put_summary(io::Out& o, const CoverageTable& t, const RunFacts& run, int64_t without_any) {
  o.put("<section id=\"summary\"><h2>Summary</h2><dl>");
  o.put("<dt>Lakes</dt><dd>");
  put_int(o, static_cast<int64_t>(t.lakes.size()));
  o.put("</dd><dt>Years</dt><dd>");
  if (t.years() > 0) {
    o.put(year_span(run.START_YEAR, run.END_YEAR));
    o.put(" (");
    put_int(o, t.years());
    o.put(t.years() == 1 ? " year)" : " years)");
  } else {
    o.put("none (the first year, ");
    put_int(o, run.START_YEAR);
    o.put(", is after the last, ");
    put_int(o, run.END_YEAR);
    o.put(")");
  }
  o.put("</dd><dt>Lake-days with a value</dt><dd>");
  put_int(o, t.with_value());
  o.put(" of ");
  put_int(o, t.days());
  o.put(" (");
  o.put(percent(t.with_value(), t.days()));
  o.put(")</dd>");
  if (t.too_large() > 0) {
    o.put("<dt>Lake-days of 100000000 or more</dt><dd>");
    put_int(o, t.too_large());
    o.put(" (written as ************ in the release files, whose field cannot hold them)</dd>");
  }
  o.put("<dt>Lakes without any value</dt><dd>");
  put_int(o, without_any);
  o.put("</dd><dt>Flows</dt><dd>");
  o.put(run.natural ? "natural (the release files carry no daily rows; the figures are those "
                      "of the supplementary files)"
                    : "recorded releases");
  o.put("</dd><dt>Rules table</dt><dd>");
  put_html(o, run.table_name);
  o.put("</dd></dl></section>\n");
}

void put_warnings(io::Out& o, const std::vector<Warning>& warnings) {
  o.put("<section id=\"warnings\"><h2>Warnings</h2>");
  if (warnings.empty()) {
    o.put("<p>None: every lake has a value on every day.</p>");
  } else {
    o.put("<ul>");
    for (const Warning& w : warnings) {
      o.put("<li>");
      put_html(o, w.text);
      o.put("</li>");
    }
    o.put("</ul>");
  }
  o.put("</section>\n");
}

void put_lake_table(io::Out& o, const CoverageTable& t, const flows::Facts& facts) {
  o.put(
      "<section id=\"lakes-section\"><h2>Lakes</h2>"
      "<p>Open a lake to plot its daily series.</p>"
      "<table id=\"lakes\"><thead><tr><th>Lake</th><th>Station</th><th>Station files</th>"
      "<th>Days with a value</th><th>Missing</th><th>Longest gap</th>"
      "<th title=\"partial day\">A</th><th title=\"backwater or ice\">B</th>"
      "<th title=\"dry\">D</th><th title=\"estimated\">E</th><th title=\"revised\">R</th>"
      "<th></th></tr></thead><tbody>\n");
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    const LakeRow& row = t.lakes[u];
    int64_t symbols[flows::kSymbols] = {};
    for (int64_t iy = 1; iy <= t.years(); ++iy) {
      const YearFigures& y = t.at(u, iy);
      for (int s = 0; s < flows::kSymbols; ++s) symbols[s] += y.symbols[s];
    }
    o.put("<tr id=\"lake-");
    put_int(o, row.lake);
    o.put("\"><td>");
    put_int(o, row.lake);
    o.put("</td><td class=\"station\">");
    put_html(o, row.station.empty() ? "(none)" : row.station);
    o.put("</td><td class=\"files\">");
    if (row.lake <= facts.lakes()) {
      const flows::LakeFacts& f = facts.lake(row.lake);
      put_html(o, file_status(f.daily));
      o.put("<br>");
      put_html(o, file_status(f.supplementary));
    }
    o.put("</td><td>");
    put_int(o, row.with_value);
    o.put(" of ");
    put_int(o, row.days);
    o.put(" (");
    o.put(percent(row.with_value, row.days));
    o.put(")");
    if (row.too_large > 0) {
      o.put(", and ");
      put_int(o, row.too_large);
      o.put(" of 100000000 or more (************ in the release files)");
    }
    o.put("</td><td>");
    put_int(o, row.days - row.with_value - row.too_large);
    o.put("</td><td class=\"gap\">");
    if (const LongestGap& g = row.gap; g.days > 0) {
      put_int(o, g.days);
      o.put(g.days == 1 ? " day, " : " days, ");
      o.put(date_text(g.start_year, g.start_day));
      if (g.days > 1) {
        o.put(" to ");
        o.put(date_text(g.end_year, g.end_day));
      }
    }
    o.put("</td>");
    for (int64_t s : symbols) {
      o.put("<td>");
      put_int(o, s);
      o.put("</td>");
    }
    o.put("<td><button type=\"button\" class=\"open\" data-lake=\"");
    put_int(o, row.lake);
    o.put("\">Plot</button></td></tr>\n<tr class=\"plotrow\" id=\"plot-");
    put_int(o, row.lake);
    o.put("\" hidden><td colspan=\"12\"><div class=\"plot\"></div></td></tr>\n");
  }
  o.put("</tbody></table></section>\n");
}

void put_data(io::Out& o, const CoverageTable& t, const RunFacts& run, int64_t per_point) {
  o.put("<script>\nconst ZARVO = {first:");
  put_int(o, run.START_YEAR);
  o.put(",last:");
  put_int(o, run.END_YEAR);
  o.put(",perPoint:");
  put_int(o, per_point);
  o.put(",days:[");
  for (int64_t iy = 1; iy <= t.years(); ++iy) {
    if (iy > 1) o.put(',');
    put_int(o, run_calendar::days_in_year(t.START_YEAR + iy - 1));
  }
  o.put("],\nlakes:[");
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    if (u) o.put(',');
    o.put("{n:");
    put_int(o, t.lakes[u].lake);
    o.put(",id:");
    put_js_string(o, t.lakes[u].station);
    o.put(",file:");
    put_js_string(o, "lakes/" + lake_file_name(t.lakes[u].lake));
    o.put('}');
  }
  // Per lake and year: with_value, longest gap, its first day, A, B, D, E, R.
  o.put("],\ncells:[");
  bool first = true;
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    for (int64_t iy = 1; iy <= t.years(); ++iy) {
      const YearFigures& y = t.at(u, iy);
      const uint16_t figures[3] = {y.with_value, y.gap_days, y.gap_start};
      for (uint16_t v : figures) {
        if (!first) o.put(',');
        first = false;
        put_int(o, v);
      }
      for (uint16_t v : y.symbols) {
        o.put(',');
        put_int(o, v);
      }
      o.put(',');
      put_int(o, y.too_large);
    }
    o.put('\n');
  }
  o.put("]};\n</script>\n");
}

void write_page(const std::string& path, const CoverageTable& t, const flows::Facts& facts,
                const RunFacts& run, const std::vector<Warning>& warnings, int64_t per_point,
                io::ReplacementSet& set) {
  int64_t without_any = 0;
  for (const LakeRow& row : t.lakes) without_any += row.with_value == 0 ? 1 : 0;
  std::unique_ptr<io::OutFile> file = create(path);
  io::Out& o = file->out();
  const std::string span =
      t.years() > 0 ? year_span(run.START_YEAR, run.END_YEAR) : std::string("no year");
  o.put(
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Zarvo data "
      "coverage, ");
  o.put(span);
  o.put("</title>\n<style>");
  o.put(kPageStyle);
  o.put("</style></head>\n<body>\n<h1>Data coverage, ");
  o.put(span);
  o.put("</h1>\n");
  put_summary(o, t, run, without_any);
  put_warnings(o, warnings);
  o.put(
      "<section id=\"heatmap-section\"><h2>Completeness by lake and year</h2>"
      "<div class=\"legend\" id=\"legend\"><span>Share of the year's days with a value:"
      "</span></div>"
      "<p class=\"hint\">Point at a cell for its figures; click it to plot the lake.</p>"
      "<div id=\"heatwrap\"><canvas id=\"heatmap\"></canvas><div id=\"tip\" hidden></div>"
      "</div></section>\n");
  put_lake_table(o, t, facts);
  put_data(o, t, run, per_point);
  o.put("<script>\n");
  o.put(kPageScript);
  o.put("</script>\n</body></html>\n");
  file->close_into(set);
}

}  // namespace

std::string check_report_dir(const std::string& dir) {
  std::string path = port::native_path(dir);
  for (;;) {
    bool folder = false;
    int err = port::probe(path, folder);
    if (err == 0) return folder ? "" : "'" + path + "' is not a folder";
    // A name below a file is no folder either: the file is named.
    if (err != ENOENT && err != ENOTDIR) return "'" + path + "': " + port::error_text(err);
    std::string parent, name;
    port::split_path(path, parent, name);
    if (parent == path || parent == "." || name.empty()) return "";
    path = parent;
  }
}

void write_report(const std::string& dir, const CoverageTable& table, const flows::Facts& facts,
                  const RunFacts& run, const std::vector<Warning>& warnings,
                  const series::DailySeries& output_series) {
  const std::string folder = port::native_path(dir);
  const std::string lakes = port::join_path(folder, "lakes");
  for (const std::string& f : {folder, lakes}) {
    if (int err = make_folders(f))
      fail(f, std::string("cannot create the folder: ") + port::error_text(err));
  }
  int64_t total = 0;
  for (int64_t iy = 1; iy <= table.years(); ++iy)
    total += run_calendar::days_in_year(table.START_YEAR + iy - 1);
  const int64_t per_point = total <= kDailyPlotDays ? 1 : (total + kPlotPoints - 1) / kPlotPoints;
  // The files replace the earlier report as one set: every one is complete
  // before any goes in place, so that a failure (a full disk) or an
  // interruption leaves the earlier report whole.
  const bool plots = output_series.years() == table.years();
  io::ReplacementSet set(2 + (plots ? table.lakes.size() : 0));
  write_csv(port::join_path(folder, "coverage.csv"), table, set);
  if (plots) {
    for (const LakeRow& row : table.lakes) {
      check_interrupt();
      write_lake_file(port::join_path(lakes, lake_file_name(row.lake)), table, row, facts.symbols(),
                      output_series, per_point, set);
    }
  }
  write_page(port::join_path(folder, "index.html"), table, facts, run, warnings, per_point, set);
  check_interrupt();
  set.put_in_place();
}

}  // namespace zarvo::coverage
