#include "lakes/rules_table.h"

#include <string>

#include "base/run_end.h"
#include "io/file_notes.h"
#include "lakes/table_form.h"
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

// The value at position `done` of a row (from 0), in the user's words.
std::string value_named(std::size_t done) {
  static const char* const kNames[] = {"x", "y", "the station number", "the station identifier"};
  return "value " + std::to_string(done + 1) + " (" +
         (done < 4 ? std::string(kNames[done]) : "coefficient " + std::to_string(done - 3)) + ")";
}

// What is wrong with row k, in the user's words; `as_written` is the line
// where its reading ended, as the file holds it.
std::string bad_row_note(const std::string& table_path, int32_t k, const textio::ReadResult& r,
                         TableForm form, std::string_view as_written) {
  const std::string table = port::absolute_path(table_path);
  const char* kValues = "x, y, the station number, the station identifier and coefficients 1 to 8";
  if (r.outcome == textio::ReadOutcome::kEnd)
    return "the table ends before the twelve values of row " + std::to_string(k) +
           " are read: a row before it lacks a value (" + table +
           ")\neach row holds twelve values separated by commas: " + kValues +
           "; correct the row and run again";
  std::string cause = r.cause;
  std::string fix = std::string("each row holds twelve values separated by commas: ") + kValues +
                    "; correct the row and run again";
  const char* kOneForm =
      "save the whole table in one form (every row as its first row) and run again";
  bool decimal_commas = false;
  if (form == TableForm::kPlain && uses_semicolons(as_written, &decimal_commas)) {
    cause = std::string("this row uses semicolons") +
            (decimal_commas ? " and decimal commas" : "") +
            " between its values, as a spreadsheet saves a table in a French locale, but the "
            "table's first row does not, so the table is read as values separated by commas "
            "and the row does not read (" +
            r.cause + ")";
    fix = kOneForm;
  } else if (form == TableForm::kPlain && r.quote != 0) {
    const std::string q(1, r.quote);
    cause = value_named(r.done) + ", " + q + r.value + q +
            ", is quoted: a value in quotes is a text, not a number, and the table's first row "
            "holds its numbers without quotes";
    fix =
        "remove the quotes, or save the whole table in one form (every row as its first row), "
        "and run again";
  } else if (form == TableForm::kSemicolons && !uses_semicolons(as_written)) {
    cause =
        "this row holds no semicolon between its values, while the table's first row uses "
        "semicolons, as a spreadsheet saves a table in a French locale (" +
        r.cause + ")";
    fix = kOneForm;
  } else if (form != TableForm::kPlain) {
    cause = value_named(r.done) + ": " + r.cause;
    fix = std::string("the table is read as a spreadsheet saves it, its first row showing ") +
          (form == TableForm::kSemicolons ? "semicolons between the cells"
                                          : "every cell in double quotes") +
          ": each row holds twelve cells, " + kValues + "; correct the row and run again";
  }
  return "row " + std::to_string(k) + " of " + table + " (line " + std::to_string(r.line) +
         ") cannot be read: " + cause + "\n" + fix;
}

// A row of empty fields: nothing but commas and blanks.
bool empty_fields_only(std::string_view record) {
  return record.find_first_not_of(", ") == std::string_view::npos;
}

}  // namespace

RowCount count_lakes(io::RecordSource& records, const std::string& table_path) {
  TableRecords rows(records);
  KeepingLast in(rows);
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
                   " is a row of empty fields (" +
                   (rows.form() == TableForm::kPlain ? "commas only" : "empty cells only") +
                   ") before the lake of line " + std::to_string(in.line()) +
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
  TableRecords in(records);
  Line header = count.first_value;
  textio::read_free_or_fail(in, {header});
  events.header_read(header);

  LakeTable& t = table;
  int32_t STA_NO = 0;
  for (int32_t k = 1; k <= t.lakes; ++k) {
    std::size_t i = LakeTable::at(k);
    textio::ReadResult r = textio::read_free(
        in, {t.XSTA[i], t.YSTA[i], STA_NO, t.IDSTA[i], t.COEFF1[i], t.COEFF2[i], t.COEFF3[i],
             t.COEFF4[i], t.COEFF5[i], t.COEFF6[i], t.COEFF7[i], t.COEFF8[i]});
    t.row_line[i] = static_cast<int32_t>(in.line());
    // A row that cannot be read at all is a file error, not a bad row.
    if (r.outcome == textio::ReadOutcome::kReadError)
      fail(place(in.name(), r.line), r.cause, io::read_failure_note(table_path, r.error));
    // The rows of empty fields after the last lake are not there: a row
    // short of values that reads on into them meets the end of the table
    // (their empty fields left the items as they were, as the end does).
    if (r.ok() && in.line() > count.last_line) r.outcome = textio::ReadOutcome::kEnd;
    if (!r.ok()) {
      events.lake_unreadable(t, k, STA_NO);
      stop("Zarvo aborted at line 264",
           bad_row_note(table_path, k, r, in.form(), in.last_as_written()));
    }
    events.lake_read(t, k, STA_NO);
  }
}

}  // namespace zarvo::lakes
