/*
 * Asks the opening questions of a run and turns the answers into one RunSettings, which later
 * steps read. hold_dialogue leads: it takes the natural-flows answer, then the years, then the
 * table, and leaves the chosen table open on its unit or stops the run with a note. The note
 * functions only build text for those stops and warnings, and tables_below adds a folder to try.
 * settle_coordinate_system needs the lake table already filled, so it can run only after
 * hold_dialogue has opened the rules file and the lakes have been read.
 */
#include "driver/dialogue.h"

#include <cerrno>
#include <string>
#include <vector>

#include "answers/answers.h"
#include "base/calendar.h"
#include "base/run_end.h"
#include "ensim/yearly_file.h"
#include "io/file_notes.h"
#include "io/folder_lookup.h"
#include "port/platform.h"
#include "textio/free_form_in.h"
#include "textio/free_form_out.h"

namespace zarvo::driver {
namespace {

using textio::free_form;

void instructions(io::Out& con) {
  free_form(con, "Run this program in the resrl\\WSC_data directory");
  free_form(con, "required files:");
  free_form(con, "resrl\\WSC_data\\lake_rules.csv");
  free_form(con, "OR");
  free_form(con, "resrl_mrbhm\\WSC_data\\lake_rules_mrbhm.csv");
  free_form(con);
  free_form(con, "WSC files 00**000_Daily_flow_ts.csv");
  free_form(con, "from ECDE export Flow, Daily, TimeSeries, .csv");
  free_form(con);
}

// Each entry holds what is waited for, then the option that answers it, then for some the form of
// a valid answer. The two pauses name no option because they take no answer.
const io::Asked kNaturalAsked{"the natural-flow answer (y or n)", "--natural or --recorded"};
const io::Asked kReminderPause{"the Enter key after the reminder about coefficients 1 and 2"};
const io::Asked kFirstYearAsked{"the first year", "--first-year",
                                "a whole number of four digits, such as 1995"};
const io::Asked kLastYearAsked{"the last year", "--last-year",
                               "a whole number of four digits, such as 1995"};
const io::Asked kTableAsked{"the table answer", "--table", "1, 2 or 3"};
const io::Asked kCoordSysAsked{"the coordinate system (UTM, PS, CART or LC)", "--coord-system"};
const io::Asked kExportsPause{"the Enter key after the daily-flow files were read"};

// One character decides: "y" or "Y" means natural flows, and whatever else is read, such as "n" or
// "x", means recorded releases. The reminder and its pause come only with recorded releases, since
// natural flows ignore the release data.
void natural_flows_question(io::Console& console, const Answers& given, RunSettings& s) {
  io::Out& con = console.out();
  console.checkpoint();  // a quiet run shows the question it waits on, not what came before
  free_form(con, "Would you like to run with natural flows y/n?");
  free_form(con, "Natural flows are based on the weir formula");
  free_form(con, "Release data is ignored");
  free_form(con, "and coefficients are taken from lake_rules.csv");
  free_form(con);
  answers::read_answer(console, given.natural, {s.natural_answer}, kNaturalAsked);
  s.natural = s.natural_answer[0] == 'y' || s.natural_answer[0] == 'Y';
  if (s.natural) return;
  free_form(con);
  free_form(con, "Don`t forget to set coefficients 1 & 2 = 0");
  free_form(con, "for those locations where you want to use ");
  free_form(con, "the reservoir release data");
  console.pause("Hit enter to continue", kReminderPause);
}

// Reads both years without refusing a reversed range: that gets a warning and the dialogue goes
// on, so later code must cope with a year_count of zero or less.
void years(io::Console& console, const Answers& given, RunSettings& s) {
  io::Out& con = console.out();
  console.checkpoint();
  free_form(con);
  free_form(con, "What year would you like to start with yyyy?");
  free_form(con);
  answers::read_answer(console, given.first_year, {s.START_YEAR}, kFirstYearAsked);
  free_form(con);
  free_form(con, "enter the last year:");
  answers::read_answer(console, given.last_year, {s.END_YEAR}, kLastYearAsked);
  // Both years are widened before the subtraction, so extreme answers cannot overflow 32 bits.
  // 2001 to 2002 gives 2, and 2005 to 2001 gives -3.
  s.year_count = int64_t{s.END_YEAR} - int64_t{s.START_YEAR} + 1;
  // Said now, not after every station file has been read.
  if (s.START_YEAR > s.END_YEAR) {
    warn("the first year, " + std::to_string(s.START_YEAR) + ", is after the last year, " +
         std::to_string(s.END_YEAR) + ": no yearly file will be written; give the earlier year " +
         "first");
  } else {
    // Only the two ends are tested, and the loop leaves after the first bad one, so a range with
    // two bad ends still gives one warning.
    for (int32_t year : {s.START_YEAR, s.END_YEAR}) {
      if (four_digit_year(year)) continue;
      warn(ensim::year_digits_note(year) + "; the run will stop at that year's files");
      break;
    }
  }
}

}  // namespace

// The range test comes first because it also guards the array index below. An answer of 0 or 4
// gets the note on valid answers; an answer of 2 reads kTableNames[1] and gets the note on the
// missing file.
std::string table_missing_note(int32_t CHOICE) {
  if (CHOICE < 1 || CHOICE > 3)
    return "the table answer must be 1, 2 or 3 (" + std::to_string(CHOICE) +
           " was given): 1 lake_rules.csv, 2 lake_rules_mrbhm.csv, 3 lake_rules_natural.csv";
  // tables_below brings its own "; " at the front or is empty, so it is joined on with no
  // separator here.
  return std::string(kTableNames[CHOICE - 1]) + " is not in " + port::absolute_path(".") +
         ": run zarvo in the project's resrl/WSC_data folder (where the rules table is), or give "
         "-C DIR" +
         tables_below(CHOICE);
}

// Builds the end of a sentence from a bounded folder search. With one folder found for table 1 the
// text reads "; below it, /p/resrl/WSC_data holds lake_rules.csv: give -C /p/resrl/WSC_data".
std::string tables_below(int32_t table) {
  // Enough for a few projects side by side, never a walk of a whole disk.
  constexpr std::size_t kMostNames = 20000;
  // One name when a table is asked for, all three when `table` is 0; the size of this list later
  // decides how the find is worded.
  std::vector<std::string> names;
  for (int32_t k = 1; k <= 3; ++k)
    if (table == 0 || table == k) names.emplace_back(kTableNames[k - 1]);
  const std::vector<std::string> found = io::folders_below(
      ".", 3, {table == 2 ? "resrl_mrbhm" : "resrl", "WSC_data"}, names, kMostNames);
  if (found.empty()) return {};
  // A path with a space is put in quotes, so that the option can be copied into a shell as one
  // argument.
  auto option = [](const std::string& folder) {
    const std::string path = port::absolute_path(folder);
    return "-C " + (path.find(' ') == std::string::npos ? path : "\"" + path + "\"");
  };
  // At most this many folders are written out. With five found, three are listed, followed by "
  // and 2 more".
  constexpr std::size_t kShown = 3;
  std::string text = "; below it, ";
  for (std::size_t k = 0; k < found.size() && k < kShown; ++k)
    text += (k == 0 ? "" : ", ") + port::absolute_path(found[k]);
  if (found.size() > kShown) text += " and " + std::to_string(found.size() - kShown) + " more";
  // The verb follows the number of folders, while the object follows the number of names searched
  // for: the file's own name if there was one, otherwise "a rules table". The -C shown is that of
  // the first folder found.
  text += std::string(found.size() == 1 ? " holds " : " hold ") +
          (names.size() == 1 ? names[0] : std::string("a rules table")) + ": give " +
          option(found[0]);
  if (found.size() > 1) text += " (or the -C of another)";
  return text;
}

// The particular causes are tested first, and the advice on read permission is what remains when
// none of them applies. A new cause must therefore be placed above the last return.
std::string table_unreadable_note(std::string_view name, int ios) {
  const std::string path = port::absolute_path(port::native_path(name));
  if (ios == EISDIR) return path + " is a folder, not a rules table: it must be a file";
  if (ios == port::kNotAFile)
    return path + " is not a regular file (a pipe or a device): the rules table must be a file";
  // An empty note means that the error has nothing to do with open files, and the function falls
  // through to the general text.
  if (std::string n = io::open_files_note(ios); !n.empty())
    return path + " cannot be opened (" + port::error_text(ios) + "): " + n;
  return path + " cannot be read (" + port::error_text(ios) +
         "): give yourself read permission (chmod u+r " + path + ")";
}

// Worded for after the run, in the past tense; years() gives the matching warning beforehand.
std::string reversed_years_note(int32_t START_YEAR, int32_t END_YEAR) {
  return "the first year, " + std::to_string(START_YEAR) + ", is after the last year, " +
         std::to_string(END_YEAR) + ": no yearly file was written; run again with the earlier " +
         "year first";
}

// One FolderCache serves all three lookups, and the first table found ends the search.
bool any_table_here() {
  io::FolderCache here;
  for (const char* name : kTableNames)
    if (here.find(name)) return true;
  return false;
}

// The order of the steps matters: the questions must come in the order in which piped answers
// arrive, and the table is looked for before it is opened, so that a missing file and an
// unreadable one end in different stops.
RunSettings hold_dialogue(io::Console& console, io::FileUnits& units, const Answers& given) {
  RunSettings s;
  io::Out& con = console.out();
  instructions(con);
  natural_flows_question(console, given, s);
  years(console, given, s);

  console.checkpoint();
  free_form(con, "Please enter 1, 2 or 3 depending on:");
  free_form(con, "1   lake_rules.csv ");
  free_form(con, "2   lake_rules_mrbhm.csv");
  free_form(con, "3   lake_rules_natural.csv");
  free_form(con, "2 & 3 are for the Mackenzie river only");
  answers::read_answer(console, given.table, {s.CHOICE}, kTableAsked);
  console.checkpoint();  // a quiet run shows what follows when the table fails
  // Slots count from 1 and the array from 0. The slots must be filled before the answer picks its
  // name from them below.
  for (int k = 1; k <= 3; ++k) units.FLN(k) = kTableNames[k - 1];

  // An answer that names no table has an empty name: it is not found.
  io::FileName name{""};
  if (s.CHOICE >= 1 && s.CHOICE <= io::kFlnSlots) name = units.FLN(s.CHOICE).view();
  // The blank test comes first, so an empty name is never looked up in the folder.
  bool EXISTS = !name.all_blank() && units.exists(name.trimmed());
  if (!EXISTS) {
    free_form(con, name.first(50), "file NOT found");
    free_form(con, "WSC_data must be the working directory");
    free_form(con);
    stop("Program aborted in Zarvo @127", table_missing_note(s.CHOICE));
  }
  free_form(con, name.first(50), "file found");
  console.checkpoint();
  // The output folders are checked now, so that the user hears of a missing
  // one before every station file is read (a run of no year writes none).
  if (s.START_YEAR <= s.END_YEAR) {
    std::string problem = ensim::output_folders_problem(s.CHOICE);
    if (!problem.empty()) warn(problem + "; the run will stop at the first yearly file");
  }

  // The name was found above, so a failure here has another cause, such as permissions or a folder
  // of that name; `ios` selects the note.
  int ios = units.open_old(io::kUnitRules, name.trimmed());
  if (ios != 0) {
    free_form(con, "problem opening lake_rules.csv");
    free_form(con, "lake_rules.csv must be in the resrl_cws_data dir");
    free_form(con, "Zarvo must be run in the same directory");
    free_form(con, "rel files will be written to the resrl directory");
    free_form(con, "ill files will be written to the level directory");
    free_form(con, "ios=", ios);
    free_form(con);
    stop("program aborted @ 166", table_unreadable_note(name.trimmed(), ios));
  }
  free_form(con, "opened   ", name.first(40));
  return s;
}

// Returns at once for a lat-long table and leaves COORDSYS_TEMP as the caller set it. Otherwise
// the answer is written straight into it and then examined.
void settle_coordinate_system(const lakes::LakeTable& table, io::Console& console,
                              const std::optional<std::string>& given,
                              lakes::CoordSys& COORDSYS_TEMP) {
  if (!lakes::not_lat_long(table)) return;
  io::Out& con = console.out();
  console.checkpoint();
  free_form(con, "ysta(1) = ", table.YSTA[0]);
  free_form(con, "Coors system = not LatLong");
  free_form(con, "So what is it?  UTM/PS/CART/LC");
  answers::read_answer(console, given, {COORDSYS_TEMP}, kCoordSysAsked);
  // The answer goes into the yearly files' headers as it stands: a typed one
  // with a control character (an escape, a carriage return) is refused, as
  // the option is.
  for (char c : COORDSYS_TEMP.view()) {
    // The cast matters where char is signed: the byte 0xC3 of an accented UTF-8 letter would be
    // -61, fall below 0x20 and be refused. With it, a tab (0x09) is refused while the blank (0x20)
    // and bytes from 0x80 up pass.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) continue;
    fail(place(console.in().name(), console.in().line()),
         "the coordinate system '" + std::string(COORDSYS_TEMP.trimmed()) +
             "' holds a control character",
         "the coordinate system is a name in plain letters, such as UTM, PS, CART or LC; type it "
         "again, or give --coord-system NAME");
  }
}

void pause_after_exports(io::Console& console) {
  console.pause("Hit enter to continue", kExportsPause);
}

}  // namespace zarvo::driver
