#include "flows/station_line.h"

#include <charconv>

namespace zarvo::flows {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A bare text value that the general reader takes exactly as it stands:
// no separator, no quote at its start, and no repeat count (digits and *).
bool plain_text(std::string_view t) {
  if (t.empty() || t[0] == '\'' || t[0] == '"') return false;
  for (char c : t)
    if (c == ' ' || c == ',' || c == '/' || c == '*') return false;
  return true;
}

// Unsigned digits then a comma at p; the value goes to v.
bool small_number(std::string_view s, std::size_t& p, int32_t& v) {
  std::size_t start = p;
  v = 0;
  while (p < s.size() && is_digit(s[p]) && p - start < 6) v = v * 10 + (s[p++] - '0');
  if (p == start || p >= s.size() || s[p] != ',') return false;
  ++p;
  return true;
}

}  // namespace

textio::ReadResult decode_general(std::string_view line, Pass pass, StationFields& f) {
  textio::TextRecord rec(line);
  if (pass == Pass::kFirst)
    return textio::read_free(rec, {f.station, f.text, f.YEAR, f.MONTH, f.DAY, f.FLOW});
  return textio::read_free(rec, {f.station, f.YEAR, f.MONTH, f.DAY, f.FLOW});
}

bool decode_fast(std::string_view s, Pass pass, StationFields& f) {
  // station
  std::size_t comma = s.find(',');
  if (comma == std::string_view::npos || !plain_text(s.substr(0, comma))) return false;
  std::string_view station = s.substr(0, comma);
  std::size_t p = comma + 1;
  // the text field
  std::string_view text;
  if (pass == Pass::kFirst) {
    std::size_t c2 = s.find(',', p);
    if (c2 == std::string_view::npos || !plain_text(s.substr(p, c2 - p))) return false;
    text = s.substr(p, c2 - p);
    p = c2 + 1;
  }
  int32_t year, month, day;
  if (!small_number(s, p, year) || year > 32767) return false;
  if (!small_number(s, p, month) || month > 32767) return false;
  // The day is followed by a comma and then the flow value or a null one.
  if (!small_number(s, p, day) || day > 32767) return false;
  if (p >= s.size()) return false;  // the record ends where a value is due
  float flow = f.FLOW;
  if (s[p] != ',') {
    std::size_t start = p;
    if (s[p] == '-') ++p;
    std::size_t digits = 0;
    while (p < s.size() && is_digit(s[p])) ++p, ++digits;
    if (p < s.size() && s[p] == '.') {
      ++p;
      while (p < s.size() && is_digit(s[p])) ++p, ++digits;
    }
    if (digits == 0) return false;
    if (p < s.size() && s[p] != ',' && s[p] != ' ' && s[p] != '/') return false;
    auto r = std::from_chars(s.data() + start, s.data() + p, flow);
    if (r.ec != std::errc() || r.ptr != s.data() + p) return false;
  }
  f.station = station;
  if (pass == Pass::kFirst) f.text = text;
  f.YEAR = static_cast<int16_t>(year);
  f.MONTH = static_cast<int16_t>(month);
  f.DAY = static_cast<int16_t>(day);
  f.FLOW = flow;
  return true;
}

textio::ReadResult decode_line(std::string_view line, Pass pass, StationFields& f) {
  if (decode_fast(line, pass, f)) return {};
  return decode_general(line, pass, f);
}

}  // namespace zarvo::flows
