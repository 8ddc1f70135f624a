#include "driver/initial_levels.h"

#include <cstdio>
#include <string>

#include "textio/free_form_out.h"

namespace zarvo::driver {

YearLevels year_levels(const lakes::LakeTable& table, const series::LevelDays* levels,
                       int32_t year) {
  YearLevels y;
  const std::size_t n = static_cast<std::size_t>(table.lake_count > 0 ? table.lake_count : 0);
  y.elevation.assign(table.COEFF6.begin(), table.COEFF6.begin() + static_cast<std::ptrdiff_t>(n));
  y.taken.resize(n);
  if (!levels) return y;
  for (std::size_t j = 0; j < n; ++j) {
    y.taken[j] = levels->initial_level(table.NEW_LAKE[j], year);
    if (y.taken[j]) y.elevation[j] = y.taken[j]->level;
  }
  return y;
}

void log_year_levels(io::Out& log, const lakes::LakeTable& table, const YearLevels& levels) {
  for (std::size_t j = 0; j < levels.taken.size(); ++j) {
    const std::optional<series::InitialLevel>& l = levels.taken[j];
    if (!l) continue;
    char date[16];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", static_cast<int>(l->year),
                  static_cast<int>(l->month), static_cast<int>(l->day));
    if (!l->supplementary) {
      textio::free_form(log, "Recorded level of lake", table.NEW_LAKE[j], table.IDSTA[j], " on ",
                        date, l->level);
      continue;
    }
    // A level the export does not give: the file it came from, after it (a
    // record of its own: the first takes 72 of the 80 columns).
    const std::string file = "from Level_" + std::string(table.IDSTA[j].trimmed()) + ".csv";
    textio::free_form(log, "Recorded level of lake", table.NEW_LAKE[j], table.IDSTA[j], " on ",
                      date, l->level, file);
  }
}

}  // namespace zarvo::driver
