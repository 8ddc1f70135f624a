// The run from start to end, and the program's entry. The run log it keeps,
// Zarvo_info.txt, is described record by record in doc/formats.md.
#ifndef ZARVO_DRIVER_RUN_H_
#define ZARVO_DRIVER_RUN_H_

#include <string>

#include "base/run_end.h"
#include "driver/options.h"
#include "io/console.h"
#include "io/file_units.h"

namespace zarvo::driver {

/// The whole run: log, banner, dialogue, lake rules, station flows, the
/// year loop and the closing banner. Ends early by throwing RunEnd.
/// With `coverage`, the coverage warnings go to standard error at the end
/// (and before a stop in the year loop), and the report is written after
/// the yearly files.
/// With `levels` kRecorded, the level files take the recorded water levels
/// as their InitialElevation (and the run log says which).
void run(io::Console& console, io::FileUnits& units, const Answers& given,
         const CoverageOptions& coverage = {}, InitialLevels levels = InitialLevels::kTable);

/// The run and how it ends. On success every file is closed and kept; after
/// a stop too; after a failure the output files being written are removed
/// (their earlier versions stay) and the rest closed and kept. Returns the
/// exit status, the line for standard error and its note (empty when the
/// run reached its end).
Ending run_and_close(io::Console& console, io::FileUnits& units, const Answers& given,
                     const CoverageOptions& coverage = {},
                     InitialLevels levels = InitialLevels::kTable);

/// For a run whose options answer every question, before anything is read
/// or written: the chosen rules table is there and can be read, and both
/// output folders exist and can be written to. Otherwise the stop the run
/// would meet later (status 1), with its note.
Ending check_before_reading(const Answers& answers);

/// The program: arguments, the run, and how it ends (standard error and
/// exit status). Returns the exit status.
int main_entry(int argc, char** argv);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_RUN_H_
