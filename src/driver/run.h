// The run from start to end, and the program's entry.
#ifndef ZARVO_DRIVER_RUN_H_
#define ZARVO_DRIVER_RUN_H_

#include "textio/console.h"
#include "textio/file_units.h"

namespace zarvo::driver {

/// The whole run: log, banner, dialogue, lake rules, station flows, the
/// year loop and the closing banner. Ends early by throwing RunEnd.
void run(textio::Console& console, textio::FileUnits& units);

/// The program: arguments, the run, and how it ends (standard error and
/// exit status). Returns the exit status.
int main_entry(int argc, char** argv);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_RUN_H_
