// The console dialogue of a run: at its start the natural-flows question,
// the first and last year, the choice of rules table, its existence check
// and its opening on unit 99; once the lakes are read, the question of
// their coordinate system.
#ifndef ZARVO_DRIVER_DIALOGUE_H_
#define ZARVO_DRIVER_DIALOGUE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "driver/options.h"
#include "io/console.h"
#include "io/file_units.h"
#include "lakes/coordinates.h"
#include "lakes/lake_table.h"

namespace zarvo::driver {

struct RunSettings {
  Text<1> natural_answer;  // a zero character until it is read
  bool natural = false;    // the answer was "y" or "Y"
  int32_t START_YEAR = 0;
  int32_t END_YEAR = 0;
  int64_t year_count = 0;  // END_YEAR - START_YEAR + 1, not validated
  int32_t CHOICE = 0;
};

/// The three rules tables, by the table answer 1, 2 and 3.
inline constexpr const char* kTableNames[3] = {"lake_rules.csv", "lake_rules_mrbhm.csv",
                                               "lake_rules_natural.csv"};

/// The note after the table answer named no table, or named one that is
/// not in the working folder.
std::string table_missing_note(int32_t CHOICE);
/// The note after the rules table `name` could not be opened (`ios`).
std::string table_unreadable_note(std::string_view name, int ios);
/// The note after a run whose first year is after its last.
std::string reversed_years_note(int32_t START_YEAR, int32_t END_YEAR);
/// Whether the working folder holds any of the three rules tables.
bool any_table_here();
/// The project folders (`resrl/WSC_data`, `resrl_mrbhm/WSC_data` for the
/// second table) up to three levels below the working folder that hold one
/// of `tables` (1 to 3, or 0 for any), with the -C that runs there, as the
/// end of a sentence ("; below it, ..."); empty without one.
std::string tables_below(int32_t table);

/// The instructions and the dialogue, each question answered by `given`
/// where it holds an answer. Ends with the chosen rules table open on unit
/// 99, or with the stop of a missing or unopenable table.
RunSettings hold_dialogue(io::Console& console, io::FileUnits& units, const Answers& given);

/// A table that is not lat-long (lakes::not_lat_long): the user is asked
/// which system it is and the answer (ten characters, case kept) replaces
/// COORDSYS_TEMP; `given` is the answer given on the command line, if any.
/// Any other table asks nothing.
void settle_coordinate_system(const lakes::LakeTable& table, io::Console& console,
                              const std::optional<std::string>& given,
                              lakes::CoordSys& COORDSYS_TEMP);

/// The pause after the daily-flow export files were read, before the
/// supplementary files.
void pause_after_exports(io::Console& console);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_DIALOGUE_H_
