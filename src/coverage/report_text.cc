/*
 * Turns numbers, dates and outside texts into the characters the report's files hold. The put
 * functions append to the caller's io::Out. Integers, floats and base64 are formatted straight
 * into reserved space, and then only the length used is committed. The JavaScript and HTML writers
 * take code points from for_each_character and emit ASCII only, while the CSV writer passes bytes
 * through unchanged apart from its quoting.
 */
#include "coverage/report_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/calendar.h"
#include "base/run_end.h"
#include "port/platform.h"
#include "textio/numbers.h"

namespace zarvo::coverage {

std::unique_ptr<io::OutFile> create_report_file(const std::string& path) {
  std::unique_ptr<io::OutFile> file;
  if (int err = io::open_replacement(path, file))
    fail(path, std::string("cannot create: ") + port::error_text(err));
  return file;
}

void put_int(io::Out& o, int64_t v) {
  // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room and
  // its error code is not looked at.
  char* p = o.reserve(24);
  o.commit(static_cast<std::size_t>(std::to_chars(p, p + 24, v).ptr - p));
}

std::string f12_3(float v) {
  char field[12];
  textio::format_f(field, v, 12, 3);
  // The length is given because the field is 12 characters with no room kept for a terminator.
  std::string text(field, sizeof field);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

void put_date(io::Out& o, int32_t year, int32_t month, int32_t day) {
  char text[40];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  o.put(std::string_view(text, static_cast<std::size_t>(n)));
}

void put_float(io::Out& o, float v) {
  char* p = o.reserve(32);
  o.commit(static_cast<std::size_t>(std::to_chars(p, p + 32, v).ptr - p));
}

std::string date_text(int64_t year, int32_t d) {
  int32_t month = 0, day = 0;
  run_calendar::date_of_day(year, d, month, day);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
  return buf;
}

void put_js_string(io::Out& o, std::string_view s) {
  o.put('"');
  auto unit = [&o](uint32_t u) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
    o.put(buf);
  };
  for_each_character(s, [&](uint32_t c) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
      o.put(static_cast<char>(c));
    } else if (c > 0xFFFF) {  // a surrogate pair
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  });
  o.put('"');
}

void put_html(io::Out& o, std::string_view s) {
  for_each_character(s, [&o](uint32_t c) {
    switch (c) {
      case '&':
        return o.put("&amp;");
      case '<':
        return o.put("&lt;");
      case '>':
        return o.put("&gt;");
      case '"':
        return o.put("&quot;");
      case '\'':
        return o.put("&#39;");
      default:
        if (c >= 0x20 && c < 0x7f) return o.put(static_cast<char>(c));
        char buf[16];
        std::snprintf(buf, sizeof buf, "&#x%x;", c < 0x20 || c == 0x7f ? 0xFFFDu : c);
        o.put(buf);
    }
  });
}

void put_csv(io::Out& o, std::string_view s) {
  const bool formula =
      !s.empty() && std::string_view("=+-@\t\r").find(s.front()) != std::string_view::npos;
  // A formula is quoted even without a comma, since the apostrophe goes inside the quotes: =1+2
  // becomes "'=1+2".
  bool quote = formula || s.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  if (!quote) return o.put(s);
  o.put('"');
  if (formula) o.put('\'');
  for (char c : s) {
    if (c == '"') o.put('"');
    o.put(c);
  }
  o.put('"');
}

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two digits of every 12 bits, so that three bytes take two look-ups.
struct DigitPairs {
  // Indexed by a 12-bit value: the upper six bits choose the first digit, the lower six the
  // second. Built at compile time.
  char pair[4096][2];
  constexpr DigitPairs() : pair() {
    for (int i = 0; i < 4096; ++i) {
      pair[i][0] = kDigits[i >> 6];
      pair[i][1] = kDigits[i & 63];
    }
  }
};
constexpr DigitPairs kPairs;

}  // namespace

void put_base64(io::Out& o, const unsigned char* b, std::size_t n) {
  // Four characters for each group of three bytes, a partial one included: 4 bytes reserve 8.
  char* p = o.reserve((n + 2) / 3 * 4);
  char* const start = p;
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    // The bytes 4D 61 6E make 0x4D616E; its halves 0x4D6 and 0x16E look up "TW" and "Fu".
    const uint32_t w = uint32_t{b[i]} << 16 | uint32_t{b[i + 1]} << 8 | b[i + 2];
    std::memcpy(p, kPairs.pair[w >> 12], 2);
    std::memcpy(p + 2, kPairs.pair[w & 4095], 2);
    p += 4;
  }
  if (i < n) {
    // One or two bytes are left, and absent ones count as zero bits: a lone 4D gives "TQ==", while
    // two bytes give three digits and one '='.
    const uint32_t w = uint32_t{b[i]} << 16 | (i + 1 < n ? uint32_t{b[i + 1]} << 8 : 0);
    p[0] = kDigits[w >> 18];
    p[1] = kDigits[(w >> 12) & 63];
    p[2] = i + 1 < n ? kDigits[(w >> 6) & 63] : '=';
    p[3] = '=';
    p += 4;
  }
  o.commit(static_cast<std::size_t>(p - start));
}

}  // namespace zarvo::coverage
