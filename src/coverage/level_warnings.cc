/*
 * Sorts each lake's years into those with a recorded initial level and those without, counts the
 * recorded levels that the field cannot hold, and words up to three warnings from this. Each kind
 * gathers in a list of its own, and the lists are joined at the end, so the warnings come out by
 * kind and, within a kind, in the order of the lakes. year_list, which shortens years to spans,
 * serves the field warnings as well.
 */
#include "coverage/level_warnings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "coverage/report_text.h"

namespace zarvo::coverage {
namespace {

// A number in the shortest form that reads back to the same float.
std::string shortest(float v) {
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  // to_chars writes no terminating null, so the string is built from both ends.
  return std::string(text, r.ptr);
}

std::string lake_of(const LakeRow& row) {
  return "lake " + std::to_string(row.lake) + " (" +
         (row.station.empty() ? std::string("no identifier") : row.station) + ")";
}

}  // namespace

// Expects ascending years without repeats, since a span grows only while the next year is one more
// than the last. For 1995, 1996, 1997 and 2003 the first span ends before index 3 and the second
// holds 2003 alone. No years give an empty text.
std::string year_list(const std::vector<int32_t>& years) {
  std::string text;
  for (std::size_t k = 0; k < years.size();) {
    std::size_t end = k + 1;
    while (end < years.size() && years[end] == years[end - 1] + 1) ++end;
    text += (text.empty() ? "" : ", ") + year_span(years[k], years[end - 1]);
    k = end;
  }
  return text;
}

std::vector<Warning> level_warnings(const CoverageTable& table, const lakes::LakeTable& lakes,
                                    const series::LevelDays& levels, const flows::Facts& facts) {
  std::vector<Warning> none, too_wide, mixed;
  for (const LakeRow& row : table.lakes) {
    // Must come before the lookups below, which are made by lake number.
    if (row.lake > levels.lakes()) continue;
    std::vector<int32_t> without, with;
    float low = 0, high = 0;
    for (int32_t year = table.START_YEAR; year <= table.END_YEAR; ++year) {
      const std::optional<series::InitialLevel> l = levels.initial_level(row.lake, year);
      if (!l) {
        without.push_back(year);
        continue;
      }
      // The first recorded year sets both ends. Starting from the zeros instead would stretch the
      // range of a lake at 300 m down to 0.
      low = with.empty() ? l->level : std::min(low, l->level);
      high = with.empty() ? l->level : std::max(high, l->level);
      with.push_back(year);
    }
    // Levels of the days that count which the level file cannot hold.
    int64_t wide = 0;
    const series::LevelDay* first_wide = nullptr;
    for (const series::LevelDay& d : levels.days(row.lake)) {
      // A December day stands for the 1 January after it: 28 December 1999 counts for 2000. So
      // December before the first year is included, and December of the last year is not.
      const int32_t year = d.month == 12 ? d.year + 1 : d.year;
      if (year < table.START_YEAR || year > table.END_YEAR || !d.has_level() || d.fits()) continue;
      // The first one is kept because the warning quotes its date and level.
      if (wide++ == 0) first_wide = &d;
    }
    const std::string lake = lake_of(row);
    const float c6 = lakes.COEFF6[lakes::LakeTable::at(row.lake)];
    // In double for the comparison further down, where a metre is taken off the lowest level and
    // added to the highest. With levels from 336.25 to 337.0, a coefficient 6 of 338.0 still
    // passes and 338.25 is reported.
    const double c6d = static_cast<double>(c6);
    const std::string coeff6 = f12_3(c6);
    if (wide > 0) {
      char date[40];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", static_cast<int>(first_wide->year),
                    static_cast<int>(first_wide->month), static_cast<int>(first_wide->day));
      const bool one = wide == 1;
      too_wide.push_back(
          {WarningKind::kTooWideLevel,
           lake + ": " + std::to_string(wide) + " water " + (one ? "level" : "levels") +
               " recorded near 1 January " + (one ? "is" : "are") +
               " too wide for the level file's 12-column field (F12.3), which would write " +
               (one ? "it" : "them") + " as ************, and " + (one ? "is" : "are") +
               " passed over as days without a level (" + (one ? "" : "the first: ") + date + ", " +
               shortest(first_wide->level) + ")"});
    }
    // With a level in every year coefficient 6 is not used, so neither of the other two warnings
    // can apply. The warning of too wide levels has already been added by now.
    if (without.empty()) continue;
    const std::string years = year_list(without);
    const int64_t rows = levels.rows(row.lake);
    // A lake without any station file has its own warning, which says so.
    const flows::FileFacts* daily =
        row.lake <= facts.lakes() ? &facts.lake(row.lake).daily : nullptr;
    const flows::FileFacts* supplementary =
        row.lake <= facts.lakes() ? &facts.lake(row.lake).supplementary : nullptr;
    // Both pointers are null together, when the facts do not reach this lake. Testing daily here
    // therefore also guards the use of supplementary in the next test, which is reached only when
    // no_export is true.
    const bool no_export = rows == 0 && daily && daily->looked_for && !daily->found();
    if (no_export && supplementary->looked_for && !supplementary->found()) continue;
    const bool one = without.size() == 1;
    const char* recorded =
        wide > 0 ? ": no water level that the level file can hold recorded within 15 days of "
                   "1 January "
                 : ": no water level recorded within 15 days of 1 January ";
    // Three reasons, from the broadest to the narrowest: no export at all, an export without
    // water-level rows, and rows of which none gives a usable level for these years. Only the last
    // uses the wording chosen above.
    std::string text =
        no_export ? lake +
                        ": it has no daily-flow export, whose water-level rows (PARAM 2) "
                        "the level files take, so InitialElevation in the level " +
                        (one ? "file of " : "files of ") + years
        : rows == 0 ? lake +
                          ": its daily-flow export has no water-level row (PARAM 2), so "
                          "InitialElevation in the level " +
                          (one ? "file of " : "files of ") + years
                    : lake + recorded + years + " among the " + std::to_string(rows) +
                          " water-level " + (rows == 1 ? "row" : "rows") +
                          " of its daily-flow export, so InitialElevation in the level " +
                          (one ? "file of that year" : "files of those years");
    text += " is coefficient 6, " + coeff6;
    none.push_back({WarningKind::kNoLevel, text});
    // Recorded levels in some years, coefficient 6 in others, more than a
    // metre apart: the lake's InitialElevation changes datum between years.
    if (with.empty() ||
        (c6d >= static_cast<double>(low) - 1.0 && c6d <= static_cast<double>(high) + 1.0))
      continue;
    const std::string& datum = facts.lake(row.lake).daily.level_datum;
    const std::string range = low == high ? f12_3(low) : f12_3(low) + " to " + f12_3(high);
    mixed.push_back(
        {WarningKind::kMixedLevels,
         lake + ": InitialElevation mixes two datums: the level " +
             (with.size() == 1 ? "file of " : "files of ") + year_list(with) +
             (with.size() == 1 ? " takes" : " take") + " the recorded " +
             (low == high ? "level, " : "levels, ") + range +
             (datum.empty() ? std::string(", in the datum of its daily-flow export (which its "
                                          "title line does not name)")
                            : ", in " + datum) +
             ", and " + (one ? "that of " : "those of ") + years + " coefficient 6, " + coeff6 +
             ", more than a metre from " + (low == high ? "it" : "their range") +
             ": give coefficient 6 in the datum of the recorded levels"});
  }
  std::vector<Warning> w = std::move(none);
  w.insert(w.end(), too_wide.begin(), too_wide.end());
  w.insert(w.end(), mixed.begin(), mixed.end());
  return w;
}

}  // namespace zarvo::coverage
