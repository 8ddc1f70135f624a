// The run from start to end, and the program's entry. The run log it keeps,
// Zarvo_info.txt, is described record by record in doc/formats.md.
#ifndef ZARVO_DRIVER_RUN_H_
#define ZARVO_DRIVER_RUN_H_

#include <string>

#include "driver/options.h"
#include "io/console.h"
#include "io/file_units.h"

namespace zarvo::driver {

/// The whole run: log, banner, dialogue, lake rules, station flows, the
/// year loop and the closing banner. Ends early by throwing RunEnd.
void run(io::Console& console, io::FileUnits& units, const Answers& given);

/// The run and how it ends. On success every file is closed and kept; after
/// a stop too; after a failure the output files being written are removed
/// (their earlier versions stay) and the rest closed and kept. Returns the
/// exit status and sets `report` to the line for standard error (empty when
/// the run reached its end).
int run_and_close(io::Console& console, io::FileUnits& units, const Answers& given,
                  std::string& report);

/// The program: arguments, the run, and how it ends (standard error and
/// exit status). Returns the exit status.
int main_entry(int argc, char** argv);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_RUN_H_
