// The report's page, index.html: the summary, the years to pick, the
// warnings, the heat map and the table of the lakes, with the plotting
// library and the page's own script and style in it (doc/formats.md).
#ifndef ZARVO_COVERAGE_PAGE_H_
#define ZARVO_COVERAGE_PAGE_H_

#include <string>
#include <vector>

#include "coverage/coverage_table.h"
#include "coverage/warnings.h"
#include "flows/facts.h"
#include "io/atomic_file.h"

namespace zarvo::coverage {

/// The station's name of a lake, from the title line of its daily-flow
/// export, else of its supplementary file; empty when neither gives one.
std::string station_name(const flows::Facts& facts, int32_t lake);

/// Writes index.html at `path` into `set`; `parts` gives the part file of
/// each lake of the table (plot_data.h).
void write_page(const std::string& path, const CoverageTable& table, const flows::Facts& facts,
                const RunFacts& run, const std::vector<Warning>& warnings,
                const std::vector<int32_t>& parts, io::ReplacementSet& set);

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_PAGE_H_
