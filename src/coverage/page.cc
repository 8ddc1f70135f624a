/*
 * Writes the coverage report as a single HTML page that carries its own styles, scripts and data.
 * write_page sets the order, and each section appends to the same output stream. A lake's position
 * in the coverage table ties the parts together: its check box carries it, the data block lists
 * lakes and cells in that order, and the part numbers are indexed by it. Names and other text from
 * the input are escaped at the point where they are written, so the functions that compose text
 * return it plain.
 */
#include "coverage/page.h"

#include <cerrno>
#include <memory>

#include "base/calendar.h"
#include "base/run_end.h"
#include "coverage/page_files.h"
#include "coverage/plot_data.h"
#include "coverage/report.h"
#include "coverage/report_text.h"
#include "port/platform.h"

namespace zarvo::coverage {
namespace {

// Tests for a file that was not looked for, then for a failed opening, and only then gives the
// counts, which mean something just for a file that was read. The text is plain, and the caller
// escapes it.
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
  // A first year after the last means that the record has no years, and no span is given.
  if (f.first_year <= f.last_year)
    s += "; record " + std::to_string(f.first_year) + "-" + std::to_string(f.last_year);
  return s;
}

// "lake 3, 05PF063 NAME" with a link to the lake's row.
void put_lake_link(io::Out& o, const LakeRow& row, const std::string& name) {
  // The anchor must match the id that put_lake_table gives the lake's row.
  o.put("<a href=\"#lake-");
  put_int(o, row.lake);
  o.put("\">lake ");
  put_int(o, row.lake);
  o.put(", ");
  put_html(o, row.station.empty() ? "(no identifier)" : row.station);
  if (!name.empty()) {
    o.put(' ');
    put_html(o, name);
  }
  o.put("</a>");
}

// Writes the totals of the whole run as a list of terms. The entries for too large days and for
// supplementary days appear only when there are such days, while the others are put in every run,
// also one without years.
void put_summary(io::Out& o, const CoverageTable& t, const flows::Facts& facts,
                 const RunFacts& run) {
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
  if (t.supplementary() > 0) {
    o.put("<dt>Lake-days from the supplementary files</dt><dd id=\"supplementary\">");
    put_int(o, t.supplementary());
    o.put(
        " (the days the station files left empty, filled from Flow_&lt;ID&gt;.csv: provisional "
        "data such as zarvo-realtime writes there; marked P in each lake's plot)</dd>");
  }
  int64_t without_any = 0;
  // Counted in a pass of its own, because the number stands before the list of lakes.
  for (const LakeRow& row : t.lakes) without_any += row.with_value == 0 ? 1 : 0;
  o.put("<dt>Lakes without any value</dt><dd id=\"without-value\">");
  put_int(o, without_any);
  bool first = true;
  for (const LakeRow& row : t.lakes) {
    if (row.with_value != 0) continue;
    // The colon opens the list and semicolons separate the rest, so a count of 0 is followed by
    // nothing.
    o.put(first ? ": " : "; ");
    first = false;
    put_lake_link(o, row, station_name(facts, row.lake));
  }
  o.put("</dd><dt>Flows</dt><dd>");
  o.put(run.natural ? "natural (the release files carry no daily rows; the figures are those "
                      "of the supplementary files)"
                    : "recorded releases");
  o.put("</dd><dt>Initial lake levels</dt><dd id=\"initial-levels\">");
  // A negative count marks a run that takes coefficient 6 throughout. Zero is an ordinary count:
  // recorded levels were asked for and none was found.
  if (run.initial_recorded < 0) {
    o.put("coefficient 6 of the rules table");
  } else {
    o.put("the recorded water level near 1 January in ");
    put_int(o, run.initial_recorded);
    o.put(" of ");
    // Lake-years are lakes times years, so 30 lakes over 20 years give 600. The cast makes the
    // product a 64-bit one.
    put_int(o, static_cast<int64_t>(t.lakes.size()) * t.years());
    o.put(
        " lake-years, coefficient 6 of the rules table in the others (each lake's plot lists "
        "them)");
  }
  o.put("</dd><dt>Rules table</dt><dd>");
  put_html(o, run.table_name);
  o.put("</dd></dl></section>\n");
}

// The box starts at kCompletePercent, and the sentence below it is worked out here for the same
// percentage, so the two agree before any script has run. put_data passes the same constant on to
// the script.
void put_period(io::Out& o, const CoverageTable& t) {
  o.put(
      "<section id=\"period-section\"><h2>Years to pick</h2>"
      "<p><label>A lake's year is complete with at least <input id=\"threshold\" "
      "type=\"number\" min=\"0\" max=\"100\" step=\"1\" value=\"");
  put_int(o, kCompletePercent);
  o.put(
      "\">% of its days with a value.</label></p>"
      "<p id=\"period\">");
  put_html(o, period_sentence(t, kCompletePercent));
  o.put(
      "</p><p class=\"hint\">The strip above the heat map gives, for each year, the share of "
      "the lakes counted that are complete; the longest period is framed. A lake is counted "
      "when its box in the table of the lakes is ticked: every lake with a flow on some day, "
      "to begin with. <button type=\"button\" id=\"count-all\">Count every lake</button> "
      "<button type=\"button\" id=\"count-flows\">Count the lakes with flows</button></p>"
      "</section>\n");
}

void put_warnings(io::Out& o, const std::vector<Warning>& warnings) {
  o.put("<section id=\"warnings\"><h2>Warnings</h2>");
  if (warnings.empty()) {
    o.put("<p>None: every lake has a value on every day.</p>");
  } else {
    o.put("<ul>");
    for (const Warning& w : warnings) {
      o.put("<li>");
      // Warnings contain station identifiers as they were read, so they are escaped here.
      put_html(o, w.text);
      o.put("</li>");
    }
    o.put("</ul>");
  }
  o.put("</section>\n");
}

// Puts only the empty frame, with a canvas, a legend and a hidden box for the tip. The figures of
// the cells follow in put_data.
void put_heat_map(io::Out& o) {
  o.put(
      "<section id=\"heatmap-section\"><h2>Completeness by lake and year</h2>"
      "<div class=\"legend\" id=\"legend\"><span>Share of the year's days with a value:"
      "</span></div>"
      "<p class=\"hint\">Point at a cell for its figures; click it to plot the lake.</p>"
      "<div id=\"heatwrap\"><canvas id=\"heatmap\"></canvas><div id=\"tip\" hidden></div>"
      "</div></section>\n");
}

// Rows of the table of the lakes shown when the page opens: a thousand rows
// take a browser seconds to lay out.
constexpr std::size_t kLakesShown = 100;

// A lake without a gap leaves its cell empty, and a gap of one day gives its date once instead of
// a span. Start and end each carry their own year, since a gap over the run may cross a New Year.
void put_gap(io::Out& o, const LongestGap& g) {
  if (g.days == 0) return;
  put_int(o, g.days);
  o.put(g.days == 1 ? " day, " : " days, ");
  o.put(date_text(g.start_year, g.start_day));
  if (g.days > 1) {
    o.put(" to ");
    o.put(date_text(g.end_year, g.end_day));
  }
}

void put_lake_table(io::Out& o, const CoverageTable& t, const flows::Facts& facts) {
  // A column of names only when a station file gives one.
  bool names = false;
  // All lakes are looked through before the heading is written, because the heading and every row
  // must agree on whether the column is there.
  for (const LakeRow& row : t.lakes) names = names || !station_name(facts, row.lake).empty();
  o.put(
      "<section id=\"lakes-section\"><h2>Lakes</h2>"
      "<p>Open a lake to plot its daily series.");
  // With 100 lakes or fewer no row is hidden, so neither the button nor the search box is needed.
  if (t.lakes.size() > kLakesShown) {
    o.put(" The first ");
    put_int(o, static_cast<int64_t>(kLakesShown));
    o.put(
        " lakes are shown: <button type=\"button\" id=\"show-all\">Show all</button> or find "
        "lakes by number, identifier or name: <input id=\"find\" type=\"search\" size=\"24\">");
  }
  o.put(
      "</p>"
      "<table id=\"lakes\"><thead><tr><th title=\"counted in the years to pick\">Counted</th>"
      "<th>Lake</th><th>Station</th>");
  if (names) o.put("<th>Name</th>");
  o.put(
      "<th>Station files</th><th>Days with a value</th><th>Missing</th>"
      "<th>Longest gap (over the run)</th>"
      "<th title=\"partial day\">A</th><th title=\"backwater or ice\">B</th>"
      "<th title=\"dry\">D</th><th title=\"estimated\">E</th><th title=\"revised\">R</th>"
      "<th></th></tr></thead><tbody>\n");
  // Every lake gets its row, hidden or not, so the links from the summary have a target and the
  // positions run without holes.
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    const LakeRow& row = t.lakes[u];
    int64_t symbols[flows::kSymbols] = {};
    // Years are counted from 1 in the table, lakes from 0. The yearly counts are 16 bits wide and
    // are summed in 64, so a long run cannot overflow them.
    for (int64_t iy = 1; iy <= t.years(); ++iy)
      for (int s = 0; s < flows::kSymbols; ++s) symbols[s] += t.at(u, iy).symbols[s];
    o.put("<tr id=\"lake-");
    put_int(o, row.lake);
    // Past the first lakes, rows wait hidden (and cost the browser nothing)
    // until they are asked for.
    o.put(u < kLakesShown ? "\"><td>" : "\" class=\"more\" hidden><td>");
    o.put("<input type=\"checkbox\" class=\"count\" data-u=\"");
    // This is the position in the table, not the lake number, and it matches the lake's place in
    // the data block.
    put_int(o, static_cast<int64_t>(u));
    // A lake without flow starts unticked. In a run without years that test is not made, and every
    // box starts ticked.
    o.put(t.years() > 0 && without_flow(row) ? "\">" : "\" checked>");
    o.put("</td><td>");
    put_int(o, row.lake);
    o.put("</td><td class=\"station\">");
    put_html(o, row.station.empty() ? "(none)" : row.station);
    if (names) {
      o.put("</td><td class=\"name\">");
      put_html(o, station_name(facts, row.lake));
    }
    o.put("</td><td class=\"files\">");
    // A lake beyond the facts has no files to report, and its cell stays empty.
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
    // Days too large for the release files do have a value, so they are not missing: of 365 days,
    // 300 with a value and 5 too large leave 60.
    put_int(o, row.days - row.with_value - row.too_large);
    o.put("</td><td class=\"gap\">");
    put_gap(o, row.gap);
    o.put("</td>");
    // The cells fall under the headings A, B, D, E and R by position alone, so the order of the
    // symbols and of the headings must stay the same.
    for (int64_t s : symbols) {
      o.put("<td>");
      put_int(o, s);
      o.put("</td>");
    }
    o.put("<td><button type=\"button\" class=\"open\" data-lake=\"");
    put_int(o, row.lake);
    o.put("\">Plot</button></td></tr>\n");
  }
  o.put("</tbody></table></section>\n");
}

// The data the script draws from: per lake and year nine whole numbers (16
// bits), the days with a value, the longest gap within the year and its
// first day, the days of symbols A, B, D, E and R, and the days too large for
// the release files.
void put_data(io::Out& o, const CoverageTable& t, const flows::Facts& facts, const RunFacts& run,
              const std::vector<int32_t>& parts) {
  // A constant declared at the top level of one script element is visible to the later ones, which
  // is how the page's script can reach it.
  o.put("<script>\nconst ZARVO = {first:");
  put_int(o, run.START_YEAR);
  o.put(",last:");
  put_int(o, run.END_YEAR);
  o.put(",percent:");
  put_int(o, kCompletePercent);
  o.put(",days:[");
  for (int64_t iy = 1; iy <= t.years(); ++iy) {
    if (iy > 1) o.put(',');
    // Year 1 of the table is the first year itself, hence the -1: in a run from 1995, iy = 2 gives
    // 1996 and 366 days.
    put_int(o, run_calendar::days_in_year(t.START_YEAR + iy - 1));
  }
  o.put("],\nlakes:[");
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    if (u) o.put(",\n");
    o.put("{n:");
    put_int(o, t.lakes[u].lake);
    o.put(",id:");
    put_js_string(o, t.lakes[u].station);
    o.put(",name:");
    put_js_string(o, station_name(facts, t.lakes[u].lake));
    if (const int32_t k = t.lakes[u].lake;
        k >= 1 && k <= facts.lakes() && !facts.lake(k).daily.level_datum.empty()) {
      // The key is left out for a lake whose datum is not known, so a reader of the data must
      // allow for its absence.
      o.put(",datum:");
      put_js_string(o, facts.lake(k).daily.level_datum);
    }
    o.put(",part:");
    // parts needs an entry for each lake of the table, in the same order. The path is relative to
    // the page.
    put_js_string(o, "lakes/" + part_file_name(parts[u]));
    o.put('}');
  }
  o.put("],\ncells:\"");
  // Little-endian 16-bit numbers in base64, which a browser reads far
  // faster than a literal array of a century of a thousand lakes.
  std::vector<unsigned char> bytes;
  // Nine numbers of two bytes make 18 bytes per lake and year: 1000 lakes over 100 years take 1.8
  // million bytes, and 2.4 million characters in base64.
  bytes.reserve(t.lakes.size() * static_cast<std::size_t>(t.years()) * 18);
  auto add = [&bytes](uint16_t v) {
    // The low byte goes first: 366, which is 0x016E, becomes 6E 01.
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  };
  // The years of a lake lie together, so the figures of lake u in year iy start at byte 18 * (u *
  // years + iy - 1). In a run of ten years the third lake starts at byte 360. The order of the
  // nine numbers is part of this layout, and whatever decodes the cells must change along with it.
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    for (int64_t iy = 1; iy <= t.years(); ++iy) {
      const YearFigures& y = t.at(u, iy);
      add(y.with_value);
      add(y.gap_days);
      add(y.gap_start);
      for (uint16_t v : y.symbols) add(v);
      add(y.too_large);
    }
  }
  put_base64(o, bytes.data(), bytes.size());
  o.put('"');
  o.put("};\n</script>\n");
}

void put_about(io::Out& o) {
  o.put(
      "<details id=\"about\"><summary>About this page</summary><p>Written by Zarvo. The plots "
      "are drawn with dygraphs, which is in this page under its MIT licence:</p><pre>");
  // Escaped because the licence is shown as text, unlike the style and script constants, which go
  // out as they are.
  put_html(o, kDygraphsLicence);
  o.put("</pre></details>\n");
}

}  // namespace

// The name in the daily file goes before the one in the supplementary file, and the result is
// empty when neither gives one. Lake numbers outside the facts are accepted and give an empty name
// too, so callers need no check of their own.
std::string station_name(const flows::Facts& facts, int32_t lake) {
  if (lake < 1 || lake > facts.lakes()) return "";
  const flows::LakeFacts& f = facts.lake(lake);
  return f.daily.station_name.empty() ? f.supplementary.station_name : f.daily.station_name;
}

// Puts the page together from top to bottom. The data block must come before the page's script,
// and both stand at the end of the body, where the elements above them already exist. parts holds
// one part number per lake, in the order of t.lakes.
void write_page(const std::string& path, const CoverageTable& t, const flows::Facts& facts,
                const RunFacts& run, const std::vector<Warning>& warnings,
                const std::vector<int32_t>& parts, io::ReplacementSet& set) {
  std::unique_ptr<io::OutFile> file = create_report_file(path);
  io::Out& o = file->out();
  const std::string span =
      t.years() > 0 ? year_span(run.START_YEAR, run.END_YEAR) : std::string("no year");
  o.put(
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Zarvo data "
      "coverage, ");
  o.put(span);
  o.put("</title>\n<style>\n");
  // Styles and scripts are written unescaped, since escaping would alter their code. None of these
  // constants may therefore contain the closing tag of its own element, which would end it early.
  o.put(kDygraphsStyle);
  o.put("</style>\n<style>\n");
  o.put(kPageStyle);
  o.put("</style></head>\n<body>\n<h1>Data coverage, ");
  o.put(span);
  o.put("</h1>\n");
  put_summary(o, t, facts, run);
  put_period(o, t);
  put_warnings(o, warnings);
  put_heat_map(o);
  put_lake_table(o, t, facts);
  put_about(o);
  put_data(o, t, facts, run, parts);
  o.put("<script>\n");
  o.put(kDygraphsScript);
  o.put("</script>\n<script>\n");
  o.put(kPageScript);
  o.put("</script>\n</body></html>\n");
  // The file is handed to the set last, once the whole page has been put.
  file->close_into(set);
}

}  // namespace zarvo::coverage
