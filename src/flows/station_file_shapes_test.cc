// The station files as zarvo-hydat writes them (stationfiles/) and as the
// reader's fast path takes them: every day line of the values the survey
// keeps (three significant digits) is decoded without a second look, to the
// fields the general decoder gives and the value written.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "flows/station_lines.h"
#include "io/out.h"
#include "stationfiles/daily_flow_file.h"

namespace zarvo::flows {
namespace {

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.emplace_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(StationFileShapes, EveryDayLineWrittenTakesTheFastPath) {
  const float values[] = {1.02f,  0.934f,  15200.0f, 0.001f, 0.0f,  14.9f,
                          3.0e6f, 0.0123f, 123.0f,   -2.5f,  91.8f, 1.0e-3f};
  stationfiles::MonthDays month;
  month.YEAR = 1996;
  month.MONTH = 2;
  month.NO_DAYS = 29;
  for (int d = 0; d < month.NO_DAYS; ++d) {
    month.FLOW[d] = values[d % std::size(values)];
    month.has_flow[d] = d % 7 != 3;
  }
  month.SYMBOL[0] = "B";
  month.SYMBOL[3] = "E";  // a symbol without a value
  month.SYMBOL[5] = "A";
  for (char param : {stationfiles::kFlowParam, stationfiles::kLevelParam}) {
    io::Out out;
    stationfiles::write_daily_flow_header(out, "05AA008", "A RIVER");
    stationfiles::FlowTexts texts;
    stationfiles::write_daily_flow_month(out, "05AA008", month, &texts, param);
    const std::vector<std::string> lines = lines_of(out.contents());
    ASSERT_EQ(lines.size(), 2u + 29u);
    EXPECT_EQ(lines[1], stationfiles::kDailyFlowHeader);

    const StationLines station(Text<7>("05AA008"), Pass::kFirst);
    for (int d = 0; d < month.NO_DAYS; ++d) {
      const std::string& line = lines[static_cast<std::size_t>(2 + d)];
      StationFields fast, general;
      ASSERT_EQ(station.fast(line, fast), StationLines::Kind::kDecoded) << line;
      ASSERT_EQ(decode_line(line, Pass::kFirst, general).outcome, textio::ReadOutcome::kOk) << line;
      EXPECT_EQ(fast.text.view(), general.text.view()) << line;
      EXPECT_EQ(fast.text.view().substr(0, 1), std::string_view(&param, 1)) << line;
      EXPECT_EQ(fast.YEAR, 1996) << line;
      EXPECT_EQ(fast.MONTH, 2) << line;
      EXPECT_EQ(fast.DAY, d + 1) << line;
      EXPECT_EQ(fast.FLOW, general.FLOW) << line;
      if (month.has_flow[d]) {
        EXPECT_EQ(fast.FLOW, month.FLOW[d]) << line;
      }
    }
  }
}

}  // namespace
}  // namespace zarvo::flows
