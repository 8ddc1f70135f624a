// How the report makes its files and writes texts and numbers into them:
// whole numbers, dates of the run's calendar, texts from outside (the rules
// table, the station files' title lines) in HTML, in JavaScript strings and
// in CSV fields, and runs of bytes in base64.
#ifndef ZARVO_COVERAGE_REPORT_TEXT_H_
#define ZARVO_COVERAGE_REPORT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/atomic_file.h"
#include "io/out.h"

namespace zarvo::coverage {

/// A file of the report, written under a temporary name until its set goes
/// in place; one that cannot be created ends the run with a report naming it.
std::unique_ptr<io::OutFile> create_report_file(const std::string& path);

void put_int(io::Out& out, int64_t value);
/// The shortest text that reads back as the same float.
void put_float(io::Out& out, float value);
/// A number as a 12-column F12.3 field writes it (the level file's),
/// blanks taken off.
std::string f12_3(float value);
/// "YYYY-MM-DD" of a date as its parts give it.
void put_date(io::Out& out, int32_t year, int32_t month, int32_t day);

/// "YYYY-MM-DD" of day d of `year` in the run's calendar.
std::string date_text(int64_t year, int32_t d);

/// The characters of a text from outside: UTF-8 when its bytes are valid
/// UTF-8 (HYDAT's names are), else one Latin-1 character per byte (an older
/// export file's). Calls `each` with every code point.
template <typename Each>
void for_each_character(std::string_view text, Each each);

/// A JavaScript string literal: every character outside printable ASCII,
/// quotes, '<', '>' and '&' as \uNNNN, so that no text closes the script
/// element.
void put_js_string(io::Out& out, std::string_view text);

/// HTML text: '&', '<', '>' and quotes as entities, control characters as
/// U+FFFD, other characters outside ASCII as numeric entities.
void put_html(io::Out& out, std::string_view text);

/// A CSV field, quoted when it holds a comma, a quote, a line end or blanks
/// at either end; a text that a spreadsheet would take for a formula
/// (beginning with =, +, -, @, a tab or a carriage return) quoted with an
/// apostrophe before it.
void put_csv(io::Out& out, std::string_view text);

/// The bytes in base64 (RFC 4648, with '=' padding).
void put_base64(io::Out& out, const unsigned char* bytes, std::size_t n);

// ---------------------------------------------------------------------------

template <typename Each>
void for_each_character(std::string_view text, Each each) {
  // Valid UTF-8: no byte past 0xF4, continuation bytes where they belong,
  // no overlong form, no surrogate.
  auto utf8 = [&text]() {
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      constexpr std::size_t kBad = 9;
      std::size_t more = kBad;
      if (c < 0x80)
        more = 0;
      else if (c >= 0xC2 && c < 0xE0)
        more = 1;
      else if (c >= 0xE0 && c < 0xF0)
        more = 2;
      else if (c >= 0xF0 && c < 0xF5)
        more = 3;
      if (more == kBad || (more > 0 && i + more >= text.size())) return false;
      uint32_t cp = more == 0 ? c : c & (0x3F >> more);
      for (std::size_t k = 1; k <= more; ++k) {
        const unsigned char t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80) return false;
        cp = cp << 6 | (t & 0x3F);
      }
      if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
          (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return false;
      i += more + 1;
    }
    return true;
  };
  if (!utf8()) {
    for (char c : text) each(static_cast<uint32_t>(static_cast<unsigned char>(c)));
    return;
  }
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    uint32_t cp = more == 0 ? c : c & (0x3F >> more);
    for (std::size_t k = 1; k <= more; ++k) cp = cp << 6 | (text[i + k] & 0x3F);
    each(cp);
    i += more + 1;
  }
}

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_REPORT_TEXT_H_
