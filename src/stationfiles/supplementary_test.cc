#include "stationfiles/supplementary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarvo::stationfiles {
namespace {

int64_t day(const char* date) { return parse_date(date).value(); }

TEST(Supplementary, DatesAreGregorian) {
  EXPECT_EQ(day("1970-01-01"), 0);
  EXPECT_EQ(date_text(day("2024-02-29")), "2024-02-29");
  EXPECT_EQ(day("2024-03-01") - day("2024-02-28"), 2);
  EXPECT_EQ(day("2100-03-01") - day("2100-02-28"), 1);
  EXPECT_EQ(parse_date("2023-02-29"), std::nullopt);
  EXPECT_EQ(parse_date("2023-13-01"), std::nullopt);
  EXPECT_EQ(parse_date("2023-1-01"), std::nullopt);
  EXPECT_EQ(date_text(day("1969-12-31")), "1969-12-31");
  EXPECT_EQ(supplementary_name(Series::kFlow, "05PC018"), "Flow_05PC018.csv");
  EXPECT_EQ(supplementary_name(Series::kLevel, "05PC018"), "Level_05PC018.csv");
}

TEST(Supplementary, MergeKeepsTheUsersLinesAndReplacesItsOwn) {
  // The user's lines: a header of their own, LF line ends, a comment, a row
  // of another station, a day of their own, a last line without its end;
  // own lines of an earlier run, one to be revised and one the new values
  // do not reach.
  const std::string before =
      "ID,Date,Flow (typed)\n"
      "05PC018,2025-10-01,5.5,zarvo-realtime\r\n"
      "# my notes\n"
      "05pc018,2025-10-03,7.25\n"
      "05PC018,2025-10-02,6.1,zarvo-realtime\r\n"
      "01AA001,2025-10-02,1\n"
      "05PC018,2025-10-09,9";
  const std::vector<DayValue> values = {{day("2025-10-02"), "6.2"},
                                        {day("2025-10-03"), "7.3"},
                                        {day("2025-10-05"), "8.00"},
                                        {day("2025-10-12"), "12.0"}};
  MergeCounts c;
  const std::string after = merge_lines(before, Series::kFlow, "05PC018", values, c);
  EXPECT_EQ(after,
            "ID,Date,Flow (typed)\n"
            "# my notes\n"
            "05PC018,2025-10-01,5.5,zarvo-realtime\r\n"
            "05PC018,2025-10-02,6.2,zarvo-realtime\r\n"
            "05pc018,2025-10-03,7.25\n"
            "01AA001,2025-10-02,1\n"
            "05PC018,2025-10-05,8.00,zarvo-realtime\r\n"
            "05PC018,2025-10-09,9\r\n"
            "05PC018,2025-10-12,12.0,zarvo-realtime\r\n");
  EXPECT_EQ(c.added, 2);
  EXPECT_EQ(c.replaced, 1);
  EXPECT_EQ(c.users, 1);

  // Merged again: the same bytes.
  MergeCounts again;
  EXPECT_EQ(merge_lines(after, Series::kFlow, "05PC018", values, again), after);
  EXPECT_EQ(again.same, 3);
  EXPECT_EQ(again.added, 0);

  // A file made anew.
  MergeCounts fresh;
  EXPECT_EQ(
      merge_lines(std::nullopt, Series::kLevel, "05PC018", {{day("2024-02-29"), "5.068"}}, fresh),
      "ID,Date,Level\r\n05PC018,2024-02-29,5.068,zarvo-realtime\r\n");
}

TEST(Supplementary, LastFlowOfAnExport) {
  const std::string file =
      "Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - X\r\n"
      " ID,PARAM,Date,Flow,SYM\r\n"
      "05AA008,1,2024/12/30,1.5,\r\n"
      "05AA008,1,2024/12/31,1.38,B\r\n"
      "05AA008,1,2025/01/01,,\r\n"
      "05AA008,2,2025/03/01,1.281,\r\n"
      "05XX008,1,2025/03/01,1.281,\r\n";
  EXPECT_EQ(last_export_flow_day(file, "05aa008"), day("2024-12-31"));
  EXPECT_EQ(last_export_flow_day(file, "01AA001"), std::nullopt);
}

}  // namespace
}  // namespace zarvo::stationfiles
