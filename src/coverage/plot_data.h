// The lakes' plot data: every day of the run of each lake, in files of
// several lakes (lakes/part-NNN.js), which the page loads when one of their
// lakes is opened. doc/formats.md describes the files.
#ifndef ZARVO_COVERAGE_PLOT_DATA_H_
#define ZARVO_COVERAGE_PLOT_DATA_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "coverage/coverage_table.h"
#include "flows/facts.h"
#include "io/atomic_file.h"
#include "series/daily_series.h"
#include "series/level_days.h"

namespace zarvo::coverage {

/// Lake-days (366 day places a year) a part file holds at most, unless one
/// lake alone has more: about 2.5 MB of text, which a browser reads in a
/// fraction of a second.
inline constexpr int64_t kPartDayPlaces = int64_t{1} << 20;

/// The part file of each lake of the table (by index), numbered from 1.
std::vector<int32_t> part_of_lakes(const CoverageTable& table);

/// "part-007.js".
std::string part_file_name(int32_t part);

/// The level each lake-year's level file took (--initial-levels recorded),
/// for the lakes and years of the table; none where it took coefficient 6.
class TakenLevels {
 public:
  TakenLevels(const CoverageTable& table, const series::LevelDays& levels);
  /// Of the table's lake u (0-based) in year iy (1-based).
  const std::optional<series::InitialLevel>& at(std::size_t u, int64_t iy) const {
    return taken_[u * static_cast<std::size_t>(years_) + static_cast<std::size_t>(iy - 1)];
  }
  /// The lake-years that took a recorded level.
  int64_t recorded() const { return recorded_; }

 private:
  int64_t years_;
  int64_t recorded_ = 0;
  std::vector<std::optional<series::InitialLevel>> taken_;
};

/// What the plots show beside the flows.
struct PlotSeries {
  const series::DailySeries& flows;  // OUTARRAY, in lake order (LakeRow::lake)
  const flows::SymbolDays* symbols;  // in lake order (LakeRow::lake), or nullptr
  const series::LevelDays* levels;   // the water levels kept (whole years), settled; or nullptr
  const TakenLevels* taken;          // with levels: what each level file took
};

/// Writes the part files into `folder`, each into `set`. With levels, a
/// lake's part holds its water levels, when it has any in the run's years,
/// and for each year the level its level file took (the day and the level)
/// or none (coefficient 6).
void write_plot_data(const std::string& folder, const CoverageTable& table,
                     const PlotSeries& series, io::ReplacementSet& set);

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_PLOT_DATA_H_
