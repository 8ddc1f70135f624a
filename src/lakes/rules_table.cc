#include "lakes/rules_table.h"

#include <string>

#include "base/run_end.h"
#include "io/file_notes.h"
#include "port/platform.h"
#include "textio/fixed_field.h"
#include "textio/free_form_in.h"
#include "textio/free_form_out.h"

namespace zarvo::lakes {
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
void echo_lake(io::Out& con, const LakeTable& t, int32_t k, const int32_t* STA_NO) {
  std::size_t i = LakeTable::at(k);
  textio::FreeForm f(con);
  f.real(t.XSTA[i]).real(t.YSTA[i]);
  if (STA_NO) f.i4(*STA_NO);
  f.text(t.IDSTA[i].view());
  for (int c = 1; c <= 8; ++c) f.real(t.coeff(c)[i]);
  f.end();
}

// What is wrong with row k, in the user's words.
std::string bad_row_note(const io::LineReader& in, int32_t k, const textio::ReadResult& r) {
  const std::string table = port::absolute_path(in.path());
  const std::string what = r.outcome == textio::ReadOutcome::kEnd
                               ? "the table ends before the twelve values of row " +
                                     std::to_string(k) + " are read: a row before it lacks a value"
                               : "row " + std::to_string(k) + " of " + table + " (line " +
                                     std::to_string(r.line) + ") cannot be read: " + r.cause;
  return what + (r.outcome == textio::ReadOutcome::kEnd ? " (" + table + ")" : "") +
         "\neach row holds twelve values separated by commas: x, y, the station number, the "
         "station identifier and coefficients 1 to 8; correct the row and run again";
}

// A row of empty fields: nothing but commas and blanks.
bool empty_fields_only(std::string_view record) {
  return record.find_first_not_of(", ") == std::string_view::npos;
}

}  // namespace

RowCount count_lakes(io::FileUnits& units, io::Console& console, Line& LINE) {
  io::LineReader& in = units.reader(kUnitRules);
  // The header, whatever it holds.
  if (textio::ReadResult r = textio::read_free(in, {}); !r.ok())
    fail(place(in.name(), r.line), r.cause,
         r.outcome == textio::ReadOutcome::kEnd
             ? port::absolute_path(in.path()) +
                   " is empty or holds blank lines only: a rules table holds a header line, "
                   "then one row per lake"
             : io::read_failure_note(in.path(), r.error));
  RowCount count;
  long first_empty = 0;  // the first row of empty fields since the last lake
  for (;;) {
    textio::ReadResult r = textio::read_free(in, {LINE});
    if (r.outcome == textio::ReadOutcome::kEnd) break;
    if (!r.ok()) fail(place(in.name(), r.line), r.cause, io::read_failure_note(in.path(), r.error));
    if (empty_fields_only(in.last())) {
      if (first_empty == 0) first_empty = in.line();
      ++count.empty_rows;
      continue;
    }
    if (first_empty != 0)
      stop("", "line " + std::to_string(first_empty) + " of " + port::absolute_path(in.path()) +
                   " is a row of empty fields (commas only) before the lake of line " +
                   std::to_string(in.line()) +
                   ": it would be read as a lake at 0,0 without a station, and the lakes after "
                   "it would take other numbers; no yearly file was touched\ndelete the row, or "
                   "fill it in, and run again");
    ++count.lakes;
    count.last_line = in.line();
  }
  free_form(console.out(), "no locations found =", count.lakes);
  units.close(kUnitRules);
  return count;
}

void read_lake_table(LakeTable& t, int32_t choice, long last_line, io::FileUnits& units,
                     io::Console& console, Line& LINE) {
  io::Out& con = console.out();
  console.checkpoint();  // a quiet run shows only the records of a failure below
  io::FileName& name = units.FLN(choice);
  bool EXISTS1 = units.exists(name.trimmed());
  // A table that vanished since the dialogue checked it fails like an open.
  int ios = EXISTS1 ? units.open_old(kUnitRules, name.trimmed()) : ENOENT;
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
  io::Out& log = units.writer(kUnitLog);
  free_form(log, "Lake rules:");
  io::LineReader& in = units.reader(kUnitRules);
  textio::read_free_or_fail(in, {LINE});
  free_form(con, LINE.first(60));

  int32_t STA_NO = 0;
  for (int32_t k = 1; k <= t.lakes; ++k) {
    std::size_t i = LakeTable::at(k);
    textio::ReadResult r = textio::read_free(
        in, {t.XSTA[i], t.YSTA[i], STA_NO, t.IDSTA[i], t.COEFF1[i], t.COEFF2[i], t.COEFF3[i],
             t.COEFF4[i], t.COEFF5[i], t.COEFF6[i], t.COEFF7[i], t.COEFF8[i]});
    t.row_line[i] = static_cast<int32_t>(in.line());
    // A row that cannot be read at all is a file error, not a bad row.
    if (r.outcome == textio::ReadOutcome::kReadError)
      fail(place(in.name(), r.line), r.cause, io::read_failure_note(in.path(), r.error));
    // The rows of empty fields after the last lake are not there: a row
    // short of values that reads on into them meets the end of the table
    // (their empty fields left the items as they were, as the end does).
    if (r.ok() && in.line() > last_line) r.outcome = textio::ReadOutcome::kEnd;
    echo_lake(con, t, k, &STA_NO);
    if (!r.ok()) {
      free_form(con);
      free_form(con, "Error reading  ", name.first(50));
      free_form(con, "Prossible cause: missing coefficient values");
      free_form(con, "Last line read:");
      if (k > 1)
        echo_lake(con, t, k - 1, nullptr);
      else
        free_form(con);  // the first row failed: there is no lake before it
      stop("Zarvo aborted at line 264", bad_row_note(in, k, r));
    }
    textio::write_fixed(log, lake_log_record(),
                        {t.XSTA[i], t.YSTA[i], t.IDSTA[i], t.COEFF1[i], t.COEFF2[i], t.COEFF3[i],
                         t.COEFF4[i], t.COEFF5[i], t.COEFF6[i], t.COEFF7[i], t.COEFF8[i]});
    console.checkpoint();
  }
  units.close(kUnitRules);
}

}  // namespace zarvo::lakes
