#include "flows/facts.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zarvo::flows {

namespace {

// The commas among the eight bytes at p: 0x80 in the byte of each.
uint64_t commas_in_eight(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  w ^= 0x2C2C2C2C2C2C2C2Cull;  // a comma's byte becomes zero
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((w & kLow7) + kLow7) | w | kLow7);
}

}  // namespace

Symbol line_symbol(std::string_view line, bool padded) {
  const char* p = line.data();
  const char* const end = p + line.size();
  int commas = 0;
  // Nearly every line has the shape ID,P,YYYY/MM/DD,FLOW,SYM: its first
  // three commas at bytes 7, 9 and 20, none between (the words are read
  // with their first byte lowest, as little-endian machines do; elsewhere
  // every line takes the loop below).
  if (std::endian::native == std::endian::little && line.size() > 21 &&
      commas_in_eight(p) == uint64_t{0x80} << 56 &&       // byte 7 of bytes 0-7
      commas_in_eight(p + 8) == uint64_t{0x80} << 8 &&    // byte 9 of bytes 8-15
      commas_in_eight(p + 13) == uint64_t{0x80} << 56) {  // byte 20 of bytes 13-20
    if (padded) {
      // The fourth comma, after the flow, among bytes 21-28 (readable past
      // the line's end): the line ends one byte after it (the symbol) or
      // right there (none).
      if (const uint64_t m = commas_in_eight(p + 21); m != 0) {
        const std::size_t c = 21 + static_cast<std::size_t>(std::countr_zero(m)) / 8;
        if (c + 1 == line.size()) return kNoSymbol;
        if (c + 2 == line.size()) return symbol_of_letter(line[c + 1]);
      }
    }
    p += 21;
    commas = 3;
  }
  for (; p < end && commas < 4; ++p) commas += *p == ',' ? 1 : 0;
  if (commas < 4) return kNoSymbol;
  const char* q = p;
  while (q < end && *q != ',') ++q;
  if (q - p == 1) return symbol_of_letter(*p);
  // Blanks and a pair of quotes around the letter.
  std::string_view field(p, static_cast<std::size_t>(q - p));
  auto trim = [](std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return std::string_view();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
  };
  field = trim(field);
  if (field.size() >= 2 && (field.front() == '"' || field.front() == '\'') &&
      field.back() == field.front())
    field = trim(field.substr(1, field.size() - 2));
  return field.size() == 1 ? symbol_of_letter(field[0]) : kNoSymbol;
}

namespace {

bool word_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trim(std::string_view s, std::string_view chars = " \t") {
  const std::size_t b = s.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(chars) - b + 1);
}

// Where `id` stands in `s` as a word of its own, whatever its letter case;
// npos when nowhere.
std::size_t find_word(std::string_view s, std::string_view id) {
  for (std::size_t at = 0; at + id.size() <= s.size(); ++at) {
    bool same = true;
    for (std::size_t k = 0; k < id.size() && same; ++k) same = upper(s[at + k]) == upper(id[k]);
    if (same && (at == 0 || !word_byte(s[at - 1])) &&
        (at + id.size() == s.size() || !word_byte(s[at + id.size()])))
      return at;
  }
  return std::string_view::npos;
}

constexpr std::string_view kLevelsIn = "; water levels in ";
constexpr std::string_view kRelease = "; HYDAT ";

// The title as written, byte-order marks, blanks and a pair of quotes
// around it taken off.
std::string_view bare_title(std::string_view title) {
  while (title.substr(0, 3) == "\xEF\xBB\xBF") title.remove_prefix(3);
  title = trim(title, " \t\r\n");
  if (title.size() >= 2 && title.front() == '"' && title.back() == '"')
    title = trim(title.substr(1, title.size() - 2));
  return title;
}

std::string without_control_bytes(std::string_view s, std::size_t most) {
  std::string text(s.substr(0, most));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return text;
}

}  // namespace

std::string station_name_of_title(std::string_view title, std::string_view id) {
  id = trim(id);
  title = bare_title(title);
  // What zarvo-hydat adds after the name (the datum of the levels, the
  // release of HYDAT) is no part of it.
  title = title.substr(0, std::min(title.find(kLevelsIn), title.find(kRelease)));
  title = trim(title);
  const std::size_t at = id.empty() ? std::string_view::npos : find_word(title, id);
  if (at == std::string_view::npos) return "";
  const bool in_parentheses = at > 0 && title[at - 1] == '(' && at + id.size() < title.size() &&
                              title[at + id.size()] == ')';
  std::string_view name = trim(title.substr(at + id.size() + (in_parentheses ? 1 : 0)));
  if (!name.empty() && (name.front() == '-' || name.front() == ':' || name.front() == ','))
    name = trim(name.substr(1));
  if (name.empty() && in_parentheses) {
    name = title.substr(0, at - 1);
    if (std::size_t dash = name.rfind(" - "); dash != std::string_view::npos)
      name = name.substr(dash + 3);
    name = trim(name);
  }
  return without_control_bytes(name, kStationNameBytes);
}

std::string level_datum_of_title(std::string_view title) {
  title = bare_title(title);
  const std::size_t at = title.find(kLevelsIn);
  if (at == std::string_view::npos) return "";
  std::string_view datum = title.substr(at + kLevelsIn.size());
  datum = trim(datum.substr(0, datum.find(kRelease)));
  return without_control_bytes(datum, kStationNameBytes);
}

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
    if (c == std::string_view::npos)
      found = false;
    else
      at = c + 1;
  }
  std::string_view date = found ? text.substr(at, text.find(',', at) - at) : text;
  bad_text = std::string(date.substr(0, 40));
}

void FileFacts::take_lines(const FileFacts& o) {
  // Everything but which file this is and how its opening went, so that a
  // field added to what the lines tell is taken too.
  const bool looked = looked_for;
  const int error = open_error;
  std::string file = std::move(name);
  *this = o;
  looked_for = looked;
  open_error = error;
  name = std::move(file);
}

SymbolDays::SymbolDays(int64_t years, int32_t lakes)
    : years_(years > 0 ? years : 0), lakes_(lakes > 0 ? lakes : 0) {
  std::size_t places = static_cast<std::size_t>(years_) * static_cast<std::size_t>(lakes_) * kDays;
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

Facts::Facts(int32_t lakes, int64_t years, bool symbols)
    : lakes_(static_cast<std::size_t>(lakes > 0 ? lakes : 0)) {
  if (symbols) symbols_ = std::make_unique<SymbolDays>(years, lakes);
}

}  // namespace zarvo::flows
