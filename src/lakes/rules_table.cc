#include "lakes/rules_table.h"

#include <string>

#include "base/run_end.h"
#include "io/file_notes.h"
#include "port/platform.h"
#include "textio/free_form_in.h"

namespace zarvo::lakes {
namespace {

// The records of a source as they pass, the last one kept for a look at
// what it held.
class KeepingLast final : public io::RecordSource {
 public:
  explicit KeepingLast(io::RecordSource& from) : from_(from) {}
  int next(std::string_view& record) override {
    const int status = from_.next(record);
    if (status == io::kStatusOk) last_.assign(record);
    return status;
  }
  long line() const override { return from_.line(); }
  const std::string& name() const override { return from_.name(); }
  std::string_view last() const { return last_; }

 private:
  io::RecordSource& from_;
  std::string last_;
};

// What is wrong with row k, in the user's words.
std::string bad_row_note(const std::string& table_path, int32_t k, const textio::ReadResult& r) {
  const std::string table = port::absolute_path(table_path);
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

RowCount count_lakes(io::RecordSource& records, const std::string& table_path) {
  KeepingLast in(records);
  // The header, whatever it holds.
  if (textio::ReadResult r = textio::read_free(in, {}); !r.ok())
    fail(place(in.name(), r.line), r.cause,
         r.outcome == textio::ReadOutcome::kEnd
             ? port::absolute_path(table_path) +
                   " is empty or holds blank lines only: a rules table holds a header line, "
                   "then one row per lake"
             : io::read_failure_note(table_path, r.error));
  RowCount count;
  long first_empty = 0;  // the first row of empty fields since the last lake
  for (;;) {
    textio::ReadResult r = textio::read_free(in, {count.first_value});
    if (r.outcome == textio::ReadOutcome::kEnd) break;
    if (!r.ok())
      fail(place(in.name(), r.line), r.cause, io::read_failure_note(table_path, r.error));
    if (empty_fields_only(in.last())) {
      if (first_empty == 0) first_empty = in.line();
      ++count.empty_rows;
      continue;
    }
    if (first_empty != 0)
      stop("", "line " + std::to_string(first_empty) + " of " + port::absolute_path(table_path) +
                   " is a row of empty fields (commas only) before the lake of line " +
                   std::to_string(in.line()) +
                   ": it would be read as a lake at 0,0 without a station, and the lakes after "
                   "it would take other numbers; no yearly file was touched\ndelete the row, or "
                   "fill it in, and run again");
    ++count.lakes;
    count.last_line = in.line();
  }
  return count;
}

void read_lake_table(io::RecordSource& records, const std::string& table_path,
                     const RowCount& count, LakeTable& table, TableEvents& events) {
  Line header = count.first_value;
  textio::read_free_or_fail(records, {header});
  events.header_read(header);

  LakeTable& t = table;
  int32_t STA_NO = 0;
  for (int32_t k = 1; k <= t.lakes; ++k) {
    std::size_t i = LakeTable::at(k);
    textio::ReadResult r = textio::read_free(
        records, {t.XSTA[i], t.YSTA[i], STA_NO, t.IDSTA[i], t.COEFF1[i], t.COEFF2[i], t.COEFF3[i],
                  t.COEFF4[i], t.COEFF5[i], t.COEFF6[i], t.COEFF7[i], t.COEFF8[i]});
    t.row_line[i] = static_cast<int32_t>(records.line());
    // A row that cannot be read at all is a file error, not a bad row.
    if (r.outcome == textio::ReadOutcome::kReadError)
      fail(place(records.name(), r.line), r.cause, io::read_failure_note(table_path, r.error));
    // The rows of empty fields after the last lake are not there: a row
    // short of values that reads on into them meets the end of the table
    // (their empty fields left the items as they were, as the end does).
    if (r.ok() && records.line() > count.last_line) r.outcome = textio::ReadOutcome::kEnd;
    if (!r.ok()) {
      events.lake_unreadable(t, k, STA_NO);
      stop("Zarvo aborted at line 264", bad_row_note(table_path, k, r));
    }
    events.lake_read(t, k, STA_NO);
  }
}

}  // namespace zarvo::lakes
