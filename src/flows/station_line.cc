#include "flows/station_line.h"

#include <bit>
#include <cstring>

#include "flows/station_lines.h"

namespace zarvo::flows {
namespace {

// Identifiers match whatever their letter case (station files exported by
// hand or by a spreadsheet may spell them in lower case).
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

textio::ReadResult decode_general(std::string_view line, Pass pass, StationFields& f) {
  io::TextRecord rec(line);
  if (pass == Pass::kFirst)
    return textio::read_free(rec, {f.station, f.text, f.YEAR, f.MONTH, f.DAY, f.FLOW});
  return textio::read_free(rec, {f.station, f.YEAR, f.MONTH, f.DAY, f.FLOW});
}

StationLines::StationLines(const Text<7>& id, Pass pass)
    : id_(id), pass_(pass), sep_(date_separator(pass)) {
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
  return n;
}

textio::ReadResult decode_line(std::string_view line, Pass pass, StationFields& f) {
  char LINE[kLineChars];
  std::size_t n = replace_separator(line, pass, LINE);
  return decode_general(std::string_view(LINE, n), pass, f);
}

}  // namespace zarvo::flows
