/*
 * Composes the names of the yearly files and explains in words why one cannot be opened. CHOICE
 * picks one of three folders, compose_path joins folder, year and suffix, and open_problem tests
 * the result and returns an error number. open_failure_note turns such a number into advice, after
 * looking at the year and the folder again. Names keep their backslashes until port::native_path
 * converts them.
 */
#include "ensim/yearly_file.h"

#include <cerrno>

#include "base/calendar.h"
#include "io/file_notes.h"
#include "port/platform.h"
#include "textio/fixed_field.h"

namespace zarvo::ensim {

// The lengths, 12, 18 and 20 characters, are tied to the first A width of each format in
// compose_path, here and in kLevelFolders; change them together.
const OutputFolders kReleaseFolders{"..\\..\\resrl\\", "..\\..\\resrl_mrbhm\\",
                                    "..\\..\\resrl_natural\\"};
const OutputFolders kLevelFolders{"..\\..\\level\\", "..\\..\\level_mrbhm\\",
                                  "..\\..\\level_natural\\"};

const char* chosen_folder(const OutputFolders& folders, int32_t CHOICE) {
  return CHOICE == 1 ? folders.table1 : CHOICE == 2 ? folders.table2 : folders.table3;
}

std::string year_digits_note(int64_t year) {
  return "the year " + std::to_string(year) +
         " cannot name a yearly file: years need four digits (1000 to 9999), since the files "
         "are named YYYY0101_rel.tb0 and YYYY0101_ill.pt2; give years from 1000 to 9999";
}

namespace {

// The local folder of a composed folder text, without its last separator.
std::string local_folder(const char* composed) {
  // A lone separator is kept, so a root folder does not become an empty path.
  std::string path = port::native_path(composed);
  while (path.size() > 1 && port::is_separator(path.back())) path.pop_back();
  return path;
}

}  // namespace

std::string open_failure_note(const OutputFolders& folders, int32_t CHOICE, int32_t year,
                              std::string_view name, int ios) {
  // The year comes first since it spoils the name itself: I4 writes 999 with a leading blank, and
  // compose_path ends the name there.
  if (!four_digit_year(year)) return year_digits_note(year);
  // A problem with the folder explains the failure better than ios does, so it takes precedence
  // over the file's own error.
  std::string problem = folder_problem(folders, CHOICE);
  if (!problem.empty()) return problem;
  const std::string file = port::absolute_path(port::native_path(name));
  if (ios == EISDIR)
    return "a folder has the yearly file's name, " + file + ": move it away or rename it";
  if (std::string n = io::open_files_note(ios); !n.empty())
    return "the yearly file " + file + " cannot be created (" + port::error_text(ios) + "): " + n;
  return "the yearly file " + file + " cannot be created (" + port::error_text(ios) +
         "): make its folder writable and run again";
}

std::string folder_problem(const OutputFolders& folders, int32_t CHOICE) {
  const std::string local = local_folder(chosen_folder(folders, CHOICE));
  const std::string shown = port::absolute_path(local);
  bool is_folder = false;
  int err = port::probe(local, is_folder);
  if (err == ENOENT)
    return "the output folder " + shown + " does not exist: create it (mkdir " + shown +
           "), or run zarvo in the project's resrl/WSC_data folder";
  if (err != 0)
    return "the output folder " + shown + " cannot be reached (" + port::error_text(err) + ")";
  if (!is_folder)
    return "the output folder " + shown +
           " is a file, not a folder: move it away and create the "
           "folder (mkdir " +
           shown + ")";
  if (int w = port::folder_writable(local)) {
    if (std::string n = io::open_files_note(w); !n.empty())
      return "the output folder " + shown + " cannot be tried (" + port::error_text(w) + "): " + n;
    return "the output folder " + shown + " cannot be written to (" + port::error_text(w) +
           "): give yourself write permission there (chmod u+w " + shown + ")";
  }
  return {};
}

// The level folder is looked at only when the release folder has no problem, so one message comes
// back at a time.
std::string output_folders_problem(int32_t CHOICE) {
  std::string problem = folder_problem(kReleaseFolders, CHOICE);
  return problem.empty() ? folder_problem(kLevelFolders, CHOICE) : problem;
}

std::string_view compose_path(Line& LINE, const OutputFolders& folders, int32_t CHOICE,
                              int32_t year, std::string_view suffix) {
  static const textio::FieldList path1("(A12, I4, A12)");
  static const textio::FieldList path2("(A18, I4, A12)");
  static const textio::FieldList path3("(A20, I4, A12)");
  // With CHOICE 1, 1990 and "0101_rel.tb0" the name has 12 + 4 + 12 = 28 characters.
  if (CHOICE == 1)
    textio::write_fixed(LINE, path1, {folders.table1, year, suffix});
  else if (CHOICE == 2)
    textio::write_fixed(LINE, path2, {folders.table2, year, suffix});
  else
    textio::write_fixed(LINE, path3, {folders.table3, year, suffix});
  return LINE.up_to_blank();
}

int open_problem(const OutputFolders& folders, int32_t CHOICE, std::string_view name) {
  const std::string local = local_folder(chosen_folder(folders, CHOICE));
  bool is_folder = false;
  if (int err = port::probe(local, is_folder)) return err;
  if (!is_folder) return ENOTDIR;
  if (int err = port::folder_writable(local)) return err;
  // A missing or ordinary file gives 0; only a folder under that name is a problem. The probe's
  // result is tested first because is_folder was left true by the probe of the output folder.
  return port::probe(port::native_path(name), is_folder) == 0 && is_folder ? EISDIR : 0;
}

// Any failed probe counts as absent, and a folder of that name counts as existing.
bool yearly_file_exists(std::string_view name) {
  bool is_folder = false;
  return port::probe(port::native_path(name), is_folder) == 0;
}

}  // namespace zarvo::ensim
