/*
 * Takes the one-letter symbol from a comma-separated line, keeps the first bad date of a station
 * file as it was written, and stores the symbols of days two to a byte. The facts of a run own
 * that symbol store only when symbols are asked for. Line facts can be handed from one record to
 * another without touching its other fields.
 */
#include "coverage/facts.h"

#include <algorithm>

namespace zarvo::coverage {

// The symbol is the fifth field: in a line such as x,1,2003/01/05,4.2, "B" the four commas are
// passed, then blanks, quotes and inner blanks are stripped, which leaves B. A line with fewer
// than four commas has no symbol.
Symbol line_symbol(std::string_view line) {
  std::size_t at = 0;
  for (int commas = 0; commas < 4; ++commas) {
    std::size_t c = line.find(',', at);
    if (c == std::string_view::npos) return kNoSymbol;
    at = c + 1;
  }
  std::string_view field = line.substr(at);
  field = field.substr(0, field.find(','));
  auto trim = [](std::string_view s, std::string_view chars) {
    std::size_t b = s.find_first_not_of(chars);
    if (b == std::string_view::npos) return std::string_view();
    return s.substr(b, s.find_last_not_of(chars) - b + 1);
  };
  field = trim(field, " \t");
  // At least two characters, so that a lone quote is not taken for both ends of a pair.
  if (field.size() >= 2 && (field.front() == '"' || field.front() == '\'') &&
      field.back() == field.front())
    field = trim(field.substr(1, field.size() - 2), " \t");
  if (field.size() != 1) return kNoSymbol;
  switch (field[0]) {
    case 'A': return kA;
    case 'B': return kB;
    case 'D': return kD;
    case 'E': return kE;
    case 'R': return kR;
    default: return kNoSymbol;
  }
}

// Each call overwrites the date kept before and bad_dates is not counted here, so the caller must
// call it for the first bad date only.
void FileFacts::first_bad_date(int32_t year, int32_t month, int32_t day, long line_number,
                               std::string_view text, char separator) {
  bad_line = line_number;
  bad_year = year;
  bad_month = month;
  bad_day = day;
  // The date as written: the field after the PARAM (daily files) or after
  // the identifier (supplementary files); the line's start when the line
  // has no such field.
  const int before = separator == '/' ? 2 : 1;
  std::size_t at = 0;
  bool found = true;
  for (int k = 0; k < before && found; ++k) {
    std::size_t c = text.find(',', at);
    if (c == std::string_view::npos) found = false;
    else at = c + 1;
  }
  std::string_view date = found ? text.substr(at, text.find(',', at) - at) : text;
  // A copy of at most 40 characters, which stays valid once the line's buffer is reused.
  bad_text = std::string(date.substr(0, 40));
}

void FileFacts::take_lines(const FileFacts& o) {
  lines = o.lines;
  level_rows = o.level_rows;
  bad_dates = o.bad_dates;
  in_years = o.in_years;
  with_value = o.with_value;
  first_year = o.first_year;
  last_year = o.last_year;
  bad_line = o.bad_line;
  bad_text = o.bad_text;
  bad_year = o.bad_year;
  bad_month = o.bad_month;
  bad_day = o.bad_day;
}

SymbolDays::SymbolDays(int64_t years, int32_t lakes)
    : years_(years > 0 ? years : 0), lakes_(lakes > 0 ? lakes : 0) {
  // Negative counts are already 0 here, so the product cannot wrap to a huge size. Two years of
  // two lakes make 2 * 2 * 366 = 1464 places in 732 bytes.
  std::size_t places =
      static_cast<std::size_t>(years_) * static_cast<std::size_t>(lakes_) * kDays;
  bytes_.assign((places + 1) / 2, 0);
}

void SymbolDays::clear_lake(int32_t k) {
  for (int64_t iy = 1; iy <= years_; ++iy) {
    // A lake's year starts on a byte boundary: 366 places are 183 bytes.
    std::size_t first = place(iy, k, 1) >> 1;
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(first),
              bytes_.begin() + static_cast<std::ptrdiff_t>(first + kDays / 2), uint8_t{0});
  }
}

// Without symbols the pointer stays null, so test it before use. SymbolDays takes the years first,
// the reverse of the order here.
Facts::Facts(int32_t lakes, int64_t years, bool symbols)
    : lakes_(static_cast<std::size_t>(lakes > 0 ? lakes : 0)) {
  if (symbols) symbols_ = std::make_unique<SymbolDays>(years, lakes);
}

}  // namespace zarvo::coverage
