// What the two yearly writers share around their headers and rows: the year
// they write, the path chosen by the rules table, the open with its failure
// report and the close report.
#ifndef ZARVO_ENSIM_YEARLY_FILE_H_
#define ZARVO_ENSIM_YEARLY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "io/file_units.h"
#include "io/out.h"

namespace zarvo::ensim {

/// What the writers of a year need to know about it.
struct Year {
  int32_t year = 0;        // the current year
  int64_t index = 0;       // year - START_YEAR + 1, the first index of OUTARRAY
  Text<10> start_date;     // the year as I4, then "/01/01"
  int32_t day_count = 0;   // days of the year in the run's calendar
  int32_t lake_count = 0;  // output positions 1 .. lake_count
};

/// One of the three output folders of each kind, chosen by the rules table.
struct OutputFolders {
  const char* table1;  // CHOICE 1
  const char* table2;  // CHOICE 2
  const char* table3;  // CHOICE 3 and any other answer
};

/// The release files' folders and the level files'.
extern const OutputFolders kReleaseFolders;
extern const OutputFolders kLevelFolders;

/// The folder of `folders` that CHOICE picks, as composed ("..\\..\\level\\").
const char* chosen_folder(const OutputFolders& folders, int32_t CHOICE);

/// What the note says of a year that cannot name a file (base/calendar.h:
/// four_digit_year).
std::string year_digits_note(int64_t year);

/// What keeps the run from writing yearly files into the folder that
/// CHOICE picks (it is missing, not a folder, or not writable), in the
/// user's words with its absolute path and the fix; empty when nothing does.
std::string folder_problem(const OutputFolders& folders, int32_t CHOICE);
/// folder_problem() of the release files' folder, else of the level files'.
std::string output_folders_problem(int32_t CHOICE);

/// Composes folder + year (I4) + suffix in LINE and puts it, up to its first
/// blank, into FLN(slot).
void compose_path(io::FileName& slot, Line& LINE, const OutputFolders& folders, int32_t CHOICE,
                  int32_t year, std::string_view suffix);

/// Composes the year's path into FLN(unit), opens it (replacing a file of
/// that name when it is closed) and reports the open on the console. When it
/// cannot be opened: "Error opening" with the name and unit, "ios = " with
/// the error, the release writer's folder question (if given), an empty
/// record, and the stop "in write_r2c @ 83" with a note on the cause. A year
/// outside 1000 to 9999 is refused so, without an open: its file name
/// would not hold the year in four digits.
io::Out& open_yearly_file(int unit, const OutputFolders& folders, int32_t CHOICE, int32_t year,
                          std::string_view suffix, const char* folder_question,
                          io::FileUnits& units, io::Out& con, Line& LINE);

/// Before the year's release file: when the level file of `year` could not
/// be opened in its folder (the folder missing, a file, not writable, or a
/// folder in the file's place), the records of that failed open and the
/// stop "in write_r2c @ 83" come now, so that no earlier release file is
/// replaced without its level file. Nothing when the release file's own
/// open would fail first, or when there is no release file of the year yet
/// (then it is written and the level file's open fails after it).
void check_level_file(int32_t year, int32_t CHOICE, io::FileUnits& units, io::Out& con, Line& LINE);

/// The close report: "Closed unit ", the unit, " Filename=  " and the first
/// `name_chars` characters of the file's name; run log, then console.
void close_report(io::Out& log, io::Out& con, int unit, const io::FileName& name,
                  std::size_t name_chars);

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_YEARLY_FILE_H_
