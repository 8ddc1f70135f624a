// Number fields: I w, F w.d, E w.d and the free-form forms of numbers.
//
// Every function writes exactly its field width into `out`. Reals are rounded
// from the exact value of the stored single-precision number, ties to even; a
// value that does not fit fills its field with asterisks.
#ifndef ZARVO_TEXTIO_NUMBERS_H_
#define ZARVO_TEXTIO_NUMBERS_H_

#include <cstdint>
#include <cstring>

namespace zarvo::textio {

/// Width of the free-form fields of a 4-byte integer, a 2-byte integer, a
/// logical and a 4-byte real.
inline constexpr int kFreeI4Width = 12;
inline constexpr int kFreeI2Width = 7;
inline constexpr int kFreeLogicalWidth = 2;
inline constexpr int kFreeRealWidth = 15;

inline constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// Writes the decimal digits of n (at least one) so that they end just
/// before `end`; returns where they begin.
template <typename Unsigned>
inline char* digits_before(char* end, Unsigned n) {
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, kTwoDigits + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, kTwoDigits + 2 * n, 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

/// I w: right-justified decimal, minus sign for a negative value.
void format_i(char* out, int64_t value, int w);

/// F w.d: d decimals; the 0 before the point is left out when only that makes
/// the value fit; a negative value keeps its sign when it rounds to zero.
/// Values of up to nine integer digits with d <= 6 take a short integer path;
/// the rest go to format_f_general. Both give the same characters.
void format_f(char* out, float value, int w, int d);
void format_f_general(char* out, float value, int w, int d);

/// E w.d: 0.ddd times ten to the exponent, written 0.dddE+xx.
void format_e(char* out, float value, int w, int d);

/// Free-form real, 15 columns: the value rounded to seven significant
/// digits; fixed form in 11 columns plus four blanks when the rounded
/// magnitude is in [0.1, 10000000), else d.ddddddd0E+xx right-justified.
/// Magnitudes in [0.1, 10000000) take a short integer path; the rest go to
/// format_free_real_general. Both give the same characters.
void format_free_real(char* out, float value);
void format_free_real_general(char* out, float value);

}  // namespace zarvo::textio

#endif  // ZARVO_TEXTIO_NUMBERS_H_
