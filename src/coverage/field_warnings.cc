/*
 * Finds, lake by lake, the coordinates and coefficients that come out as asterisks, by formatting
 * each one with the width and decimals of its field and looking at the result. A lake's findings
 * gather as phrases in one list, and a lake with any gets a single warning that joins them. Values
 * are looked up through LakeTable::at, so the lake table must still be in table order.
 */
#include "coverage/field_warnings.h"

#include <charconv>
#include <string>
#include <utility>

#include "coverage/level_warnings.h"
#include "textio/numbers.h"

namespace zarvo::coverage {
namespace {

// A field that overflows is filled with asterisks, so the first character is enough to tell. The
// widest field asked for is 12 columns, which the 16 bytes hold.
bool fits_f(float v, int w, int d) {
  char field[16];
  textio::format_f(field, v, w, d);
  return field[0] != '*';
}

bool fits_e(float v, int w, int d) {
  char field[16];
  textio::format_e(field, v, w, d);
  return field[0] != '*';
}

std::string shortest(float v) {
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

}  // namespace

std::vector<Warning> field_warnings(const CoverageTable& table, const lakes::LakeTable& lakes,
                                    bool lat_long, const series::LevelDays* levels) {
  std::vector<Warning> w;
  // Without a year there is no yearly file, and so no field to overflow.
  if (table.START_YEAR > table.END_YEAR) return w;
  const int d = lat_long ? 4 : 0;
  const std::string tb0 = lat_long ? "F12.4" : "F12.0", pt2 = lat_long ? "F10.4" : "F10.0";
  for (const LakeRow& row : table.lakes) {
    const std::size_t i = lakes::LakeTable::at(row.lake);
    std::vector<std::string> wide;
    for (const auto& [name, v] : {std::pair{"x", lakes.XSTA[i]}, std::pair{"y", lakes.YSTA[i]}}) {
      // The two fields differ by two columns, so a value can fail in one alone: 123456 fits F12.4,
      // but in F10.4 it needs 11 columns, and the phrase then names the level files only.
      const bool release = fits_f(v, 12, d), level = fits_f(v, 10, d);
      if (release && level) continue;
      wide.push_back(std::string(name) + ", " + shortest(v) + ", in " +
                     (!release ? "the release files (" + tb0 + ")" : "") +
                     (!release && !level ? " and " : "") +
                     (!level ? "the level files (" + pt2 + ")" : ""));
    }
    for (int c = 1; c <= 5; ++c) {
      const float v = lakes.coeff(c)[i];
      if (!fits_e(v, 12, 4))
        wide.push_back("coefficient " + std::to_string(c) + ", " + shortest(v) +
                       ", in the release files (E12.4)");
    }
    if (const float v = lakes.COEFF6[i]; !fits_f(v, 12, 3)) {
      std::vector<int32_t> years;
      // The order of the tests matters: levels may be null, and a lake beyond its range must not
      // be looked up.
      for (int32_t year = table.START_YEAR; year <= table.END_YEAR; ++year)
        if (!levels || row.lake > levels->lakes() || !levels->initial_level(row.lake, year))
          years.push_back(year);
      // With a recorded level in every year coefficient 6 is not written at all, so its width does
      // not matter.
      if (!years.empty())
        wide.push_back("coefficient 6 (InitialElevation), " + shortest(v) + ", in the level " +
                       (years.size() == 1 ? "file of " : "files of ") + year_list(years) +
                       " (F12.3)");
    }
    for (const auto& [name, v] : {std::pair{"coefficient 7 (Datum)", lakes.COEFF7[i]},
                                  std::pair{"coefficient 8 (Depth)", lakes.COEFF8[i]}}) {
      if (!fits_f(v, 12, 3))
        wide.push_back(std::string(name) + ", " + shortest(v) + ", in the level files (F12.3)");
    }
    if (wide.empty()) continue;
    const bool one = wide.size() == 1;
    std::string text = "lake " + std::to_string(row.lake) + " (" +
                       (row.station.empty() ? std::string("no identifier") : row.station) +
                       "): " + (one ? "a value" : std::to_string(wide.size()) + " values") +
                       " too wide for " + (one ? "its field" : "their fields") +
                       " in the yearly files, written there as asterisks: ";
    for (std::size_t k = 0; k < wide.size(); ++k) text += (k == 0 ? "" : "; ") + wide[k];
    w.push_back({WarningKind::kTooWideField, text});
  }
  return w;
}

}  // namespace zarvo::coverage
