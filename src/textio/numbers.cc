#include "textio/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zarvo::textio {
namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr uint64_t kPow10U[] = {1,      10,      100,      1000,     10000,
                                100000, 1000000, 10000000, 100000000};

// Right-justifies `len` characters of `text` in w columns, or fills the
// field with asterisks when they do not fit.
void justify(char* out, const char* text, int len, int w) {
  if (len > w) {
    std::memset(out, '*', static_cast<size_t>(w));
    return;
  }
  std::memset(out, ' ', static_cast<size_t>(w - len));
  std::memcpy(out + (w - len), text, static_cast<size_t>(len));
}

// Not-a-number and infinities: NaN, Infinity or Inf, as the field allows.
void special(char* out, float value, int w) {
  if (std::isnan(value)) {
    justify(out, "NaN", 3, w);
    return;
  }
  bool neg = std::signbit(value);
  const char* longer = neg ? "-Infinity" : "Infinity";
  const char* shorter = neg ? "-Inf" : "Inf";
  int ll = static_cast<int>(std::strlen(longer));
  int sl = static_cast<int>(std::strlen(shorter));
  if (ll <= w)
    justify(out, longer, ll, w);
  else
    justify(out, shorter, sl, w);
}

// Writes the unsigned decimal of v at p (room for 20 digits), returns the end.
char* put_uint(char* p, uint64_t v) {
  char digits[24];
  char* e = std::to_chars(digits, digits + sizeof digits, v).ptr;
  std::size_t n = static_cast<std::size_t>(e - digits);
  std::memcpy(p, digits, n);
  return p + n;
}

// "III.FFF" (d decimals, the integer part "0" when it is zero) for |value|,
// rounded from its exact value. Returns the length.
int fixed_body(char* body, float magnitude, int d) {
  double scaled = static_cast<double>(magnitude) * (d <= 8 ? kPow10[d] : 1.0);
  if (d <= 8 && scaled < 9.0e18) {
    // A float times 10^d (d <= 8) is exact in a double, so rounding it to
    // an integer, ties to even, is the exact decimal rounding.
    uint64_t n = static_cast<uint64_t>(std::nearbyint(scaled));
    char* p = put_uint(body, n / kPow10U[d]);
    *p++ = '.';
    if (d > 0) {
      char frac[24];
      char* e = put_uint(frac, n % kPow10U[d]);
      int fl = static_cast<int>(e - frac);
      std::memset(p, '0', static_cast<size_t>(d - fl));
      std::memcpy(p + (d - fl), frac, static_cast<size_t>(fl));
      p += d;
    }
    return static_cast<int>(p - body);
  }
  auto r = std::to_chars(body, body + 120, magnitude, std::chars_format::fixed, d);
  char* p = r.ptr;
  if (d == 0) *p++ = '.';
  return static_cast<int>(p - body);
}

}  // namespace

void format_i(char* out, int64_t value, int w) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  justify(out, buf, static_cast<int>(r.ptr - buf), w);
}

void format_f(char* out, float value, int w, int d) {
  if (!std::isfinite(value)) {
    special(out, value, w);
    return;
  }
  char text[128];
  bool neg = std::signbit(value);
  int len = fixed_body(text + 1, std::fabs(value), d);
  char* start = text + 1;
  // The 0 before the point goes when only its absence lets the value fit.
  if (start[0] == '0' && start[1] == '.' && len + (neg ? 1 : 0) > w) {
    ++start;
    --len;
  }
  if (neg) {
    *--start = '-';
    ++len;
  }
  justify(out, start, len, w);
}

void format_e(char* out, float value, int w, int d) {
  if (!std::isfinite(value)) {
    special(out, value, w);
    return;
  }
  if (d < 1) d = 1;
  char digits[64];
  int exponent = 0;
  float magnitude = std::fabs(value);
  if (magnitude == 0.0f) {
    std::memset(digits, '0', static_cast<size_t>(d));
  } else {
    char sci[80];
    auto r = std::to_chars(sci, sci + sizeof sci, magnitude,
                           std::chars_format::scientific, d - 1);
    // sci is D.DDDe+XX (or De+XX when d is 1): the d digits are the mantissa
    // of 0.DDDD, one exponent higher.
    char* e = static_cast<char*>(std::memchr(sci, 'e', static_cast<size_t>(r.ptr - sci)));
    int k = 0;
    for (char* p = sci; p < e; ++p)
      if (*p != '.') digits[k++] = *p;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    exponent += 1;
  }
  char text[96];
  char* p = text + 2;
  *p++ = '.';
  std::memcpy(p, digits, static_cast<size_t>(d));
  p += d;
  int ax = exponent < 0 ? -exponent : exponent;
  if (ax < 100) *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  if (ax >= 100) *p++ = static_cast<char>('0' + ax / 100);
  *p++ = static_cast<char>('0' + (ax / 10) % 10);
  *p++ = static_cast<char>('0' + ax % 10);
  char* start = text + 2;
  int len = static_cast<int>(p - start);
  bool neg = std::signbit(value);
  if (len + (neg ? 1 : 0) + 1 <= w) {
    *--start = '0';
    ++len;
  }
  if (neg) {
    *--start = '-';
    ++len;
  }
  justify(out, start, len, w);
}

namespace {

// Exponent form of the free-form real: d.ddddddd0E+xx in 15 columns.
void free_real_exponent(char* out, float value) {
  char text[40];
  char* p = text;
  if (std::signbit(value)) *p++ = '-';
  float magnitude = std::fabs(value);
  if (magnitude == 0.0f) {
    std::memcpy(p, "0.0000000E+00", 13);
    p += 13;
  } else {
    char sci[40];
    auto r = std::to_chars(sci, sci + sizeof sci, magnitude,
                           std::chars_format::scientific, 6);
    char* e = static_cast<char*>(std::memchr(sci, 'e', static_cast<size_t>(r.ptr - sci)));
    size_t mant = static_cast<size_t>(e - sci);  // "d.dddddd"
    std::memcpy(p, sci, mant);
    p += mant;
    *p++ = '0';  // the eighth digit of a value rounded to seven
    *p++ = 'E';
    for (char* q = e + 1; q < r.ptr; ++q) *p++ = *q;
  }
  justify(out, text, static_cast<int>(p - text), kFreeRealWidth);
}

}  // namespace

void format_free_real(char* out, float value) {
  if (!std::isfinite(value)) {
    special(out, value, kFreeRealWidth);
    return;
  }
  double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude >= 0.09 && magnitude < 1.0e7) {
    // Find the decimal exponent x of the value rounded to seven significant
    // digits: n = round(|v| * 10^(6-x)) has exactly seven digits. The
    // products are exact (a float times at most 10^8), so the rounding is.
    int x = 6;
    while (x > -2 && magnitude < kPow10[x + 2] / 100.0) --x;
    uint64_t n = 0;
    for (int tries = 0; tries < 3; ++tries) {
      n = static_cast<uint64_t>(std::nearbyint(magnitude * kPow10[6 - x]));
      if (n >= 10000000u) {
        if (x == 6) break;
        ++x;
      } else if (n < 1000000u && x > -2) {
        --x;
      } else {
        break;
      }
    }
    if (x >= -1 && x <= 6 && n >= 1000000u && n < 10000000u) {
      char digits[24];
      put_uint(digits, n);
      char text[16];
      char* p = text;
      if (std::signbit(value)) *p++ = '-';
      if (x < 0) {
        *p++ = '0';
        *p++ = '.';
        std::memcpy(p, digits, 7);
        p += 7;
      } else {
        std::memcpy(p, digits, static_cast<size_t>(x + 1));
        p += x + 1;
        *p++ = '.';
        std::memcpy(p, digits + x + 1, static_cast<size_t>(6 - x));
        p += 6 - x;
      }
      justify(out, text, static_cast<int>(p - text), 11);
      std::memset(out + 11, ' ', 4);
      return;
    }
  }
  free_real_exponent(out, value);
}

}  // namespace zarvo::textio
