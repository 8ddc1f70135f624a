// The forms in which spreadsheets save a rules table. The table's own form
// is values separated by commas or blanks, read by the free-form rules; a
// spreadsheet set to a French (or another) locale saves it with semicolons
// between the cells and decimal commas, and some save every cell in double
// quotes. The first row of the table tells which: a table whose first row
// reads as plain values is read as it stands; otherwise each line of a
// table in a spreadsheet's form is rewritten into the plain form before the
// free-form reading takes it, so that it reads as the same table written
// plainly. doc/formats.md lists the forms.
#ifndef ZARVO_LAKES_TABLE_FORM_H_
#define ZARVO_LAKES_TABLE_FORM_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/records.h"

namespace zarvo::lakes {

enum class TableForm {
  kPlain,       // as the free-form rules read it
  kSemicolons,  // cells separated by semicolons, decimal commas or points
  kQuoted,      // cells separated by commas, numbers in double quotes
};

/// The form of a table whose first row (the first line after the header
/// that holds more than separators and quotes) is `first_row`.
TableForm form_of_row(std::string_view first_row);

/// One line of a table in `form` written in the plain form: each cell a
/// value, numbers with a decimal point, empty cells empty values, every
/// other cell a text in double quotes. A plain line is returned as it is.
std::string as_plain_line(std::string_view line, TableForm form);

/// A line as it stands: a row of a plain table that holds two values or
/// more separated by semicolons (and whether one has a decimal comma).
bool uses_semicolons(std::string_view line, bool* decimal_commas = nullptr);

/// The records of a rules table in its plain form: the records of `from`,
/// each rewritten when the table's first row shows a spreadsheet's form. To
/// see that row it reads ahead of the records it gives, over the header,
/// blank lines and rows of empty fields (at most a few thousand of them;
/// with more the table is taken as plain).
class TableRecords final : public io::RecordSource {
 public:
  explicit TableRecords(io::RecordSource& from);
  int next(std::string_view& record) override;
  long line() const override { return line_; }
  const std::string& name() const override { return from_.name(); }

  TableForm form() const { return form_; }
  /// The last record given, as the file holds it.
  std::string_view last_as_written() const { return last_; }

 private:
  struct Ahead {
    int status;
    std::string text;
    long line;
  };
  io::RecordSource& from_;
  TableForm form_ = TableForm::kPlain;
  std::vector<Ahead> ahead_;
  std::size_t at_ = 0;
  long line_ = 0;
  std::string last_;
  std::string rewritten_;
};

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_TABLE_FORM_H_
