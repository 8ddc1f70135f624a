#include "ensim/yearly_file.h"

#include "base/run_end.h"
#include "textio/fixed_field.h"
#include "textio/free_form_out.h"

namespace zarvo::ensim {

void compose_path(io::FileName& slot, Line& LINE, const OutputFolders& folders, int32_t CHOICE,
                  int32_t year, std::string_view suffix) {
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

io::Out& open_yearly_file(int unit, const OutputFolders& folders, int32_t CHOICE, int32_t year,
                          std::string_view suffix, const char* folder_question,
                          io::FileUnits& units, io::Out& con, Line& LINE) {
  io::FileName& name = units.FLN(unit);
  compose_path(name, LINE, folders, CHOICE, year, suffix);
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

void close_report(io::Out& log, io::Out& con, int unit, const io::FileName& name,
                  std::size_t name_chars) {
  textio::free_form(log, "Closed unit ", unit, " Filename=  ", name.first(name_chars));
  textio::free_form(con, "Closed unit ", unit, " Filename=  ", name.first(name_chars));
}

}  // namespace zarvo::ensim
