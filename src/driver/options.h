// The command line of zarvo: options that answer the dialogue's questions,
// the folder to run in and a quiet console. A question that an option
// answers is not asked; the run is otherwise the dialogue run.
#ifndef ZARVO_DRIVER_OPTIONS_H_
#define ZARVO_DRIVER_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

namespace zarvo::driver {

/// Answers given on the command line, as the console would have taken
/// them (each is read by the same free-form rules as a typed answer).
struct Answers {
  std::optional<std::string> natural;       // "y" (--natural) or "n" (--recorded)
  std::optional<std::string> first_year;    // --first-year
  std::optional<std::string> last_year;     // --last-year
  std::optional<std::string> table;         // --table: 1, 2 or 3
  std::optional<std::string> coord_system;  // --coord-system, asked only for some tables

  /// Every question that every run asks is answered: nothing needs the
  /// console (but the coordinate system, when the table asks for it and no
  /// option gives it), so the pauses do not wait.
  bool scripted() const { return natural && first_year && last_year && table; }
};

/// What the run writes about the coverage of its data beyond the files of
/// the dialogue run (the warnings on standard error are always on).
struct CoverageOptions {
  std::optional<std::string> report;  // the report's folder
};

/// Where the level files' InitialElevation comes from (--initial-levels):
/// coefficient 6 of the rules table, or the water level the lake's
/// daily-flow export records on 1 January (or the nearest day within 15).
enum class InitialLevels { kTable, kRecorded };

struct Options {
  bool help = false;
  bool version = false;
  Answers answers;
  std::optional<std::string> folder;  // -C: the folder to run in
  bool quiet = false;                 // -q: nothing on standard output but a stop's records
  std::optional<std::string> report;  // --report DIR
  InitialLevels initial_levels = InitialLevels::kTable;
  /// --check: the run reads and says everything, writes nothing and ends as
  /// it would (driver/run.h: RunRequest::check); needs the four answers
  /// that make a scripted run.
  bool check = false;
};

/// The options, or the first usage error: one line naming the option and
/// what is wrong with it ("--table: 4 is not 1, 2 or 3").
struct ParsedOptions {
  Options options;
  std::string error;
};
ParsedOptions parse_options(const std::vector<std::string>& args);

/// The one usage line shown after a usage error.
extern const char* const kUsageLine;
/// What --help shows.
extern const char* const kHelp;

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_OPTIONS_H_
