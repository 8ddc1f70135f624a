/*
 * Works out the starting level of each lake for one year and writes the recorded ones to the run
 * log. year_levels fills two vectors of equal length in output order, and log_year_levels takes
 * that result with the same `order`, because an index means a lake only through it.
 */
#include "driver/initial_levels.h"

#include <cstdio>
#include <string>

#include "textio/free_form_out.h"

namespace zarvo::driver {

YearLevels year_levels(const ensim::OutputOrder& order, const series::LevelDays* levels,
                       int32_t year) {
  YearLevels y;
  // A negative count becomes 0; cast to size_t it would ask for an enormous vector.
  const int32_t n = order.count() > 0 ? order.count() : 0;
  y.elevation.resize(static_cast<std::size_t>(n));
  y.taken.resize(static_cast<std::size_t>(n));
  for (int32_t j = 1; j <= n; ++j) {
    const std::size_t at = lakes::LakeTable::at(j);
    // Coefficient 6 goes in first and is replaced only when a recorded level is found, so no
    // position stays unset.
    y.elevation[at] = order.table().COEFF6[order.row(j)];
    if (!levels) continue;
    y.taken[at] = levels->initial_level(order.lake(j), year);
    if (y.taken[at]) y.elevation[at] = y.taken[at]->level;
  }
  return y;
}

void log_year_levels(io::Out& log, const ensim::OutputOrder& order, const YearLevels& levels) {
  for (std::size_t j = 0; j < levels.taken.size(); ++j) {
    const std::optional<series::InitialLevel>& l = levels.taken[j];
    if (!l) continue;
    char date[16];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", static_cast<int>(l->year),
                  static_cast<int>(l->month), static_cast<int>(l->day));
    // Vector index 0 is output position 1, which is what row() and lake() take.
    const int32_t position = static_cast<int32_t>(j) + 1;
    const lakes::StationId& id = order.table().IDSTA[order.row(position)];
    if (!l->supplementary) {
      textio::free_form(log, "Recorded level of lake", order.lake(position), id, " on ", date,
                        l->level);
      continue;
    }
    // A level the export does not give: the file it came from, after it (a
    // record of its own: the first takes 72 of the 80 columns).
    const std::string file = "from Level_" + std::string(id.trimmed()) + ".csv";
    textio::free_form(log, "Recorded level of lake", order.lake(position), id, " on ", date,
                      l->level, file);
  }
}

}  // namespace zarvo::driver
