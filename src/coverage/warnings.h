// The coverage warnings: one line for every gap the run would otherwise
// leave without a word (a lake without station files, files that gave no
// value in the run's years, a rules row without an identifier, flows too
// large for the release files, a reversed year range) and a summary of the
// lake-days without a value.
#ifndef ZARVO_COVERAGE_WARNINGS_H_
#define ZARVO_COVERAGE_WARNINGS_H_

#include <functional>
#include <string>
#include <vector>

#include "coverage/coverage_table.h"
#include "flows/facts.h"

namespace zarvo::coverage {

/// What the warnings need to know of the run.
struct RunFacts {
  int32_t START_YEAR = 0;
  int32_t END_YEAR = 0;
  bool natural = false;     // release data ignored: the release files carry no rows
  bool valid_flow = false;  // the release files carry their daily rows
  std::string table_name;   // the rules table read ("lake_rules.csv")
  std::string report_dir;   // the report's folder, when one is asked for
  // Lake-years whose level file took a recorded level (--initial-levels
  // recorded), or -1 (coefficient 6 throughout).
  int64_t initial_recorded = -1;
  // The names of the working folder as the run's lookups read them, for
  // the identifiers a lake without station files may have meant; none: the
  // folder is read for them.
  std::function<std::vector<std::string>()> folder_names;
};

enum class WarningKind {
  kNoIdentifier,
  kLowerCase,  // an identifier with lower-case letters, which the yearly files carry as typed
  kNoFile,
  kNoValue,
  kBadDates,
  kTooLarge,  // flows the release files' field cannot hold
  kYears,
  kEmptyYears,  // years of the run in which no lake has a value
  kSummary,
  kNoLevel,       // --initial-levels recorded: level files that take coefficient 6
  kTooWideLevel,  // recorded levels the level files' field cannot hold
  kMixedLevels,   // recorded levels and a coefficient 6 of another datum
  kTooWideField,  // coordinates or coefficients their fields in the yearly files cannot hold
};

struct Warning {
  WarningKind kind;
  std::string text;  // without the "zarvo: warning: " that standard error adds
};

/// Every warning of the run, lakes in output order: a lake at most once per
/// kind, the summary last. With natural flows the lakes' data is not
/// written, so only the rules rows and the year range are warned about.
std::vector<Warning> coverage_warnings(const CoverageTable& table, const flows::Facts& facts,
                                       const RunFacts& run);

/// The lines for standard error: of each kind the first 20 lakes, then one
/// line with the count of the rest (which the report lists).
std::vector<std::string> lines_to_show(const std::vector<Warning>& warnings, const RunFacts& run);

/// part / whole as a percentage with one decimal, never rounded to 0.0% or
/// 100.0% when it is not ("<0.1%", ">99.9%"); "-" for an empty whole.
std::string percent(int64_t part, int64_t whole);

/// "2004" or "2004-2005".
std::string year_span(int32_t first, int32_t last);

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_WARNINGS_H_
