// What the run says while it reads the rules table and the sub-basin list.
#include <cerrno>
#include <string>

#include "base/run_end.h"
#include "driver/transcript.h"
#include "io/file_notes.h"
#include "lakes/sub_basin.h"
#include "port/platform.h"
#include "textio/fixed_field.h"
#include "textio/free_form_out.h"

namespace zarvo::driver {
namespace {

using io::kUnitLog;
using io::kUnitRules;
using textio::free_form;

// The run-log record of one lake, 135 characters.
const textio::FieldList& lake_log_record() {
  static const textio::FieldList list("(F12.3, F12.3, A12, E15.3, 99F12.3)");
  return list;
}

// Console record of a lake's values; the station number stands between y
// and the identifier in the echo of a row, and not in "Last line read:".
void echo_lake(io::Out& con, const lakes::LakeTable& table, int32_t k, const int32_t* STA_NO) {
  std::size_t i = lakes::LakeTable::at(k);
  textio::FreeForm f(con);
  f.real(table.XSTA[i]).real(table.YSTA[i]);
  if (STA_NO) f.i4(*STA_NO);
  f.text(table.IDSTA[i].view());
  for (int c = 1; c <= 8; ++c) f.real(table.coeff(c)[i]);
  f.end();
}

// The rows of the rules table as the reading pass takes them: each echoed
// on the console and, once read whole, recorded in the run log.
class TableEcho final : public lakes::TableEvents {
 public:
  TableEcho(io::Console& console, io::Out& log, const io::FileName& table_name)
      : console_(console), log_(log), table_name_(table_name) {}

  void header_read(const Line& first_value) override {
    free_form(console_.out(), first_value.first(60));
  }
  void lake_read(const lakes::LakeTable& table, int32_t k, int32_t STA_NO) override {
    echo_lake(console_.out(), table, k, &STA_NO);
    std::size_t i = lakes::LakeTable::at(k);
    textio::write_fixed(log_, lake_log_record(),
                        {table.XSTA[i], table.YSTA[i], table.IDSTA[i], table.COEFF1[i],
                         table.COEFF2[i], table.COEFF3[i], table.COEFF4[i], table.COEFF5[i],
                         table.COEFF6[i], table.COEFF7[i], table.COEFF8[i]});
    console_.checkpoint();
  }
  void lake_unreadable(const lakes::LakeTable& table, int32_t k, int32_t STA_NO) override {
    io::Out& con = console_.out();
    echo_lake(con, table, k, &STA_NO);
    free_form(con);
    free_form(con, "Error reading  ", table_name_.first(50));
    free_form(con, "Prossible cause: missing coefficient values");
    free_form(con, "Last line read:");
    if (k > 1)
      echo_lake(con, table, k - 1, nullptr);
    else
      free_form(con);  // the first row failed: there is no lake before it
  }

 private:
  io::Console& console_;
  io::Out& log_;
  const io::FileName& table_name_;
};

// The entries of the sub-basin list, echoed as they are read.
class ListEcho final : public lakes::ListEvents {
 public:
  explicit ListEcho(io::Out& con) : con_(con) {}
  void entry_read(int32_t VALUE_LAKE) override { free_form(con_, VALUE_LAKE); }

 private:
  io::Out& con_;
};

}  // namespace

lakes::RowCount Transcript::count_lakes() {
  io::LineReader& table = units_.reader(kUnitRules);
  const lakes::RowCount count = lakes::count_lakes(table, table.path());
  free_form(console_.out(), "no locations found =", count.lakes);
  units_.close(kUnitRules);
  return count;
}

void Transcript::read_sub_basin_list(lakes::LakeTable& table) {
  const char* name = lakes::kSubBasinFile;
  if (units_.exists(name)) {
    int ios = units_.open_old(kUnitRules, name);
    if (ios != 0)
      fail(std::string(name) + " (unit 99)", "cannot open: " + port::error_text(ios),
           port::absolute_path(name) +
               " cannot be read: it must be a file the run may read, or be removed to write "
               "every lake of the table");
    io::LineReader& list = units_.reader(kUnitRules);
    ListEcho echo(console_.out());
    lakes::read_sub_basin_list(list, list.path(), table, echo);
  } else {
    lakes::take_every_lake(table);
  }
  free_form(console_.out(), "lake_count", table.lake_count);
}

void Transcript::read_lake_table(lakes::LakeTable& table, int32_t CHOICE,
                                 const lakes::RowCount& count) {
  io::Out& con = console_.out();
  console_.checkpoint();  // a quiet run shows only the records of a failure below
  io::FileName& name = units_.FLN(CHOICE);
  bool EXISTS1 = units_.exists(name.trimmed());
  // A table that vanished since the dialogue checked it fails like an open.
  int ios = EXISTS1 ? units_.open_old(kUnitRules, name.trimmed()) : ENOENT;
  if (ios != 0) {
    free_form(con, "problems opening", name.first(50));
    free_form(con, "ios=", ios);
    free_form(con);
    const std::string n = io::open_files_note(ios);
    stop("Program aborted @ 276",
         "the rules table " + port::absolute_path(port::native_path(name.trimmed())) +
             " could not be opened again (" + port::error_text(ios) +
             (n.empty() ? "): it was moved or changed while the run began; run again" : "): " + n));
  }
  io::Out& log = units_.writer(kUnitLog);
  free_form(log, "Lake rules:");
  io::LineReader& records = units_.reader(kUnitRules);
  TableEcho echo(console_, log, name);
  lakes::read_lake_table(records, records.path(), count, table, echo);
  units_.close(kUnitRules);
}

}  // namespace zarvo::driver
