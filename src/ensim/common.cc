#include "ensim/common.h"

#include "textio/free_form_out.h"
#include "textio/platform.h"

namespace zarvo::ensim {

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

void put_line(textio::Out& out, std::string_view text) {
  out.put(text);
  out.end_record();
}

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
  textio::ClockReading clock = textio::read_clock();
  std::string_view CDAY = clock.CDAY;
  std::string_view TIME = clock.TIME;
  textio::write_fixed(out, list,
                      {":CreationDate       ", CDAY.substr(0, 4), CDAY.substr(4, 2),
                       CDAY.substr(6, 2), TIME.substr(0, 2), TIME.substr(2, 2)});
}

void close_report(textio::Out& log, textio::Out& con, int unit, const textio::FileName& name,
                  std::size_t name_chars) {
  textio::free_form(log, "Closed unit ", unit, " Filename=  ", name.first(name_chars));
  textio::free_form(con, "Closed unit ", unit, " Filename=  ", name.first(name_chars));
}

}  // namespace zarvo::ensim
