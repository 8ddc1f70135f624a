#include "textio/numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zarvo::textio {
namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr uint64_t kPow10U[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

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

void format_f_general(char* out, float value, int w, int d) {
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
    auto r = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, d - 1);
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
    auto r = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 6);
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

void format_free_real_general(char* out, float value) {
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

namespace {

// x rounded to the nearest whole number, ties to even, for 0 <= x < 2^52:
// adding 2^52 leaves no bits below the units, so the addition itself rounds
// (in the default rounding mode), and taking 2^52 away again is exact.
inline uint64_t nearest_even(double x) {
  return static_cast<uint64_t>(static_cast<int64_t>((x + 0x1p52) - 0x1p52));
}

constexpr uint64_t kPow10Fit[] = {1ull,
                                  10ull,
                                  100ull,
                                  1000ull,
                                  10000ull,
                                  100000ull,
                                  1000000ull,
                                  10000000ull,
                                  100000000ull,
                                  1000000000ull,
                                  10000000000ull,
                                  100000000000ull,
                                  1000000000000ull,
                                  10000000000000ull,
                                  100000000000000ull,
                                  1000000000000000ull};

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The eight decimal digits of n < 10^8 as ASCII, the first in the lowest
// byte (so that storing the word writes them in text order on a
// little-endian machine): n is split into two 4-digit halves, each into two
// 2-digit parts, each into two digits, all lanes at once.
inline uint64_t ascii8(uint32_t n) {
  const uint64_t merged = (n / 10000) | (uint64_t{n % 10000} << 32);
  const uint64_t top = ((merged * 10486) >> 20) & ((uint64_t{0x7F} << 32) | 0x7F);  // lanes / 100
  const uint64_t hundreds = ((merged - 100 * top) << 16) + top;
  uint64_t tens = (hundreds * 103) >> 10;  // lanes / 10
  tens &= (uint64_t{0xF} << 48) | (uint64_t{0xF} << 32) | (uint64_t{0xF} << 16) | 0xF;
  tens += (hundreds - 10 * tens) << 8;
  return tens | 0x3030303030303030ull;
}

// F12.3, the field of every daily value in the release files, for values
// whose text fits: the digits are written straight into the field.
bool fast_f12_3(char* out, float value) {
  double scaled = std::fabs(static_cast<double>(value)) * 1000.0;  // exact
  const bool neg = std::signbit(value);
  // Up to eight integer digits, seven with a sign (and the NaN test).
  if (!(scaled < (neg ? 9999999999.5 : 99999999999.5))) return false;
  const uint64_t n = nearest_even(scaled);
  const auto whole = static_cast<uint32_t>(n / 1000);
  const auto frac = static_cast<uint32_t>(n % 1000);
  if constexpr (kLittleEndian) {
    // Columns 1-8: blanks, the sign, the integer digits, all eight at once.
    // The leading zeros (all but the last digit at most) become blanks.
    uint64_t w = ascii8(whole);
    const uint64_t values = w - 0x3030303030303030ull;
    const int blanks = std::countr_zero(values | (uint64_t{1} << 56)) / 8;
    const uint64_t lead = blanks == 0 ? 0 : (~uint64_t{0} >> (64 - 8 * blanks));
    w = (w & ~lead) | (0x2020202020202020ull & lead);
    const uint64_t sign = uint64_t{'-' ^ ' '} << (8 * ((blanks - 1) & 7));
    w ^= neg ? sign : 0;
    std::memcpy(out, &w, 8);
  } else {
    std::memset(out, ' ', 8);
    char* p = digits_before(out + 8, whole);
    if (neg) p[-1] = '-';
  }
  out[8] = '.';
  out[9] = static_cast<char>('0' + frac / 100);
  std::memcpy(out + 10, kTwoDigits + 2 * (frac % 100), 2);
  return true;
}

// F w.d when |value| * 10^d rounds below 10^15 and the text, with its 0
// before the point, fits in w: |value| * 10^d is exact in a double, so
// rounding it to a whole number, ties to even, is the exact decimal
// rounding. The text is written right to left straight into the field.
// Returns false (nothing written) for every other case.
bool fast_f(char* out, float value, int w, int d) {
  if (w == 12 && d == 3) return fast_f12_3(out, value);
  if (d < 0 || d > 8 || w < 1 || w > 15) return false;
  double scaled = std::fabs(static_cast<double>(value)) * kPow10[d];
  if (!(scaled < 1.0e15)) return false;  // also not-a-number and infinities
  uint64_t n = nearest_even(scaled);
  const bool neg = std::signbit(value);
  // Integer digits (at least the 0) and the point and decimals must fit.
  const int room = w - 1 - d - (neg ? 1 : 0);
  if (room < 1 || n >= kPow10Fit[room + d]) return false;
  std::memset(out, ' ', static_cast<size_t>(w));
  char* p = out + w;
  for (int k = 0; k < d; ++k) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  *--p = '.';
  p = digits_before(p, n);
  if (neg) p[-1] = '-';
  return true;
}

// The free-form real for magnitudes in [0.1, 10^7) whose seven-digit
// rounding stays below 10^7; false (nothing written) for every other value.
bool fast_free_real(char* out, float value) {
  double magnitude = std::fabs(static_cast<double>(value));
  if (!(magnitude >= 0.1 && magnitude < 1.0e7)) return false;
  // x: the decimal exponent of the leading digit, magnitude in [10^x,
  // 10^(x+1)); comparisons rather than a loop, since x varies from value to
  // value.
  int x = -1 + (magnitude >= 1.0) + (magnitude >= 1e1) + (magnitude >= 1e2) + (magnitude >= 1e3) +
          (magnitude >= 1e4) + (magnitude >= 1e5) + (magnitude >= 1e6);
  // n = |v| * 10^(6-x) rounded: seven digits. The product is exact.
  uint64_t rounded = nearest_even(magnitude * kPow10[6 - x]);
  if (rounded >= 10000000u) {  // rounded up to the next power of ten
    if (x == 6) return false;
    ++x;
    rounded = nearest_even(magnitude * kPow10[6 - x]);
  }
  const auto n = static_cast<uint32_t>(rounded);
  // The seven digits, then a blank (the first of the four after the field).
  char digits[8];
  if constexpr (kLittleEndian) {
    const uint64_t w = (ascii8(n) >> 8) | (uint64_t{' '} << 56);
    std::memcpy(digits, &w, 8);
  } else {
    digits_before(digits + 7, n);
    digits[7] = ' ';
  }
  // Right-justified in 11 columns, then four blanks.
  std::memset(out, ' ', 15);
  const bool neg = std::signbit(value);
  if (x < 0) {  // 0.ddddddd in columns 3 to 11
    out[2] = '0';
    out[3] = '.';
    std::memcpy(out + 4, digits, 8);
    if (neg) out[1] = '-';
  } else {  // the x + 1 integer digits, the point, the rest: columns 4 to 11
    if constexpr (kLittleEndian) {
      // Eight bytes at once: the point goes in after byte x, the bytes
      // after it move up by one (the blank at byte 7 drops out).
      uint64_t w;
      std::memcpy(&w, digits, 8);
      const int shift = 8 * (x + 1);
      const uint64_t low = w & ((uint64_t{1} << shift) - 1);
      w = low | (uint64_t{'.'} << shift) | ((w & ~((uint64_t{1} << shift) - 1)) << 8);
      std::memcpy(out + 3, &w, 8);
    } else {
      std::memcpy(out + 3, digits, static_cast<size_t>(x + 1));
      out[4 + x] = '.';
      std::memcpy(out + 5 + x, digits + x + 1, static_cast<size_t>(6 - x));
    }
    if (neg) out[2] = '-';
  }
  return true;
}

}  // namespace

void format_f(char* out, float value, int w, int d) {
  if (!fast_f(out, value, w, d)) format_f_general(out, value, w, d);
}

void format_free_real(char* out, float value) {
  if (!fast_free_real(out, value)) format_free_real_general(out, value);
}

}  // namespace zarvo::textio
