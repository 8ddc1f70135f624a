// What the run says around its yearly files: the year's announcement, the
// open and close records on units 900 and 999, and the stop of a file that
// cannot be opened.
#include <cerrno>
#include <cstddef>
#include <string>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/run_end.h"
#include "driver/transcript.h"
#include "ensim/yearly_file.h"
#include "port/platform.h"
#include "textio/free_form_out.h"

namespace zarvo::driver {
namespace {

const std::string kTildes(45, '~');

struct YearlyUnit {
  int unit;
  const ensim::OutputFolders& folders;
  const char* suffix;
  const char* folder_question;  // asked after a failed open, or nullptr
  std::size_t name_chars;       // of the name in the close record
};

const YearlyUnit kRelease{io::kUnitRelease, ensim::kReleaseFolders, "0101_rel.tb0",
                          "Do you have the \\resrl directory?", 40};
const YearlyUnit kLevel{io::kUnitLevel, ensim::kLevelFolders, "0101_ill.pt2", nullptr, 30};

const YearlyUnit& unit_of(Transcript::YearlyFile file) {
  return file == Transcript::YearlyFile::kRelease ? kRelease : kLevel;
}

// The records of a yearly file that cannot be opened, and the stop.
[[noreturn]] void open_failed(const YearlyUnit& u, int32_t CHOICE, int32_t year,
                              const io::FileName& name, int ios, io::Out& con) {
  textio::free_form(con, "Error opening ", name, " on unit=", u.unit);
  textio::free_form(con, "ios = ", ios);
  if (u.folder_question) textio::free_form(con, u.folder_question);
  textio::free_form(con);
  stop("in write_r2c @ 83", ensim::open_failure_note(u.folders, CHOICE, year, name.trimmed(), ios));
}

}  // namespace

void Transcript::year_begins(int32_t year) {
  io::Out& con = console_.out();
  io::Out& log = units_.writer(io::kUnitLog);
  textio::free_form(con);
  textio::free_form(con, kTildes);
  textio::free_form(log, kTildes);
  textio::free_form(con, "year_now=", year);
  textio::free_form(log, "year_now=", year);
}

void Transcript::check_level_file(int32_t year, int32_t CHOICE) {
  if (!four_digit_year(year)) return;  // the release file's open refuses it first
  if (!ensim::folder_problem(ensim::kReleaseFolders, CHOICE).empty()) return;  // as does its folder
  // A release file that is new replaces nothing: it is written, and the
  // level file's open fails after it, as it always has. One that would
  // replace an earlier file is not touched.
  io::FileName& release = units_.FLN(kRelease.unit);
  release = ensim::compose_path(LINE_, kRelease.folders, CHOICE, year, kRelease.suffix);
  if (!ensim::yearly_file_exists(release.trimmed())) return;
  io::FileName& name = units_.FLN(kLevel.unit);
  name = ensim::compose_path(LINE_, kLevel.folders, CHOICE, year, kLevel.suffix);
  if (int ios = ensim::open_problem(kLevel.folders, CHOICE, name.trimmed()))
    open_failed(kLevel, CHOICE, year, name, ios, console_.out());
}

io::Out& Transcript::open_yearly_file(YearlyFile file, int32_t year, int32_t CHOICE) {
  const YearlyUnit& u = unit_of(file);
  io::Out& con = console_.out();
  io::FileName& name = units_.FLN(u.unit);
  name = ensim::compose_path(LINE_, u.folders, CHOICE, year, u.suffix);
  int ios = four_digit_year(year) ? units_.open_new(u.unit, name.trimmed()) : EINVAL;
  if (ios != 0) open_failed(u, CHOICE, year, name, ios, con);
  textio::free_form(con);
  textio::free_form(con, "Opened unit=", u.unit, " filename=", name.first(40));
  return units_.writer(u.unit);
}

void Transcript::check_yearly_file(YearlyFile file, int32_t year, int32_t CHOICE) {
  const YearlyUnit& u = unit_of(file);
  io::FileName& name = units_.FLN(u.unit);
  name = ensim::compose_path(LINE_, u.folders, CHOICE, year, u.suffix);
  int ios = four_digit_year(year) ? ensim::open_problem(u.folders, CHOICE, name.trimmed()) : EINVAL;
  if (ios != 0) open_failed(u, CHOICE, year, name, ios, console_.out());
  if (int err = port::replace_problem(port::native_path(name.trimmed())))
    fail(std::string(name.trimmed()) + " (unit " + std::to_string(u.unit) + ")",
         "cannot replace the file: " + port::error_text(err));
}

std::string Transcript::close_yearly_file(YearlyFile file) {
  const YearlyUnit& u = unit_of(file);
  check_interrupt();
  const io::FileName& name = units_.FLN(u.unit);
  units_.close(u.unit);
  for (io::Out* out : {&units_.writer(io::kUnitLog), &console_.out()})
    textio::free_form(*out, "Closed unit ", u.unit, " Filename=  ", name.first(u.name_chars));
  return port::native_path(name.trimmed());
}

}  // namespace zarvo::driver
