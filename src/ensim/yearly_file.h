// What the two yearly writers share around their headers and rows: the year
// they write, the path chosen by the rules table, and what keeps a yearly
// file from being written there, in the user's words. The open and close
// records themselves are the run's (driver/transcript.h).
#ifndef ZARVO_ENSIM_YEARLY_FILE_H_
#define ZARVO_ENSIM_YEARLY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"

namespace zarvo::ensim {

/// What the writers of a year need to know about it.
struct Year {
  int32_t year = 0;       // the current year
  int64_t index = 0;      // year - START_YEAR + 1, the first index of OUTARRAY
  Text<10> start_date;    // the year as I4, then "/01/01"
  int32_t day_count = 0;  // days of the year in the run's calendar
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

/// Composes folder + year (I4) + suffix in LINE, and returns it up to its
/// first blank: the path the yearly file is opened by.
std::string_view compose_path(Line& LINE, const OutputFolders& folders, int32_t CHOICE,
                              int32_t year, std::string_view suffix);

/// What an open of the composed path `name` would meet in its folder: the
/// error number of a missing, unreachable or unwritable folder, or of a
/// folder in the file's place; 0 when nothing there keeps it from being
/// written.
int open_problem(const OutputFolders& folders, int32_t CHOICE, std::string_view name);

/// Whether a yearly file `name` (as composed) is there already.
bool yearly_file_exists(std::string_view name);

/// What the note says when the yearly file `name` of `year` could not be
/// opened with error `ios`.
std::string open_failure_note(const OutputFolders& folders, int32_t CHOICE, int32_t year,
                              std::string_view name, int ios);

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_YEARLY_FILE_H_
