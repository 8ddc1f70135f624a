/*
 * Checks the time, offset and number parsers alone, then sends small made-up downloads through
 * layout detection and the row reader. Both downloads are read into one output vector, so the
 * counts are sums over the two and the readings stand in reading order. The station list is parsed
 * apart from the rows.
 */
#include "realtime/readings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::realtime {
namespace {

TEST(Readings, TimesValuesAndOffsets) {
  ASSERT_TRUE(parse_time("2025-10-21T00:00:00Z"));
  EXPECT_EQ(parse_time("1970-01-02T00:00:00Z")->utc, 86400);
  // Midnight eight hours west of UTC is 08:00 UTC: the offset is subtracted, 0 - (-28800) = 28800.
  EXPECT_EQ(parse_time("1970-01-01T00:00:00-08:00")->utc, 8 * 3600);
  EXPECT_EQ(parse_time("1970-01-01T00:00:00-08:00")->offset, -8 * 3600);
  EXPECT_FALSE(parse_time("1970-01-01T00:00:00")->has_zone);
  // 2025 has no 29 February; the others have a blank for the T, an hour 25, a short offset and a
  // second Z.
  for (const char* bad : {"2025-02-29T00:00:00Z", "2025-10-21 00:00", "2025-10-21T25:00:00Z",
                          "2025-10-21T00:00:00+8", "2025-10-21T00:00:00ZZ"})
    EXPECT_FALSE(parse_time(bad)) << bad;
  EXPECT_EQ(parse_offset("UTC-04:00"), -4 * 3600);
  EXPECT_EQ(parse_offset("+05:30"), 5 * 3600 + 1800);
  EXPECT_EQ(parse_value("930."), 930.0);
  EXPECT_EQ(parse_value("3.550"), 3.55);
  for (const char* missing : {"", " ", "abc", "nan", "inf", "1e999", "1.2.3", "."})
    EXPECT_FALSE(parse_value(missing)) << missing;
}

TEST(Readings, RowsOfBothLayouts) {
  const std::string web =
      "\xEF\xBB\xBF ID,Date,Parameter/Param\xC3\xA8tre,Value/Valeur,Qualifier/Qualificatif,"
      "Symbol/Symbole,Approval/Approbation,Grade/Classification,Qualifiers/Qualificatifs\n"
      "08MF005,2025-10-21T00:00:00Z,46,3.550,,,Provisional/Provisoire,,\n"
      "08MF005,2025-10-21T00:00:00Z,47,721,,,Provisional/Provisoire,,\n"
      "08MF005,2025-10-21T00:05:00Z,47,-1,,,,,\n"
      "08MF005,2025-10-21T00:10:00Z,5,1,,,,,\n"
      "08MF005,2025-10-21T00:15,47,1,,,,,\n"
      "08MF005,2025-10-21T00:20:00,47,1,,,,,\n"
      "01AA001,2025-10-21T00:00:00Z,47,5,,,,,\n";
  // The literal is split after \xA9 because a hex escape takes in every hex digit after it, and
  // the b that follows is one.
  const std::string datamart =
      " ID,Date,Water Level / Niveau d'eau (m),Grade,Symbol / Symbole,QA/QC,"
      "Discharge / D\xC3\xA9"
      "bit (cms),Grade,Symbol / Symbole,QA/QC\r\n"
      "08mf005,2023-05-28T00:00:00-08:00,5.068,,,1,930.,,,1\r\n"
      "08MF005,2023-05-28T00:05:00-08:00,,,,1,1530,,,1\r\n";
  EXPECT_EQ(layout_of(web), Layout::kWebService);
  EXPECT_EQ(layout_of(datamart), Layout::kDatamart);
  EXPECT_EQ(layout_of("<html>"), Layout::kOther);
  const stationfiles::StationIndex stations({"08MF005"});
  std::vector<StationReadings> out(1);
  read_rows(web, Layout::kWebService, "web.csv", 0, stations, out);
  read_rows(datamart, Layout::kDatamart, "dm.csv", 1, stations, out);
  const StationReadings& s = out[0];
  // Six web rows and two datamart rows: the lower-case 08mf005 is the same station, and the
  // 01AA001 row is passed over.
  EXPECT_EQ(s.rows, 8);
  ASSERT_EQ(s.series[kFlow].size(), 3u);  // 721, 930, 1530 (a negative flow is missing)
  EXPECT_EQ(s.series[kFlow][0].offset, kNoOffset);
  EXPECT_EQ(s.series[kFlow][1].value, 930);
  EXPECT_EQ(s.series[kFlow][1].offset, -8 * 3600);
  ASSERT_EQ(s.series[kLevel].size(), 2u);
  EXPECT_EQ(s.problems[kBadParameter].count, 1);
  EXPECT_EQ(s.problems[kBadParameter].first,
            "web.csv, line 5: '08MF005,2025-10-21T00:10:00Z,5,1,,,,,'");
  // 00:15 has no seconds, so it is no time; 00:20:00 is a time without a zone and counts under the
  // other kind.
  EXPECT_EQ(s.problems[kBadTime].count, 1);
  EXPECT_EQ(s.problems[kNoOffsetGiven].count, 1);

  // The quoted name holds a comma, so a split at every comma would shift the province and the time
  // zone by one field.
  const auto list = read_station_list(
      "ID,Name / Nom,Latitude,Longitude,Prov/Terr,Timezone / Fuseau horaire\n"
      "01AD003,\"ST. FRANCIS RIVER AT OUTLET OF GLASIER LAKE, NB\",47.206610,-68.956940,NB,"
      "UTC-04:00\n");
  ASSERT_EQ(list.count("01AD003"), 1u);
  EXPECT_EQ(list.at("01AD003").province, "NB");
  EXPECT_EQ(list.at("01AD003").offset, -4 * 3600);
}

}  // namespace
}  // namespace zarvo::realtime
