#include "flows/station_line.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include "flows/station_lines.h"

namespace zarvo::flows {
namespace {

// Identifiers match whatever their letter case (station files exported by
// hand or by a spreadsheet may spell them in lower case).
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Field k (from 0) of the line, fields separated by commas (and by `sep`
// too, a separator that the pass turns into a comma); `at` where it starts.
// Nothing when the line has fewer fields.
std::optional<std::string_view> field(std::string_view line, int k, std::size_t* at = nullptr,
                                      char sep = ',') {
  const char seps[] = {',', sep, '\0'};
  std::size_t start = 0;
  for (int n = 0; n < k; ++n) {
    const std::size_t c = line.find_first_of(seps, start);
    if (c == std::string_view::npos) return std::nullopt;
    start = c + 1;
  }
  if (at) *at = start;
  const std::size_t end = line.find_first_of(seps, start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Digits from p: how many (at most `most`).
std::size_t digits_at(std::string_view s, std::size_t p, std::size_t most) {
  std::size_t n = 0;
  while (p + n < s.size() && n < most && is_digit(s[p + n])) ++n;
  return n;
}

}  // namespace

DateForm supplementary_date(std::string_view line) {
  if (line.size() > kLineChars) line = line.substr(0, kLineChars);
  const std::optional<std::string_view> date =
      field(line, 1, nullptr, date_separator(Pass::kSecond));
  if (!date || date->find('/') == std::string_view::npos) return DateForm::kDashes;
  const std::string_view d = trim(*date);
  // YYYY/M/D to YYYY/MM/DD, nothing else.
  if (digits_at(d, 0, 5) != 4 || d.size() < 5 || d[4] != '/') return DateForm::kOther;
  const std::size_t month = digits_at(d, 5, 3);
  if (month < 1 || month > 2 || 5 + month >= d.size() || d[5 + month] != '/')
    return DateForm::kOther;
  const std::size_t day_at = 6 + month, day = digits_at(d, day_at, 3);
  if (day < 1 || day > 2 || day_at + day != d.size()) return DateForm::kOther;
  return DateForm::kSlashes;
}

std::string_view date_text(std::string_view line, Pass pass) {
  // The second pass's dashes separate fields as its commas do.
  const std::optional<std::string_view> date =
      pass == Pass::kFirst ? field(line, 2) : field(line, 1, nullptr, date_separator(pass));
  return (date ? *date : line).substr(0, 40);
}

std::optional<std::string> value_then_digits(std::string_view line, Pass pass) {
  char LINE[kLineChars];
  const std::string_view replaced(LINE, replace_separator(line, pass, LINE));
  const int k = pass == Pass::kFirst ? 5 : 4;
  std::size_t at = 0;
  const std::optional<std::string_view> value = field(replaced, k, &at);
  const std::optional<std::string_view> next = field(replaced, k + 1);
  if (!value || !next) return std::nullopt;
  // The value: a number right up to its comma (blanks before it).
  const std::string_view v =
      value->substr(std::min(value->find_first_not_of(" \t"), value->size()));
  if (v.empty() || v.find_first_not_of("0123456789.+-eEdD") != std::string_view::npos)
    return std::nullopt;
  // Digits right after the comma, or digits with a decimal point (1,234.5:
  // a thousands separator); blanks after them.
  const std::string_view d = trim(*next);
  if (next->empty() || !is_digit((*next)[0])) return std::nullopt;
  const std::size_t whole = digits_at(d, 0, d.size());
  if (whole == 0) return std::nullopt;
  if (whole < d.size() && (d[whole] != '.' || whole + 1 == d.size() ||
                           digits_at(d, whole + 1, d.size()) != d.size() - whole - 1))
    return std::nullopt;
  // As written: the value, its comma (or the separator) and the field.
  return std::string(trim(line.substr(at, value->size() + 1 + next->size())));
}

textio::ReadResult decode_general(std::string_view line, Pass pass, StationFields& f) {
  io::TextRecord rec(line);
  if (pass == Pass::kFirst)
    return textio::read_free(rec, {f.station, f.text, f.YEAR, f.MONTH, f.DAY, f.FLOW});
  return textio::read_free(rec, {f.station, f.YEAR, f.MONTH, f.DAY, f.FLOW});
}

StationLines::StationLines(const Text<7>& id, Pass pass, KeptLines kept)
    : id_(id), pass_(pass), kept_(kept), sep_(date_separator(pass)) {
  // The common shape needs an identifier that reads as itself: no quote
  // first, nothing in it that ends or splits a value, no zero byte (the
  // mark of fields not set yet), and little-endian bytes for the eight-byte
  // comparisons.
  head_ok_ = std::endian::native == std::endian::little && id[0] != '\'' && id[0] != '"';
  for (std::size_t k = 0; k < 7; ++k) {
    char c = id[k];
    if (c == ' ' || c == ',' || c == '/' || c == '*' || c == sep_ || c == '\0') head_ok_ = false;
  }
  char head[8];
  std::memcpy(head, id.data(), 7);
  head[7] = ',';
  std::memcpy(&head_, head, 8);
  for (std::size_t k = 0; k < 7; ++k) head[k] = upper(head[k]);
  std::memcpy(&head_upper_, head, 8);
  const char marks[8] = {0, sep_, 0, 0, sep_, 0, 0, ','};
  std::memcpy(&marks_, marks, 8);
  // identifier and comma, (P and comma,) the date and its comma
  min_size_ = 8 + (pass == Pass::kFirst ? 2 : 0) + 11;
}

bool StationLines::same_station(std::string_view line) const {
  for (std::size_t k = 0; k < 7; ++k) {
    char c = k < line.size() ? line[k] : ' ';
    if (c == sep_) c = ',';
    if (upper(c) != upper(id_[k])) return false;
  }
  return true;
}

bool decode_fast(std::string_view line, Pass pass, StationFields& f) {
  if (line.size() < 8) return false;
  const StationLines lines(Text<7>(line.substr(0, 7)), pass);
  return lines.fast(line, f) == StationLines::Kind::kDecoded;
}

std::size_t replace_separator(std::string_view line, Pass pass, char* out) {
  const char sep = date_separator(pass);
  std::size_t n = line.size() < kLineChars ? line.size() : kLineChars;
  for (std::size_t k = 0; k < n; ++k) out[k] = line[k] == sep ? ',' : line[k];
  if (pass == Pass::kSecond && supplementary_date(line) == DateForm::kSlashes) {
    std::size_t at = 0;
    const std::string_view date = *field(std::string_view(out, n), 1, &at);
    for (std::size_t k = at; k < at + date.size(); ++k)
      if (out[k] == '/') out[k] = ',';
  }
  return n;
}

textio::ReadResult decode_line(std::string_view line, Pass pass, StationFields& f) {
  char LINE[kLineChars];
  std::size_t n = replace_separator(line, pass, LINE);
  return decode_general(std::string_view(LINE, n), pass, f);
}

}  // namespace zarvo::flows
