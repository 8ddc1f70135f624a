#include "stationfiles/daily_flow_file.h"

#include <gtest/gtest.h>

#include <string>

#include "io/out.h"

namespace zarvo::stationfiles {
namespace {

std::string flow_text(double stored) {
  char buf[kFlowChars];
  return std::string(buf, format_flow(buf, static_cast<float>(stored)));
}

TEST(FormatFlow, ShortestFixedFormThatReadsBackToTheSameFloat) {
  // HYDAT keeps single-precision values in double columns.
  struct Case {
    double stored;
    const char* text;
  } cases[] = {
      {1.01999998092651, "1.02"},
      {0.9340000152587892, "0.934"},
      {0.0010000000474974513, "0.001"},
      {15200.0, "15200"},
      {14.899999618530277, "14.9"},
      {0.0, "0"},
      {3.0e9, "3000000000"},     // large: digits, never an exponent
      {1.0e-7, "0.0000001"},     // small: decimals, never an exponent
      {16777217.0, "16777216"},  // what the float holds, not the double
      {-2.5, "-2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(flow_text(c.stored), c.text) << c.stored;
  // The widest value of all fits the room format_flow promises.
  char buf[kFlowChars];
  EXPECT_LE(format_flow(buf, -1.4e-45f) - buf, static_cast<long>(kFlowChars));
  EXPECT_LE(format_flow(buf, -3.4028235e38f) - buf, static_cast<long>(kFlowChars));
}

TEST(FormatFlow, TextsFoundAgainAreTheTextsMade) {
  // Values met again and again, values sharing a slot, texts too long to
  // keep, and zero, the text every slot starts with.
  FlowTexts texts;
  uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1664525u + 1013904223u;
    float v;
    switch (i % 4) {
      case 0:
        v = static_cast<float>(state % 5000) / 100.0f;
        break;  // 0 .. 49.99
      case 1:
        v = static_cast<float>(state % 300) * 1000.0f;
        break;  // 0 .. 299000
      case 2:
        v = static_cast<float>(state) * 1.0e-12f;
        break;  // long texts
      default:
        v = i % 8 == 3 ? 0.0f : -static_cast<float>(state % 97) / 7.0f;
    }
    char want[kFlowChars], got[kFlowChars];
    std::string_view a(want, static_cast<std::size_t>(format_flow(want, v) - want));
    std::string_view b(got, static_cast<std::size_t>(texts.format(got, v) - got));
    ASSERT_EQ(b, a) << v;
  }
}

TEST(DailyFlowFile, MonthLinesWithEmptyValuesAndSymbols) {
  MonthDays row;
  row.YEAR = 2000;
  row.MONTH = 2;
  row.NO_DAYS = 29;
  for (int d = 0; d < 29; ++d) {
    row.FLOW[d] = 1.5f + static_cast<float>(d);
    row.has_flow[d] = true;
  }
  row.has_flow[2] = false;  // no value, no symbol
  row.has_flow[3] = false;  // no value, a symbol
  row.SYMBOL[3] = "B";
  row.SYMBOL[28] = "E";
  io::Out out;
  write_daily_flow_header(out, "05AA008", "OLDMAN RIVER NEAR WALDRON'S CORNER");
  EXPECT_EQ(write_daily_flow_month(out, "05AA008", row), 29);
  std::string text(out.contents());
  EXPECT_EQ(text.substr(0, 83 + 25 + 27 * 2),
            "Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - OLDMAN RIVER NEAR WALDRON'S CORNER\r\n"
            " ID,PARAM,Date,Flow,SYM\r\n"
            "05AA008,1,2000/02/01,1.5,\r\n"
            "05AA008,1,2000/02/02,2.5,\r\n");
  EXPECT_NE(text.find("\r\n05AA008,1,2000/02/03,,\r\n05AA008,1,2000/02/04,,B\r\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\n05AA008,1,2000/02/29,29.5,E\r\n"));
  EXPECT_EQ(daily_flow_file_name("05AA008"), "05AA008_Daily_Flow_ts.csv");
  // A name that HYDAT does not give, or one holding line ends, keeps the
  // title one line.
  EXPECT_EQ(daily_flow_title("05AA008", ""), "Daily Discharge (m3/s) (PARAM = 1) - 05AA008");
  EXPECT_EQ(daily_flow_title("05AA008", "A\r\n05AA008,1,2000/01/01,5,"),
            "Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - A  05AA008,1,2000/01/01,5,");
}

}  // namespace
}  // namespace zarvo::stationfiles
