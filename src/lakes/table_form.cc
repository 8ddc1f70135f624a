#include "lakes/table_form.h"

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "textio/free_form_in.h"

namespace zarvo::lakes {
namespace {

// One cell of a line split at its separators outside double quotes.
struct Cell {
  std::string text;     // without the blanks around it and without its quotes
  bool quoted = false;  // it began with a double quote
};

std::string_view without_blanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The cells of a line, as a spreadsheet writes them: a cell in double
// quotes may hold the separator, a doubled quote standing for one; what
// follows its closing quote up to the separator belongs to it too.
std::vector<Cell> cells_of(std::string_view line, char separator) {
  std::vector<Cell> cells;
  std::size_t pos = 0;
  for (;;) {
    Cell cell;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos < line.size() && line[pos] == '"') {
      cell.quoted = true;
      ++pos;
      while (pos < line.size()) {
        const char c = line[pos++];
        if (c != '"') {
          cell.text += c;
        } else if (pos < line.size() && line[pos] == '"') {
          cell.text += '"';
          ++pos;
        } else {
          break;
        }
      }
    }
    const std::size_t end = std::min(line.find(separator, pos), line.size());
    std::string_view rest = line.substr(pos, end - pos);
    cell.text +=
        cell.quoted ? rest.substr(0, rest.find_last_not_of(' ') + 1) : without_blanks(rest);
    cells.push_back(std::move(cell));
    if (end == line.size()) return cells;
    pos = end + 1;
  }
}

// A cell that is a number, with a decimal point or a decimal comma: the
// number with a decimal point.
std::optional<std::string> number_of(std::string_view cell) {
  std::string n(without_blanks(cell));
  if (n.empty()) return std::nullopt;
  if (textio::parse_real(n)) return n;
  const std::size_t comma = n.find(',');
  if (comma == std::string::npos || n.find(',', comma + 1) != std::string::npos ||
      n.find('.') != std::string::npos)
    return std::nullopt;
  n[comma] = '.';
  if (textio::parse_real(n)) return n;
  return std::nullopt;
}

// A line that holds more than blanks, separators and quotes: a row with a
// value.
bool holds_a_value(std::string_view line) {
  return line.find_first_not_of(" ,;\"") != std::string_view::npos;
}

std::size_t cells_with_text(const std::vector<Cell>& cells) {
  std::size_t n = 0;
  for (const Cell& c : cells) n += c.text.empty() ? 0 : 1;
  return n;
}

// More records than this before the first row, and the table is taken as
// plain without one: blank lines and rows of empty fields are not kept
// without end.
constexpr std::size_t kMostAhead = 4096;

}  // namespace

bool uses_semicolons(std::string_view line, bool* decimal_commas) {
  const std::vector<Cell> cells = cells_of(line, ';');
  if (cells_with_text(cells) < 2) return false;
  if (decimal_commas) {
    *decimal_commas = false;
    for (const Cell& c : cells)
      if (c.text.find(',') != std::string::npos && number_of(c.text)) *decimal_commas = true;
  }
  return true;
}

TableForm form_of_row(std::string_view first_row) {
  // A row that reads as plain values is plain, whatever else it holds.
  io::TextRecord row(first_row);
  float real = 0;
  int32_t whole = 0;
  Text<64> text;
  const textio::ReadResult r = textio::read_free(
      row, {real, real, whole, text, real, real, real, real, real, real, real, real});
  if (r.outcome != textio::ReadOutcome::kBadValue) return TableForm::kPlain;
  if (uses_semicolons(first_row)) return TableForm::kSemicolons;
  for (const Cell& c : cells_of(first_row, ','))
    if (c.quoted && number_of(c.text)) return TableForm::kQuoted;
  return TableForm::kPlain;
}

std::string as_plain_line(std::string_view line, TableForm form) {
  if (form == TableForm::kPlain) return std::string(line);
  std::string plain;
  bool first = true;
  for (const Cell& c : cells_of(line, form == TableForm::kSemicolons ? ';' : ',')) {
    if (!first) plain += ',';
    first = false;
    if (c.text.empty()) continue;
    if (std::optional<std::string> n = number_of(c.text)) {
      plain += *n;
      continue;
    }
    plain += '"';
    for (char ch : c.text) {
      if (ch == '"') plain += '"';
      plain += ch;
    }
    plain += '"';
  }
  return plain;
}

TableRecords::TableRecords(io::RecordSource& from) : from_(from) {
  for (std::size_t n = 0; n < kMostAhead; ++n) {
    std::string_view record;
    const int status = from_.next(record);
    ahead_.push_back(
        {status, status == io::kStatusOk ? std::string(record) : std::string(), from_.line()});
    if (status != io::kStatusOk) return;
    if (n > 0 && holds_a_value(record)) {
      form_ = form_of_row(record);
      return;
    }
  }
}

int TableRecords::next(std::string_view& record) {
  std::string_view raw;
  int status;
  if (at_ < ahead_.size()) {
    const Ahead& a = ahead_[at_++];
    status = a.status;
    raw = a.text;
    line_ = a.line;
  } else {
    status = from_.next(raw);
    line_ = from_.line();
  }
  if (status != io::kStatusOk) return status;
  last_.assign(raw);
  if (form_ == TableForm::kPlain) {
    record = raw;
  } else {
    rewritten_ = as_plain_line(raw, form_);
    record = rewritten_;
  }
  return io::kStatusOk;
}

}  // namespace zarvo::lakes
