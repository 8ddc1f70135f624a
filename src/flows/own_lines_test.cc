// The lines zarvo-realtime writes into supplementary files carry a mark
// after the value: zarvo's reader must read them exactly as the same lines
// without it, on both of its paths.
#include <gtest/gtest.h>

#include <string>

#include "flows/station_line.h"
#include "flows/station_lines.h"
#include "stationfiles/supplementary.h"

namespace zarvo::flows {
namespace {

TEST(OwnLines, ReadAsTheLinesWithoutTheirMark) {
  for (const char* value : {"721", "46.1", "0.873", "1530", "0.0005", "5.068", "46"}) {
    const stationfiles::DayValue v{stationfiles::parse_date("2024-02-29").value(), value};
    std::string own = stationfiles::own_line("05PC018", v);
    ASSERT_EQ(own.substr(own.size() - 2), "\r\n");
    own.resize(own.size() - 2);  // as a LineReader gives the record
    const std::string bare = "05PC018,2024-02-29," + std::string(value);

    StationFields general_own, general_bare, fast_own;
    EXPECT_EQ(decode_line(own, Pass::kSecond, general_own).outcome, textio::ReadOutcome::kOk);
    EXPECT_EQ(decode_line(bare, Pass::kSecond, general_bare).outcome, textio::ReadOutcome::kOk);
    const StationLines lines(Text<7>("05PC018"), Pass::kSecond);
    EXPECT_EQ(lines.fast(own, fast_own), StationLines::Kind::kDecoded) << own;
    for (const StationFields* f : {&general_own, &fast_own}) {
      EXPECT_EQ(f->station.view(), general_bare.station.view()) << own;
      EXPECT_EQ(f->YEAR, 2024);
      EXPECT_EQ(f->MONTH, 2);
      EXPECT_EQ(f->DAY, 29);
      EXPECT_EQ(f->FLOW, general_bare.FLOW) << own;
    }
  }
}

}  // namespace
}  // namespace zarvo::flows
