/*
 * Builds the paths of the yearly files, opens them, writes the header lines they share and reports
 * the close. open_yearly_file has compose_path fill the unit's FLN slot first, because both the
 * open and the messages take the name from there. Header lines go out in call order, through
 * put_line or a fixed field list.
 */
#include "ensim/common.h"

#include "textio/free_form_out.h"
#include "textio/platform.h"
#include "textio/run_end.h"

namespace zarvo::ensim {

// The three lists differ only in the folder's width: 12, 18 or 20 characters. The year must fill
// its four places, since I4 writes 999 as " 999" and the name ends at the first blank.
void compose_path(textio::FileName& slot, lakes::Line& LINE, const OutputFolders& folders,
                  int32_t CHOICE, int32_t year, std::string_view suffix) {
  static const textio::FieldList path1("(A12, I4, A12)");
  static const textio::FieldList path2("(A18, I4, A12)");
  static const textio::FieldList path3("(A20, I4, A12)");
  if (CHOICE == 1)
    textio::write_fixed(LINE, path1, {folders.table1, year, suffix});
  else if (CHOICE == 2)
    textio::write_fixed(LINE, path2, {folders.table2, year, suffix});
  else
    textio::write_fixed(LINE, path3, {folders.table3, year, suffix});
  slot = LINE.up_to_blank();
}

textio::Out& open_yearly_file(int unit, const OutputFolders& folders, int32_t CHOICE,
                              int32_t year, std::string_view suffix, const char* folder_question,
                              textio::FileUnits& units, textio::Out& con, lakes::Line& LINE) {
  textio::FileName& name = units.FLN(unit);
  compose_path(name, LINE, folders, CHOICE, year, suffix);
  // Zero means the file is open; any other value is reported and ends in stop, so no writer is
  // returned for a unit that failed to open.
  int ios = units.open_new(unit, name.trimmed());
  if (ios != 0) {
    textio::free_form(con, "Error opening ", name, " on unit=", unit);
    textio::free_form(con, "ios = ", ios);
    if (folder_question) textio::free_form(con, folder_question);
    textio::free_form(con);
    stop("in write_r2c @ 83");
  }
  textio::free_form(con);
  textio::free_form(con, "Opened unit=", unit, " filename=", name.first(40));
  return units.writer(unit);
}

void put_line(textio::Out& out, std::string_view text) {
  out.put(text);
  out.end_record();
}

// The list is built on the first call and kept, so later header lines reuse it.
const textio::FieldList& a20_a40() {
  static const textio::FieldList list("(A20, A40)");
  return list;
}

const textio::FieldList& a20_a10() {
  static const textio::FieldList list("(A20, A10)");
  return list;
}

void creation_date_line(textio::Out& out) {
  static const textio::FieldList list("(A20, A4, \"-\", A2, \"-\", A2, 2X, A2, \":\", A2)");
  // One reading serves the whole line. The slices count from 0: a TIME starting "0915" gives "09"
  // and "15", printed as 09:15.
  textio::ClockReading clock = textio::read_clock();
  std::string_view CDAY = clock.CDAY;
  std::string_view TIME = clock.TIME;
  textio::write_fixed(out, list,
                      {":CreationDate       ", CDAY.substr(0, 4), CDAY.substr(4, 2),
                       CDAY.substr(6, 2), TIME.substr(0, 2), TIME.substr(2, 2)});
}

// The two type texts go out through put_line without padding, so callers pass them at the full 40
// characters of the other lines.
void header_start(textio::Out& f, const HeaderTexts& h, std::string_view file_type,
                  std::string_view data_type) {
  put_line(f, "########################################");
  put_line(f, file_type);
  put_line(f, "#                                       ");
  put_line(f, data_type);
  put_line(f, "#                                       ");
  put_line(f, ":Application             KESTRAVA       ");
  put_line(f, ":Version                 2.1.23         ");
  textio::write_fixed(f, a20_a40(), {":WrittenBy          ", h.written_by});
  creation_date_line(f);  // the clock is read after the written-by line
  put_line(f, "#                                       ");
  put_line(f, "#---------------------------------------");
  textio::write_fixed(f, a20_a40(), {":SourceFile         ", h.source_file});
  put_line(f, "#                                       ");
}

// Needs the name but not the file, so it can run after the unit is closed.
void close_report(textio::Out& log, textio::Out& con, int unit, const textio::FileName& name,
                  std::size_t name_chars) {
  textio::free_form(log, "Closed unit ", unit, " Filename=  ", name.first(name_chars));
  textio::free_form(con, "Closed unit ", unit, " Filename=  ", name.first(name_chars));
}

}  // namespace zarvo::ensim
