/*
 * Checks the integer, fixed, exponent and free-form number writers in two ways: against tables of
 * expected fields, and against references built on the library's exact rounding over a large set
 * of floats. Small wrappers hand each writer a buffer of the field's exact width filled with '?',
 * so a position left unwritten fails the comparison. The plain and the general routines are held
 * to the same reference, so neither can drift from the other unnoticed.
 */
#include "textio/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zarvo::textio {
namespace {

std::string f(float v, int w, int d) {
  std::string s(static_cast<std::size_t>(w), '?');
  format_f(s.data(), v, w, d);
  return s;
}
std::string e(float v, int w, int d) {
  std::string s(static_cast<std::size_t>(w), '?');
  format_e(s.data(), v, w, d);
  return s;
}
std::string i(long long v, int w) {
  std::string s(static_cast<std::size_t>(w), '?');
  format_i(s.data(), v, w);
  return s;
}
std::string free_real(float v) {
  std::string s(15, '?');
  format_free_real(s.data(), v);
  return s;
}

// Values are right-justified and a minus sign takes a place of its own: -1000 needs five
// characters, so width 4 gives stars.
TEST(Numbers, IntegerFields) {
  EXPECT_EQ(i(1990, 4), "1990");
  EXPECT_EQ(i(12345, 4), "****");
  EXPECT_EQ(i(-5, 4), "  -5");
  EXPECT_EQ(i(0, 5), "    0");
  EXPECT_EQ(i(-1000, 4), "****");
}

TEST(Numbers, FixedFieldsRoundTheExactStoredValue) {
  struct Case {
    float v;
    int w, d;
    const char* want;
  };
  // A field that cannot hold its value becomes all stars: 1.0e9 with three decimals needs 14
  // characters against 12. The zero before the point is given up first, so 0.5 fits width 4 as
  // .500, but -0.5 still needs five.
  const Case cases[] = {
      {-1.0f, 12, 3, "      -1.000"},
      {0.0004f, 12, 3, "       0.000"},
      {-0.0001f, 12, 3, "      -0.000"},  // a negative value keeps its sign
      {-0.0f, 12, 3, "      -0.000"},
      {1.0e9f, 12, 3, "************"},
      {0.1f, 12, 4, "      0.1000"},
      {12.5f, 12, 3, "      12.500"},
      {0.125f, 6, 2, "  0.12"},     // exact tie: to even
      {0.375f, 6, 2, "  0.38"},     // exact tie: to even
      {2.675f, 6, 2, "  2.67"},     // stored just below 2.675
      {9.9996f, 8, 3, "  10.000"},  // carry into the integer part
      {0.5f, 4, 3, ".500"},         // no room for the 0
      {-0.5f, 5, 3, "-.500"},
      {-0.5f, 4, 3, "****"},
      {123.0f, 5, 0, " 123."},  // F w.0 still has its point
      {0.0f, 3, 0, " 0."},
      {-97.1234f, 10, 4, "  -97.1234"},
      {-97.1234f, 10, 0, "      -97."},
      {5000000.0f, 12, 0, "    5000000."},
      {3.40282347e38f, 12, 3, "************"},
      {1.0e-45f, 12, 3, "       0.000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f(c.v, c.w, c.d), c.want) << c.v << " F" << c.w << "." << c.d;
}

TEST(Numbers, FixedFieldsAgreeWithPrintfOnManyValues) {
  // The fast integer path against the C library's exact rounding.
  float v = 0.0001f;
  for (int k = 0; k < 200000; ++k) {
    // Growth of about one part in ten thousand per step takes v from 1e-4 to roughly 5e4, so many
    // magnitudes are covered.
    v = std::nextafter(v * 1.0001f, 1e9f);
    char want[64];
    std::snprintf(want, sizeof want, "%12.3f", static_cast<double>(v));
    ASSERT_EQ(f(v, 12, 3), std::string(want).size() > 12 ? std::string(12, '*') : want) << v;
  }
}

TEST(Numbers, ExponentFields) {
  struct Case {
    float v;
    int w, d;
    const char* want;
  };
  // The significant digits start right after the point, so the exponent is one above that of
  // scientific notation: 123.456 is 0.1235E+03. Rounding can carry into it: 9.99996 is
  // 0.999996E+01, which at four digits becomes 0.1000E+02.
  const Case cases[] = {
      {123.456f, 12, 4, "  0.1235E+03"}, {123.456f, 15, 3, "      0.123E+03"},
      {0.0f, 12, 4, "  0.0000E+00"},     {12.5f, 15, 3, "      0.125E+02"},
      {1234.5f, 12, 4, "  0.1234E+04"},  // exact tie: to even
      {-0.001f, 12, 4, " -0.1000E-02"},  {9.99996f, 12, 4, "  0.1000E+02"},
      {-123.456f, 10, 4, "-.1235E+03"},  {3.40282347e38f, 12, 4, "  0.3403E+39"},
      {1.4e-45f, 12, 4, "  0.1401E-44"}, {1.0f, 5, 4, "*****"},
  };
  for (const Case& c : cases) EXPECT_EQ(e(c.v, c.w, c.d), c.want) << c.v;
}

TEST(Numbers, FreeFormReals) {
  struct Case {
    float v;
    const char* want;
  };
  // Seven significant digits are kept. Values from 0.1 to below 1e7 are written plainly with four
  // blanks after them; zero and the rest take an exponent and an eighth digit of 0.
  const Case cases[] = {
      {1.0f, "   1.000000    "},         {12.5f, "   12.50000    "},
      {0.5f, "  0.5000000    "},         {-1.0f, "  -1.000000    "},
      {1.0e8f, "  1.0000000E+08"},       {0.0f, "  0.0000000E+00"},
      {-0.001f, " -1.0000000E-03"},      {0.05f, "  5.0000000E-02"},
      {28.908f, "   28.90800    "},      {-115.5721f, "  -115.5721    "},
      {1382.45f, "   1382.450    "},     {9999999.0f, "   9999999.    "},
      {1.0e7f, "  1.0000000E+07"},       {0.1f, "  0.1000000    "},
      {0.099999994f, "  9.9999990E-02"}, {123456.78f, "   123456.8    "},
      {-0.125f, " -0.1250000    "},
  };
  for (const Case& c : cases) EXPECT_EQ(free_real(c.v), c.want) << c.v;
}

// The field rules applied to std::to_chars, which rounds the exact value of
// the float: the reference that both the general routines and their short
// integer paths must match character for character.
std::string reference_f(float v, int w, int d) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, d);
  std::string body(buf, r.ptr);
  // to_chars writes no point at precision 0, but the field has one.
  if (d == 0) body += '.';
  bool neg = std::signbit(v);
  // Done before the sign goes in, while the first character is still a digit. With w 4 and d 3,
  // 0.500 is five characters and becomes .500.
  if (body[0] == '0' && body.size() + (neg ? 1 : 0) > static_cast<std::size_t>(w)) body.erase(0, 1);
  if (neg) body.insert(0, "-");
  if (body.size() > static_cast<std::size_t>(w))
    return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

std::string reference_free_real(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 6);
  std::string sci(buf, r.ptr);  // d.dddddde+XX
  std::string digits = sci.substr(0, 1) + sci.substr(2, 6);
  int x = std::stoi(sci.substr(9));
  std::string sign = std::signbit(v) ? "-" : "";
  // x is the power of ten after rounding. 1382.45 gives digits 1382450 and x 3, so four digits go
  // before the point: 1382.450.
  if (v != 0.0f && x >= -1 && x <= 6) {
    std::string body = x < 0 ? "0." + digits
                             : digits.substr(0, static_cast<std::size_t>(x + 1)) + "." +
                                   digits.substr(static_cast<std::size_t>(x + 1));
    body = sign + body;
    // The longest body is ten characters, such as -0.1250000, so the subtraction cannot wrap
    // around.
    return std::string(11 - body.size(), ' ') + body + "    ";
  }
  // The eighth digit is a literal 0, since only seven were computed.
  std::string body = sign + digits.substr(0, 1) + "." + digits.substr(1) + "0E" +
                     (x < 0 ? "-" : "+") + (std::abs(x) < 10 ? "0" : "") +
                     std::to_string(std::abs(x));
  return std::string(15 - body.size(), ' ') + body;
}

std::string general_f(float v, int w, int d) {
  std::string s(static_cast<std::size_t>(w), '?');
  format_f_general(s.data(), v, w, d);
  return s;
}
std::string general_free_real(float v) {
  std::string s(15, '?');
  format_free_real_general(s.data(), v);
  return s;
}

// Floats that put the short paths to the test: random bit patterns, values
// with few decimal digits as station files hold them, and the neighbours of
// powers of ten and of rounding ties.
std::vector<float> many_floats() {
  std::vector<float> v;
  // A fixed seed gives the same floats in every run, so a failure can be repeated.
  uint64_t state = 12345;
  auto next = [&state] {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  for (int k = 0; k < 400000; ++k) {
    uint32_t bits = static_cast<uint32_t>(next());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // The references do not build the special forms of NaN and infinity; NotANumberAndInfinity
    // covers those.
    if (std::isfinite(f)) v.push_back(f);
  }
  for (int k = 0; k < 300000; ++k) {  // magnitudes spread evenly over 1e-3 .. 1e9
    double m = std::pow(10.0, -3.0 + 12.0 * static_cast<double>(next() % 1000000) / 1e6);
    v.push_back(static_cast<float>(k % 2 ? -m : m));
  }
  for (int mant = 0; mant < 1000; ++mant)  // three significant digits, as exported
    for (int e = -4; e <= 8; ++e) v.push_back(static_cast<float>(mant * std::pow(10.0, e)));
  for (int k = 0; k < 200000; ++k) {  // ties and near-ties of 3 decimals
    // Only the odd multiples of 1/16, such as 0.0625, are exact ties here. The others and the
    // neighbours check that rounding follows the stored value, not the decimal it came from.
    float t = static_cast<float>((k + 0.5) / 1000.0);
    v.push_back(t);
    v.push_back(std::nextafter(t, 0.0f));
    v.push_back(std::nextafter(t, 1e9f));
  }
  for (int e = -3; e <= 9; ++e) {  // around powers of ten
    float p = static_cast<float>(std::pow(10.0, e));
    float lo = p, hi = p;
    for (int k = 0; k < 50; ++k) {
      v.push_back(lo);
      v.push_back(hi);
      lo = std::nextafter(lo, 0.0f);
      hi = std::nextafter(hi, 1e30f);
    }
  }
  for (float f : {0.0f, -0.0f, 0.0625f, 0.1f, 9999999.0f, 9999999.5f, 1.0e7f, 999999.94f,
                  0.099999994f, 0.099999997f, 1.0e9f, 999999999.0f, 1.4e-45f})
    v.push_back(f);
  return v;
}

TEST(Numbers, FixedFieldsMatchToCharsOnManyFloats) {
  const std::vector<float> values = many_floats();
  for (float v : values) {
    ASSERT_EQ(f(v, 12, 3), reference_f(v, 12, 3)) << v;
    ASSERT_EQ(general_f(v, 12, 3), reference_f(v, 12, 3)) << v;
  }
  // Other widths and decimals, on a part of the set.
  for (std::size_t k = 0; k < values.size(); k += 7) {
    float v = values[k];
    // Forty width and precision pairs per value, hence the sample of every seventh. Tight ones
    // such as F4.7 check the stars.
    for (int d = 0; d <= 7; ++d)
      for (int w : {4, 6, 10, 12, 15})
        ASSERT_EQ(f(v, w, d), reference_f(v, w, d)) << v << " F" << w << "." << d;
  }
}

TEST(Numbers, FreeFormRealsMatchToCharsOnManyFloats) {
  for (float v : many_floats()) {
    ASSERT_EQ(free_real(v), reference_free_real(v)) << v;
    ASSERT_EQ(general_free_real(v), reference_free_real(v)) << v;
  }
}

// The full word is used when it fits: Infinity fits 12, while -Infinity needs nine characters and
// shortens to -Inf in 6. Width 2 cannot hold NaN.
TEST(Numbers, NotANumberAndInfinity) {
  EXPECT_EQ(f(std::numeric_limits<float>::quiet_NaN(), 12, 3), "         NaN");
  EXPECT_EQ(f(std::numeric_limits<float>::infinity(), 12, 3), "    Infinity");
  EXPECT_EQ(f(-std::numeric_limits<float>::infinity(), 6, 1), "  -Inf");
  EXPECT_EQ(e(std::numeric_limits<float>::quiet_NaN(), 2, 1), "**");
}

}  // namespace
}  // namespace zarvo::textio
