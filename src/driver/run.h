// The run from start to end, and the program's entry. The run log it keeps,
// Zarvo_info.txt, is described record by record in doc/formats.md.
#ifndef ZARVO_DRIVER_RUN_H_
#define ZARVO_DRIVER_RUN_H_

#include <string>
#include <vector>

#include "base/run_end.h"
#include "driver/options.h"
#include "io/console.h"
#include "io/file_units.h"

namespace zarvo::driver {

/// What a run is asked: the folder it works in and the answers the options
/// give (the console answers the rest).
struct RunRequest {
  /// The project's resrl/WSC_data folder, where the rules tables are; the
  /// yearly files go to ../../resrl and ../../level from it. Every path of
  /// the run is taken from it (a relative one from the calling thread's
  /// folder, port::thread_folder); the process's working folder is not
  /// changed. Empty: the calling thread's folder.
  std::string folder;
  Answers answers;
  CoverageOptions coverage;
  InitialLevels initial_levels = InitialLevels::kTable;
  /// Only a check (--check): every input is read, every warning and note
  /// said and the run ends as it would, but nothing is written (no lock
  /// file, no run log, no yearly file, no report): what would keep each
  /// from being written is looked at instead. The console's last record is
  /// the years in which every lake has data (coverage::period_sentence);
  /// with a quiet console it is the only one shown, but for those that
  /// explain a stop.
  bool check = false;
  /// The warnings and notes said during the run go into RunResult::reports
  /// instead of standard error.
  bool collect_reports = false;
};

/// How a run ended and what it left.
struct RunResult {
  /// The exit status, and the line for standard error with its note (both
  /// empty when the run reached its end).
  Ending ending;
  /// The yearly files written and closed, in order, as local paths from
  /// the run's folder.
  std::vector<std::string> files_written;
  /// With collect_reports: the report lines (warnings, notes), in order.
  std::vector<std::string> reports;
};

/// The run as a library: the checks before anything is read or written (a
/// report folder holding the user's files, and for a scripted run what
/// would stop it later), then the run, and how it ends (run_and_close). The
/// records go to `console`, and the questions no answer covers are read
/// from it. Installs no signal handler, writes to no standard stream (with
/// collect_reports) and leaves the process's working folder as it is: the
/// run's thread and the helper threads it starts take their relative paths
/// from the request's folder (port::ThreadFolder).
RunResult run_project(const RunRequest& request, io::Console& console);

/// The whole run: log, banner, dialogue, lake rules, station flows, the
/// year loop and the closing banner, in three steps (read the inputs,
/// write the years, write the report). Ends early by throwing RunEnd.
/// With a report, the coverage warnings go to standard error at the end
/// (and before a stop in the year loop), and the report is written after
/// the yearly files. With the initial levels recorded, the level files take
/// the recorded water levels as their InitialElevation (and the run log
/// says which). The yearly files written are added to `files_written`.
void run(io::Console& console, io::FileUnits& units, const RunRequest& request,
         std::vector<std::string>& files_written);

/// The run and how it ends. On success every file is closed and kept; after
/// a stop too; after a failure the output files being written are removed
/// (their earlier versions stay) and the rest closed and kept. Returns the
/// exit status, the line for standard error and its note (empty when the
/// run reached its end).
Ending run_and_close(io::Console& console, io::FileUnits& units, const RunRequest& request,
                     std::vector<std::string>& files_written);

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
