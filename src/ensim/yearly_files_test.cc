// The two yearly files written into memory: their headers line by line for
// each projection, the columns and rows through the output order, and the
// release file of a run without day rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar.h"
#include "ensim/header.h"
#include "ensim/output_order.h"
#include "ensim/pt2_writer.h"
#include "ensim/tb0_writer.h"
#include "io/out.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"

namespace zarvo::ensim {
namespace {

// Three lakes; the sub-basin list writes lake 3, then lake 1.
lakes::LakeTable three_lakes(std::vector<int32_t> positions = {3, 1}) {
  // The values are chosen so that each expected text below can be worked out by hand, and so that
  // each row of the table differs from the others. A column taken from the wrong lake therefore
  // shows in the output.
  lakes::LakeTable t = lakes::create_lake_table(3);
  const char* ids[3] = {"05PE006", "05PF063", "05PC018"};
  for (int32_t k = 1; k <= 3; ++k) {
    const std::size_t i = lakes::LakeTable::at(k);
    t.IDSTA[i] = ids[i];
    // Lake 3 stands at -97.5523, 52.7631 and lake 1 at -95.5523, 50.7631, which are the
    // coordinates the expected headers and level rows carry.
    t.XSTA[i] = -94.5523f - static_cast<float>(k);
    t.YSTA[i] = 49.7631f + static_cast<float>(k);
    // Quarters are exact in a float, so no rounding blurs the printed digits. Coefficient 1 of
    // lake 3 is 31 / 4 = 7.75, written 0.7750E+01. The release header shows coefficients 1 to 5;
    // the level rows show 7 and 8 as datum and depth, 37 / 4 = 9.25 and 38 / 4 = 9.5 for lake 3.
    for (int c = 1; c <= 8; ++c) t.coeff(c)[i] = static_cast<float>(10 * k + c) / 4.0f;
    // Units and type are set right-aligned in twelve characters, the width of a column in the
    // release header, and the expected lines count on these leading blanks.
    t.COLUMNUNITS[i] = "        m3/s";
    t.COLUMNTYPE[i] = "       float";
  }
  // The count is that of the output positions, not of the table's rows: with {3, 1} it is 2
  // although three lakes are filled in, and lake 2 appears in neither file.
  t.lake_count = static_cast<int32_t>(positions.size());
  for (std::size_t j = 0; j < positions.size(); ++j) t.NEW_LAKE[j] = positions[j];
  return t;
}

Year year_2004() {
  Year y;
  y.year = 2004;
  // Must agree with the year index under which fill_flows() stores its values, which is 1 too.
  y.index = 1;
  y.start_date = "2004/01/01";
  // 2004 is a leap year, so the release file gets 366 day rows and the last place of a year is
  // covered as well.
  y.day_count = run_calendar::days_in_year(2004);
  return y;
}

// Cuts the text at each CR LF and drops the pair. A text that ends with CR LF gives no empty last
// line, so the number of lines equals the number of records.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    // A fatal ASSERT cannot stand in a function that returns a value. The check only records the
    // failure, and the next line takes the remaining text as the last record so that the loop
    // ends.
    EXPECT_NE(end, std::string_view::npos) << "a record without CR LF";
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Lines `from` to `to` (1-based, both included).
std::vector<std::string> slice(const std::vector<std::string>& lines, std::size_t from,
                               std::size_t to) {
  // Cutting `to` lets a file that came out short fail the comparison instead of reading past its
  // end. `from` is not cut: it must be at least 1 and at most one past `to`, where the result is
  // empty.
  if (to > lines.size()) to = lines.size();
  return {lines.begin() + static_cast<std::ptrdiff_t>(from - 1),
          lines.begin() + static_cast<std::ptrdiff_t>(to)};
}

// One year of the three lakes: (100 k + d) / 8 on day d of lake k.
void fill_flows(series::DailySeries& s) {
  // ASSERT_TRUE leaves by a plain return, which is why this helper returns nothing and fills the
  // caller's series.
  ASSERT_TRUE(s.create(1, 3));
  for (int32_t k = 1; k <= 3; ++k)
    for (int32_t d = 1; d <= 366; ++d) s.set(1, d, k, static_cast<float>(100 * k + d) / 8.0f);
}

// Line 9 holds the clock's reading: only its shape can be known.
void expect_creation_date(const std::string& line) {
  // Twenty characters of label and seventeen of date and time. The check has to be fatal, since
  // the loop below indexes the line up to character 36.
  ASSERT_EQ(line.size(), 37u) << line;
  EXPECT_EQ(line.substr(0, 20), ":CreationDate       ");
  // D stands for any digit; the dashes, the colon and the two blanks must match as they are.
  const std::string shape = "DDDD-DD-DD  DD:DD";
  for (std::size_t i = 0; i < shape.size(); ++i)
    EXPECT_EQ(
        shape[i] == 'D' ? '0' <= line[20 + i] && line[20 + i] <= '9' : line[20 + i] == shape[i],
        true)
        << line;
}

const std::vector<std::string> kHeaderStart = {
    "########################################",
    ":FileType tb0  ASCII  EnSim 1.0         ",
    "#                                       ",
    "# DataType               Time Series    ",
    "#                                       ",
    ":Application             KESTRAVA       ",
    ":Version                 2.1.23         ",
    ":WrittenBy          Zarvo.exe                               "};

TEST(YearlyFiles, TheReleaseFileWritesItsColumnsAndRowsInOutputOrder) {
  const lakes::LakeTable table = three_lakes();
  series::DailySeries flows;
  fill_flows(flows);
  const HeaderTexts texts;
  const Year year = year_2004();
  io::Out out;
  write_tb0(out, {year, texts, OutputOrder(table), &flows});
  const std::vector<std::string> lines = lines_of(out.contents());
  // The LatLong header takes 36 lines, its ellipsoid line included, and one row per day follows.
  ASSERT_EQ(lines.size(), 36u + 366u);
  EXPECT_EQ(slice(lines, 1, 8), kHeaderStart);
  expect_creation_date(lines[8]);
  const std::vector<std::string> rest = {
      "#                                       ",
      "#---------------------------------------",
      ":SourceFile                   WSC flow_data                 ",
      "#                                       ",
      ":Name               ReservoirReleases                       ",
      "#                                       ",
      ":Projection         LatLong   ",
      ":Ellipsoid          WGS84     ",
      "#                                       ",
      ":StartDate          2004/01/01",
      ":StartTime          00:00:00.0",
      "#                                       ",
      ":DeltaT               24                ",
      "#                                       ",
      ":ColumnMetaData                         ",
      "   :ColumnUnits             m3/s        m3/s",
      "   :ColumnType             float       float",
      "   :ColumnName           05PC018     05PE006",
      "   :ColumnLocationX     -97.5523    -95.5523",
      "   :ColumnLocationY      52.7631     50.7631",
      "   :coeff1            0.7750E+01  0.2750E+01",
      "   :coeff2            0.8000E+01  0.3000E+01",
      "   :coeff3            0.8250E+01  0.3250E+01",
      "   :coeff4            0.8500E+01  0.3500E+01",
      "   :coeff5            0.8750E+01  0.3750E+01",
      ":EndColumnMetaData                      ",
      ":endHeader                              ",
      "                          37.625      12.625",  // day 1: lakes 3 and 1
      "                          37.750      12.750"};
  EXPECT_EQ(slice(lines, 10, 38), rest);
  EXPECT_EQ(lines.back(), "                          83.250      58.250");  // day 366
}

TEST(YearlyFiles, AReleaseFileWithoutDayRowsIsItsHeaderAlone) {
  const lakes::LakeTable table = three_lakes({1, 2, 3});
  const HeaderTexts texts;
  io::Out out;
  // A null series leaves out the day rows, while the header still lists its columns, here in the
  // table's own order.
  write_tb0(out, {year_2004(), texts, OutputOrder(table), nullptr});
  const std::vector<std::string> lines = lines_of(out.contents());
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[26], "   :ColumnName           05PE006     05PF063     05PC018");
  EXPECT_EQ(lines.back(), ":endHeader                              ");
}

TEST(YearlyFiles, TheLevelFileWritesOneRowPerPositionWithItsElevation) {
  const lakes::LakeTable table = three_lakes();
  const HeaderTexts texts;
  const Year year = year_2004();
  // The first value belongs to the first position, hence to lake 3, not to lake 1.
  const float elevation[2] = {250.5f, 251.25f};  // by output position
  io::Out out;
  write_pt2(out, {year, texts, OutputOrder(table), elevation});
  const std::vector<std::string> lines = lines_of(out.contents());
  ASSERT_EQ(lines.size(), 30u);
  std::vector<std::string> start = kHeaderStart;
  start[1] = ":FileType pt2  ASCII  EnSim 1.0         ";
  start[3] = "# DataType               EnSim PT2 Set  ";
  EXPECT_EQ(slice(lines, 1, 8), start);
  expect_creation_date(lines[8]);
  const std::vector<std::string> rest = {
      "#                                       ",
      "#---------------------------------------",
      ":SourceFile                   WSC flow_data                 ",
      "#                                       ",
      ":Name             Initial Lake Elevation",
      "#                                       ",
      ":Projection         LatLong   ",
      "#                                       ",
      " :SampleTime        2004/01/01  00:00:00.0",
      "#                                       ",
      ":AttributeName 1     StationName        ",
      ":AttributeType 1     text               ",
      ":AttributeName 2     InitialElevation   ",
      ":AttributeType 2     float              ",
      ":AttributeName 3     Datum              ",
      ":AttributeType 3     float              ",
      ":AttributeName 4     Depth              ",
      ":AttributeType 4     float              ",
      ":endHeader                              ",
      "  -97.5523   52.7631 \"05PC018\"      250.500       9.250       9.500",
      "  -95.5523   50.7631 \"05PE006\"      251.250       4.250       4.500"};
  EXPECT_EQ(slice(lines, 10, 30), rest);
}

TEST(YearlyFiles, EachProjectionHasItsBlockInBothFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> release_block;  // after :Projection, up to the # line
    std::vector<std::string> level_block;
    const char* location_x;  // of the release file
    const char* level_row;   // the level file's first row, up to its station
  };
  const std::string ellipsoid = ":Ellipsoid          WGS84     ";
  const std::string zone = ":Zone                         ";
  // The spelling matters: LatLong and LATLONG get their ellipsoid line in opposite files. Only
  // LatLong keeps four decimals; the others round to whole numbers, so -97.5523 becomes -98. and
  // 52.7631 becomes 53.
  const Case cases[] = {
      {"LatLong",
       {ellipsoid},
       {},
       "   :ColumnLocationX     -97.5523    -95.5523",
       "  -97.5523   52.7631 \"05PC018\""},
      {"LATLONG",
       {},
       {ellipsoid},
       "   :ColumnLocationX         -98.        -96.",
       "      -98.       53. \"05PC018\""},
      {"UTM",
       {ellipsoid, zone},
       {ellipsoid, zone},
       "   :ColumnLocationX         -98.        -96.",
       "      -98.       53. \"05PC018\""},
      {"PS",
       {ellipsoid},
       {},
       "   :ColumnLocationX         -98.        -96.",
       "      -98.       53. \"05PC018\""},
      {"CART",
       {},
       {},
       "   :ColumnLocationX         -98.        -96.",
       "      -98.       53. \"05PC018\""},
  };
  const lakes::LakeTable table = three_lakes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderTexts texts;
    texts.COORDSYS_TEMP = c.name;
    const float elevation[2] = {250.5f, 251.25f};
    io::Out release, level;
    write_tb0(release, {year_2004(), texts, OutputOrder(table), nullptr});
    write_pt2(level, {year_2004(), texts, OutputOrder(table), elevation});
    const std::vector<std::string> r = lines_of(release.contents());
    const std::vector<std::string> l = lines_of(level.contents());
    const std::size_t rn = c.release_block.size(), ln = c.level_block.size();
    // 35 lines are common to all projections; the block adds none for CART and two for UTM, which
    // makes 37.
    ASSERT_EQ(r.size(), 35u + rn);
    ASSERT_EQ(l.size(), 28u + ln + 2);  // and a row per position
    // The name is padded to ten characters, so a case's name may not be longer than that.
    EXPECT_EQ(r[15], ":Projection         " + std::string(c.name) +
                         std::string(10 - std::string_view(c.name).size(), ' '));
    EXPECT_EQ(slice(r, 17, 16 + rn), c.release_block);
    EXPECT_EQ(r[16 + rn], "#                                       ");
    // Everything after the block moves down by its length, so the fixed indexes are shifted by rn
    // here and by ln for the level file.
    EXPECT_EQ(r[26 + rn], c.location_x);
    EXPECT_EQ(slice(l, 17, 16 + ln), c.level_block);
    EXPECT_EQ(l[16 + ln], "#                                       ");
    // Thirty characters hold two coordinates of ten, a blank and the quoted seven-letter station;
    // the elevation after them is left to the test above.
    EXPECT_EQ(l[28 + ln].substr(0, 30), c.level_row);
  }
}

}  // namespace
}  // namespace zarvo::ensim
