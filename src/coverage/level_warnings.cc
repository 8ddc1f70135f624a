/*
 * Words one warning for each lake that has years without an initial water level, for which the
 * level file takes coefficient 6 instead. The years are gathered per lake in rising order, joined
 * into spans, and set into one of two sentences, depending on whether the lake has any water-level
 * rows at all.
 */
#include "coverage/level_warnings.h"

#include <string>

#include "textio/numbers.h"

namespace zarvo::coverage {

// The years must rise without duplicates, since a span grows only while the next year is exactly
// one more. For 1995, 1996, 1997, 2003 the first span ends before index 3 and the text is
// "1995-1997, 2003"; an empty list gives an empty text.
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
                                    const series::LevelDays& levels) {
  std::vector<Warning> w;
  for (const LakeRow& row : table.lakes) {
    // Lakes numbered beyond those the levels were set up for are passed over before anything is
    // looked up for them.
    if (row.lake > levels.lakes()) continue;
    std::vector<int32_t> without;
    for (int32_t year = table.START_YEAR; year <= table.END_YEAR; ++year)
      if (!levels.initial_level(row.lake, year)) without.push_back(year);
    if (without.empty()) continue;
    // Coefficient 6 as the level file writes it (F12.3).
    char field[12];
    // The field is exactly 12 characters with no terminator, hence the explicit size below; its
    // leading blanks are then dropped.
    textio::format_f(field, lakes.COEFF6[lakes::LakeTable::at(row.lake)], 12, 3);
    std::string coeff6(field, sizeof field);
    coeff6.erase(0, coeff6.find_first_not_of(' '));
    const std::string lake = "lake " + std::to_string(row.lake) + " (" +
                             (row.station.empty() ? std::string("no identifier") : row.station) +
                             ")";
    const std::string years = year_list(without);
    const int64_t rows = levels.rows(row.lake);
    const bool one = without.size() == 1;
    // Singular and plural follow two separate counts: the years without a level for "file", the
    // lake's rows over its whole export for "row".
    std::string text = rows == 0
                           ? lake +
                                 ": its daily-flow export has no water-level row (PARAM 2), so "
                                 "InitialElevation in the level " +
                                 (one ? "file of " : "files of ") + years
                           : lake + ": no water level recorded within 15 days of 1 January " +
                                 years + " among the " + std::to_string(rows) + " water-level " +
                                 (rows == 1 ? "row" : "rows") +
                                 " of its daily-flow export, so InitialElevation in the level " +
                                 (one ? "file of that year" : "files of those years");
    text += " is coefficient 6, " + coeff6;
    w.push_back({WarningKind::kNoLevel, text});
  }
  return w;
}

}  // namespace zarvo::coverage
