// The coverage report a run writes on request (--report DIR):
//   DIR/coverage.csv        one row per lake (output order) and year:
//                           lake,station,year,days,with_value,missing,
//                           longest_gap_days,longest_gap_start,A,B,D,E,R,
//                           too_large (the gap within the year)
//   DIR/index.html          one page without any outside resource: the
//                           summary, the years to pick, the warnings, a heat
//                           map of the lakes' years coloured by completeness,
//                           and a table of the lakes, each with a zoomable
//                           plot of its daily series (dygraphs)
//   DIR/lakes/part-NNN.js   the plot data of several lakes: every day's
//                           value and symbol (and water level, when given),
//                           loaded by the page when one of them is opened
//   DIR/zarvo-report.txt    the stamp: the files the report wrote, which the
//                           next report may replace or remove; a folder
//                           holding anything else is refused
// doc/formats.md describes the files.
#ifndef ZARVO_COVERAGE_REPORT_H_
#define ZARVO_COVERAGE_REPORT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "coverage/coverage_table.h"
#include "coverage/warnings.h"
#include "flows/facts.h"
#include "series/daily_series.h"
#include "series/level_days.h"

namespace zarvo::coverage {

/// The stamp's name in the report's folder.
inline constexpr const char* kStampFile = "zarvo-report.txt";

/// A lake's year is complete, for the years to pick, with at least this
/// share (%) of its days with a value; the page lets the reader change it.
inline constexpr int32_t kCompletePercent = 95;

/// "Every lake has at least 95% of its days with a value in 1975-1998 (24
/// years), the longest such period." or that no year has. Lakes without a
/// flow on any day of the run are left out and named by number: "Every lake
/// with flows has ... the longest such period; left out: 2 lakes without any
/// flow (lakes 4 and 9)."
std::string period_sentence(const CoverageTable& table, int32_t percent);

/// "lake 4", "lakes 4 and 9", "lakes 1, 2, ..., 8 and 3 more".
std::string lake_numbers(const std::vector<int32_t>& lakes);

/// The report being written, in two steps: the plots' part files (written
/// while the year loop runs, which only reads the series), then
/// coverage.csv and the page, and every file in place. The
/// files of a writer that does not finish are removed.
class ReportWriter {
 public:
  /// Makes `dir` and its lakes/ folder (see write_report), locks `dir`, and
  /// ends the run when it holds files of the user's (check_report_files) or
  /// another run holds its lock (io/folder_lock.h).
  ReportWriter(const std::string& dir, const CoverageTable& table,
               const series::LevelDays* levels = nullptr);
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  /// The part files, from OUTARRAY (in lake order, as read); none when it
  /// does not hold the run's years.
  void write_plots(const series::DailySeries& OUTARRAY, const flows::SymbolDays* symbols);
  /// coverage.csv and the page; then the whole report goes in place.
  void finish(const flows::Facts& facts, const RunFacts& run, const std::vector<Warning>& warnings);

 private:
  struct Files;
  std::unique_ptr<Files> files_;
};

/// Writes the report into `dir` (created, with its lakes/ folder, when
/// missing; every file written under a temporary name, and renamed over the
/// earlier one when all of them are complete: the report is replaced as one
/// set, or not at all), from OUTARRAY in lake order, as read.
/// `levels`, when given (--initial-levels recorded), holds the lakes' water
/// levels, settled: plotted on an axis of their own, with the level each
/// year's level file took. A folder or
/// file that cannot be written ends the run with a report that names it
/// (status 2).
void write_report(const std::string& dir, const CoverageTable& table, const flows::Facts& facts,
                  const RunFacts& run, const std::vector<Warning>& warnings,
                  const series::DailySeries& OUTARRAY, const series::LevelDays* levels = nullptr);

/// Checks, before the run, that `dir` can be a report folder: it is a
/// folder, or is missing below a folder. Returns an empty text or what is
/// wrong.
std::string check_report_dir(const std::string& dir);

/// Ends the run (status 2, with a note naming the first such file and the
/// fix) when the folder `dir` holds a file that no Zarvo report wrote there
/// (one its stamp does not list, or any file when it has no stamp): the
/// report would replace or remove it. The report checks again when it goes
/// in place, under the folder's lock.
void check_report_files(const std::string& dir);

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_REPORT_H_
