#include "textio/numbers.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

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

TEST(Numbers, IntegerFields) {
  EXPECT_EQ(i(1990, 4), "1990");
  EXPECT_EQ(i(12345, 4), "****");
  EXPECT_EQ(i(-5, 4), "  -5");
  EXPECT_EQ(i(0, 5), "    0");
  EXPECT_EQ(i(-1000, 4), "****");
}

TEST(Numbers, FixedFieldsRoundTheExactStoredValue) {
  struct Case { float v; int w, d; const char* want; };
  const Case cases[] = {
      {-1.0f, 12, 3, "      -1.000"},
      {0.0004f, 12, 3, "       0.000"},
      {-0.0001f, 12, 3, "      -0.000"},  // a negative value keeps its sign
      {-0.0f, 12, 3, "      -0.000"},
      {1.0e9f, 12, 3, "************"},
      {0.1f, 12, 4, "      0.1000"},
      {12.5f, 12, 3, "      12.500"},
      {0.125f, 6, 2, "  0.12"},       // exact tie: to even
      {0.375f, 6, 2, "  0.38"},       // exact tie: to even
      {2.675f, 6, 2, "  2.67"},       // stored just below 2.675
      {9.9996f, 8, 3, "  10.000"},    // carry into the integer part
      {0.5f, 4, 3, ".500"},           // no room for the 0
      {-0.5f, 5, 3, "-.500"},
      {-0.5f, 4, 3, "****"},
      {123.0f, 5, 0, " 123."},        // F w.0 still has its point
      {0.0f, 3, 0, " 0."},
      {-97.1234f, 10, 4, "  -97.1234"},
      {-97.1234f, 10, 0, "      -97."},
      {5000000.0f, 12, 0, "    5000000."},
      {3.40282347e38f, 12, 3, "************"},
      {1.0e-45f, 12, 3, "       0.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(f(c.v, c.w, c.d), c.want) << c.v << " F" << c.w << "." << c.d;
}

TEST(Numbers, FixedFieldsAgreeWithPrintfOnManyValues) {
  // The fast integer path against the C library's exact rounding.
  float v = 0.0001f;
  for (int k = 0; k < 200000; ++k) {
    v = std::nextafter(v * 1.0001f, 1e9f);
    char want[64];
    std::snprintf(want, sizeof want, "%12.3f", static_cast<double>(v));
    ASSERT_EQ(f(v, 12, 3), std::string(want).size() > 12 ? std::string(12, '*') : want) << v;
  }
}

TEST(Numbers, ExponentFields) {
  struct Case { float v; int w, d; const char* want; };
  const Case cases[] = {
      {123.456f, 12, 4, "  0.1235E+03"},
      {123.456f, 15, 3, "      0.123E+03"},
      {0.0f, 12, 4, "  0.0000E+00"},
      {12.5f, 15, 3, "      0.125E+02"},
      {1234.5f, 12, 4, "  0.1234E+04"},  // exact tie: to even
      {-0.001f, 12, 4, " -0.1000E-02"},
      {9.99996f, 12, 4, "  0.1000E+02"},
      {-123.456f, 10, 4, "-.1235E+03"},
      {3.40282347e38f, 12, 4, "  0.3403E+39"},
      {1.4e-45f, 12, 4, "  0.1401E-44"},
      {1.0f, 5, 4, "*****"},
  };
  for (const Case& c : cases) EXPECT_EQ(e(c.v, c.w, c.d), c.want) << c.v;
}

TEST(Numbers, FreeFormReals) {
  struct Case { float v; const char* want; };
  const Case cases[] = {
      {1.0f, "   1.000000    "},
      {12.5f, "   12.50000    "},
      {0.5f, "  0.5000000    "},
      {-1.0f, "  -1.000000    "},
      {1.0e8f, "  1.0000000E+08"},
      {0.0f, "  0.0000000E+00"},
      {-0.001f, " -1.0000000E-03"},
      {0.05f, "  5.0000000E-02"},
      {28.908f, "   28.90800    "},
      {-115.5721f, "  -115.5721    "},
      {1382.45f, "   1382.450    "},
      {9999999.0f, "   9999999.    "},
      {1.0e7f, "  1.0000000E+07"},
      {0.1f, "  0.1000000    "},
      {0.099999994f, "  9.9999990E-02"},
      {123456.78f, "   123456.8    "},
      {-0.125f, " -0.1250000    "},
  };
  for (const Case& c : cases) EXPECT_EQ(free_real(c.v), c.want) << c.v;
}

TEST(Numbers, NotANumberAndInfinity) {
  EXPECT_EQ(f(std::numeric_limits<float>::quiet_NaN(), 12, 3), "         NaN");
  EXPECT_EQ(f(std::numeric_limits<float>::infinity(), 12, 3), "    Infinity");
  EXPECT_EQ(f(-std::numeric_limits<float>::infinity(), 6, 1), "  -Inf");
  EXPECT_EQ(e(std::numeric_limits<float>::quiet_NaN(), 2, 1), "**");
}

}  // namespace
}  // namespace zarvo::textio
