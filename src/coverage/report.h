// The coverage report a run writes on request (--report DIR):
//   DIR/coverage.csv        one row per lake (output order) and year:
//                           lake,station,year,days,with_value,missing,
//                           longest_gap_days,longest_gap_start,A,B,D,E,R,
//                           too_large
//   DIR/index.html          one page without any outside resource: the
//                           summary, the warnings, a heat map of the lakes'
//                           years coloured by completeness, and a table of
//                           the lakes, each with a plot of its daily series
//   DIR/lakes/lake-NNNN.js  the plot data of lake NNNN (its daily values,
//                           downsampled for long runs, with its days without
//                           a value and its symbol-flagged days), loaded by
//                           the page when the lake is opened
// doc/formats.md describes the files.
#ifndef ZARVO_COVERAGE_REPORT_H_
#define ZARVO_COVERAGE_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "coverage/coverage_table.h"
#include "coverage/warnings.h"
#include "flows/facts.h"
#include "series/daily_series.h"

namespace zarvo::coverage {

/// Plot points of a lake at most; longer runs put several days in a point.
inline constexpr int64_t kPlotPoints = 1000;
/// Runs up to this many days are plotted day by day.
inline constexpr int64_t kDailyPlotDays = 1500;

/// Writes the report into `dir` (created, with its lakes/ folder, when
/// missing; every file written under a temporary name, and renamed over the
/// earlier one when all of them are complete: the report is replaced as one
/// set, or not at all). `output_series` is OUTARRAY after the year
/// loop: output position j holds lake NEW_LAKE(j), as the release files do.
/// A folder or file that cannot be written ends the run with a report that
/// names it (status 2).
void write_report(const std::string& dir, const CoverageTable& table, const flows::Facts& facts,
                  const RunFacts& run, const std::vector<Warning>& warnings,
                  const series::DailySeries& output_series);

/// Checks, before the run, that `dir` can be a report folder: it is a
/// folder, or is missing below a folder. Returns an empty text or what is
/// wrong.
std::string check_report_dir(const std::string& dir);

/// The page's fixed parts, around the data the report fills in.
extern const char* const kPageStyle;
extern const char* const kPageScript;

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_REPORT_H_
