// The year loop and the yearly release (tb0) and level (pt2) files, end to
// end with the real binary: whole files compared, the creation date by shape.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

// Runs the real program on small lake tables and station files, then checks the files it leaves,
// its console output, log and exit status. The expected yearly files are built here: header_top
// gives the shared lines, tb0_header and pt2 complete them, and rows adds the day rows. masked
// swaps the clock in a file read back for the mark that header_top carries, so whole files compare
// as strings. kMetadata and kLakeRows show the lakes of kTwoLakes as the release and level files
// print them, so the three must change together.
const std::string kTwoLakes = rules_table({
    "-97.1234,49.8765,4,01AB001,0,0,0,0,0,254,250,5",
    "-101.5,53.25,31,01AB002,2.5,1.5,0.125,-0.0001,1e-5,310.25,305,6.5",
});

// The creation-date line holds the clock: checked by its shape, then masked.
std::string masked(const std::string& file) {
  // The pattern takes in the two blanks between date and time and the CRLF, so a change in spacing
  // or line end fails here.
  static const std::regex creation(":CreationDate       \\d{4}-\\d{2}-\\d{2}  \\d{2}:\\d{2}\r\n");
  // Without this check a malformed date would pass through the replacement untouched and show up
  // merely as a difference between two long texts. The first 600 characters are enough to see the
  // header.
  EXPECT_TRUE(std::regex_search(file, creation)) << file.substr(0, 600);
  // The replacement puts back the CRLF that the pattern consumed; its text must equal the creation
  // line in header_top.
  return std::regex_replace(file, creation, ":CreationDate       <clock>\r\n");
}

// Header lines 1 to 16, where the two files differ in three lines only.
std::vector<std::string> header_top(const std::string& type, const std::string& data,
                                    const std::string& name, const std::string& projection) {
  // The lines carry no line ends; the callers append their own lines and pass the whole list to
  // crlf. Trailing blanks count, since the files are compared character by character.
  return {"########################################",
          type,
          "#                                       ",
          data,
          "#                                       ",
          ":Application             KESTRAVA       ",
          ":Version                 2.1.23         ",
          ":WrittenBy          Zarvo.exe                               ",
          ":CreationDate       <clock>",
          "#                                       ",
          "#---------------------------------------",
          ":SourceFile                   WSC flow_data                 ",
          "#                                       ",
          name,
          "#                                       ",
          ":Projection         " + projection};
}

// Builds the header in file order: the shared top, the projection block straight after the
// :Projection line, the time lines, then the column metadata between its opening and closing
// lines. The block may be empty. The year appears in :StartDate alone, and day rows are appended
// by the caller.
std::string tb0_header(int year, const std::vector<std::string>& projection_block,
                       const std::string& projection, const std::vector<std::string>& metadata) {
  std::vector<std::string> lines = header_top(
      ":FileType tb0  ASCII  EnSim 1.0         ", "# DataType               Time Series    ",
      ":Name               ReservoirReleases                       ", projection);
  lines.insert(lines.end(), projection_block.begin(), projection_block.end());
  for (const std::string& l : std::vector<std::string>{
           "#                                       ",
           ":StartDate          " + std::to_string(year) + "/01/01",
           ":StartTime          00:00:00.0", "#                                       ",
           ":DeltaT               24                ", "#                                       ",
           ":ColumnMetaData                         "})
    lines.push_back(l);
  lines.insert(lines.end(), metadata.begin(), metadata.end());
  lines.push_back(":EndColumnMetaData                      ");
  lines.push_back(":endHeader                              ");
  return crlf(lines);
}

// One 12-character column per lake, in table order. The five coefficients are printed with a
// mantissa below one, so 2.5 becomes 0.2500E+01 and -0.0001 becomes -0.1000E-03. The last three
// numbers of a table row are not here; they appear in kLakeRows.
const std::vector<std::string> kMetadata = {
    "   :ColumnUnits             m3/s        m3/s", "   :ColumnType             float       float",
    "   :ColumnName           01AB001     01AB002", "   :ColumnLocationX     -97.1234   -101.5000",
    "   :ColumnLocationY      49.8765     53.2500", "   :coeff1            0.0000E+00  0.2500E+01",
    "   :coeff2            0.0000E+00  0.1500E+01", "   :coeff3            0.0000E+00  0.1250E+00",
    "   :coeff4            0.0000E+00 -0.1000E-03", "   :coeff5            0.0000E+00  0.1000E-04",
};
const std::vector<std::string> kLatLong = {":Ellipsoid          WGS84     "};

// Day rows: -1.000 everywhere but the given (day, position) values.
std::string rows(int days, int positions,
                 const std::map<std::pair<int, int>, std::string>& values) {
  // Days and positions both count from 1, so {60, 1} is the first column on the 60th day of the
  // year. Each row is 20 blanks, 12 characters per position and a CRLF.
  std::string s;
  for (int d = 1; d <= days; ++d) {
    s += std::string(20, ' ');
    for (int j = 1; j <= positions; ++j) {
      auto it = values.find({d, j});
      std::string v = it == values.end() ? "-1.000" : it->second;
      // Right-aligns the value: "100.000" has 7 characters and gets 5 blanks. A value may have at
      // most 12 characters, because the subtraction is unsigned and would wrap to a huge count.
      s += std::string(12 - v.size(), ' ') + v;
    }
    s += "\r\n";
  }
  return s;
}

// Builds the complete level file, since its lake rows follow :endHeader directly. For a given
// table and projection, years differ in the :SampleTime line alone.
std::string pt2(int year, const std::vector<std::string>& projection_block,
                const std::string& projection, const std::vector<std::string>& lake_rows) {
  std::vector<std::string> lines = header_top(
      ":FileType pt2  ASCII  EnSim 1.0         ", "# DataType               EnSim PT2 Set  ",
      ":Name             Initial Lake Elevation", projection);
  lines.insert(lines.end(), projection_block.begin(), projection_block.end());
  for (const std::string& l : std::vector<std::string>{
           "#                                       ",
           " :SampleTime        " + std::to_string(year) + "/01/01  00:00:00.0",
           "#                                       ", ":AttributeName 1     StationName        ",
           ":AttributeType 1     text               ", ":AttributeName 2     InitialElevation   ",
           ":AttributeType 2     float              ", ":AttributeName 3     Datum              ",
           ":AttributeType 3     float              ", ":AttributeName 4     Depth              ",
           ":AttributeType 4     float              ", ":endHeader                              "})
    lines.push_back(l);
  lines.insert(lines.end(), lake_rows.begin(), lake_rows.end());
  return crlf(lines);
}

// Two 10-character coordinates, the quoted station name, then three 12-character numbers: initial
// elevation, datum and depth, in the order of the attributes that pt2 lists.
const std::vector<std::string> kLakeRows = {
    "  -97.1234   49.8765 \"01AB001\"      254.000     250.000       5.000",
    " -101.5000   53.2500 \"01AB002\"      310.250     305.000       6.500",
};

// The leap year 2000 lies between two common years, so row counts and day numbers have to change
// and change back: 365, 366 and 365 rows.
TEST(YearlyFiles, ThreeYearsOfTwoLakes) {
  Project p;
  p.write("lake_rules.csv", kTwoLakes);
  // The dates sit on the edges of the years. In 2000, February 29 is day 31 + 29 = 60 and December
  // 31 is day 366, which are the keys expected below.
  p.write(
      "01AB001_Daily_Flow_ts.csv",
      crlf({" ID,PARAM,Date,Flow,SYM", "01AB001,1,1999/01/01,1.5,", "01AB001,1,2000/02/29,2.25,B",
            "01AB001,1,2000/12/31,3,", "01AB001,1,2001/12/31,4.1255,"}));
  // The second lake uses the other station layout, with no PARAM column and with hyphens in the
  // date. Its one flow, on March 1, is day 61 of 2000, so its column stays at -1.000 throughout
  // 1999 and 2001.
  p.write("Flow_01AB002.csv", crlf({"ID,Date,Flow", "01AB002,2000-03-01,100"}));
  // A file the program has no part in; it must still be there unchanged after the run.
  p.write(p.root() / "resrl" / "notes.txt", "keep me");
  RunResult r = p.run(answers(1999, 2001));
  ASSERT_EQ(r.status, 0) << r.specified_err;

  std::string resrl = (p.root() / "resrl").string(), level = (p.root() / "level").string();
  EXPECT_EQ(
      masked(p.read(resrl + "/19990101_rel.tb0")),
      tb0_header(1999, kLatLong, "LatLong   ", kMetadata) + rows(365, 2, {{{1, 1}, "1.500"}}));
  EXPECT_EQ(masked(p.read(resrl + "/20000101_rel.tb0")),
            tb0_header(2000, kLatLong, "LatLong   ", kMetadata) +
                rows(366, 2, {{{60, 1}, "2.250"}, {{61, 2}, "100.000"}, {{366, 1}, "3.000"}}));
  EXPECT_EQ(masked(p.read(resrl + "/20010101_rel.tb0")),
            tb0_header(2001, kLatLong, "LatLong   ", kMetadata) +
                rows(365, 2, {{{365, 1}, "4.126"}}));  // 4.1255 is stored as 4.12550020
  // The projection block is empty here: under LatLong the release file has an :Ellipsoid line and
  // the level file has none. The lake rows come from the table and are the same in all three
  // years.
  for (int year : {1999, 2000, 2001})
    EXPECT_EQ(masked(p.read(level + "/" + std::to_string(year) + "0101_ill.pt2")),
              pt2(year, {}, "LatLong   ", kLakeRows));
  EXPECT_EQ(p.read(p.root() / "resrl" / "notes.txt"), "keep me");
  EXPECT_FALSE(p.exists(p.root() / "level" / "20020101_ill.pt2"));

  // The run log: per year the tilde line, year_now, and the two close reports.
  std::vector<std::string> log = lines_of(p.read("Zarvo_info.txt"));
  // Three years of four records make 12. The log must hold at least that many lines for this
  // iterator arithmetic to be valid.
  std::vector<std::string> tail(log.end() - 12, log.end());
  std::vector<std::string> want;
  for (int year : {1999, 2000, 2001}) {
    std::string y = std::to_string(year);
    want.push_back(" " + std::string(45, '~'));
    want.push_back(" year_now=        " + y);
    // Both file names have 28 characters. The close report of unit 999 gives the name 30 places,
    // hence two trailing blanks, while that of unit 900 pads it further.
    want.push_back(" Closed unit          900  Filename=  ..\\..\\resrl\\" + y +
                   "0101_rel.tb0            ");
    want.push_back(" Closed unit          999  Filename=  ..\\..\\level\\" + y + "0101_ill.pt2  ");
  }
  EXPECT_EQ(tail, want);
  // The console announces each year and reports each file.
  EXPECT_TRUE(has_lines(
      r.out, {"", " " + std::string(45, '~'), " year_now=        2000", "",
              " Opened unit=         900  filename=..\\..\\resrl\\20000101_rel.tb0            ",
              " Closed unit          900  Filename=  ..\\..\\resrl\\20000101_rel.tb0            ",
              "", " Opened unit=         999  filename=..\\..\\level\\20000101_ill.pt2            ",
              " Closed unit          999  Filename=  ..\\..\\level\\20000101_ill.pt2  "}));
  // No scratch file is left in the working folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(p.wsc()))
    names.push_back(e.path().filename().string());
  // A directory iterator returns entries in no set order, so the names are sorted before
  // comparing. Byte order puts digits first, then capitals, then small letters, and the expected
  // list follows it.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"01AB001_Daily_Flow_ts.csv", "Flow_01AB002.csv",
                                             "Zarvo_info.txt", "lake_rules.csv"}));
}

// The order file lists lakes 3, 1 and 3, so lake 3 fills two columns and lake 2 none. This shows
// that repeats are kept and unlisted lakes left out, in the second year as in the first.
TEST(YearlyFiles, SubBasinOrderHoldsInEveryYear) {
  Project p;
  p.write("lake_rules.csv",
          rules_table({"1,2,1,A000001,0,0,0,0,0,1,1,1", "1,2,2,A000002,0,0,0,0,0,2,2,2",
                       "1,2,3,A000003,0,0,0,0,0,3,3,3"}));
  p.write("sub_basin_lakes.txt", "3\n1\n3\n");
  // Each lake gets flows that identify it: lake k has k times 10 on January k of 1988 and k.5 on
  // the last day of 1989. For lake 3 that is 30 on January 3 and 3.5 on December 31.
  for (int k : {1, 2, 3}) {
    std::string id = "A00000" + std::to_string(k);
    p.write(id + "_Daily_Flow_ts.csv",
            crlf({"h", id + ",1,1988/01/0" + std::to_string(k) + "," + std::to_string(k) + "0,",
                  id + ",1,1989/12/31," + std::to_string(k) + ".5,"}));
  }
  RunResult r = p.run(answers(1988, 1989));
  ASSERT_EQ(r.status, 0) << r.specified_err;
  std::string y1988 = p.read(p.root() / "resrl" / "19880101_rel.tb0");
  std::string y1989 = p.read(p.root() / "resrl" / "19890101_rel.tb0");
  for (const std::string* f : {&y1988, &y1989})
    EXPECT_TRUE(has_lines(*f, {"   :ColumnName           A000003     A000001     A000003"}));
  // The rows of January 1 to 3. Lake 1's 10 stands in the middle column, lake 2's 20 appears
  // nowhere, and lake 3's 30 stands in both outer columns.
  EXPECT_TRUE(has_lines(y1988, {std::string(20, ' ') + "      -1.000      10.000      -1.000",
                                std::string(20, ' ') + "      -1.000      -1.000      -1.000",
                                std::string(20, ' ') + "      30.000      -1.000      30.000"}));
  EXPECT_EQ(lines_of(y1989).back(), std::string(20, ' ') + "       3.500       1.500       3.500");
  EXPECT_EQ(lines_of(p.read(p.root() / "level" / "19890101_ill.pt2")).back(),
            "    1.0000    2.0000 \"A000003\"        3.000       3.000       3.000");
}

// The system's name is matched with its case: "LATLONG" and "utm" are copied to the :Projection
// line but get other blocks than "LatLong" and "UTM". The two file types also differ, as LatLong
// has the ellipsoid in the release file alone and LATLONG in the level file alone. LatLong prints
// coordinates with four decimals, so 600000.0000, at 11 characters, fits the release file's 12
// places but turns to asterisks in the level file's 10. The other systems print no decimals.
TEST(YearlyFiles, ProjectionBlocksAndCoordinateFieldsByCoordinateSystem) {
  struct Case {
    const char* answer;  // empty: the default LatLong
    std::string projection;
    std::vector<std::string> tb0_block, pt2_block;
    std::string location_x, pt2_row;
  };
  const std::string ellipsoid = ":Ellipsoid          WGS84     ";
  const std::string zone = ":Zone                         ";
  const std::vector<Case> cases = {
      {"",
       "LatLong   ",
       {ellipsoid},
       {},
       "   :ColumnLocationX  600000.0000",
       "**********   45.0000 \"01AB001\"      254.000     250.000       5.000"},
      {"UTM",
       "UTM       ",
       {ellipsoid, zone},
       {ellipsoid, zone},
       "   :ColumnLocationX      600000.",
       "   600000.  5523000. \"01AB001\"      254.000     250.000       5.000"},
      {"PS",
       "PS        ",
       {ellipsoid},
       {},
       "   :ColumnLocationX      600000.",
       "   600000.  5523000. \"01AB001\"      254.000     250.000       5.000"},
      {"CART",
       "CART      ",
       {},
       {},
       "   :ColumnLocationX      600000.",
       "   600000.  5523000. \"01AB001\"      254.000     250.000       5.000"},
      {"LATLONG",
       "LATLONG   ",
       {},
       {ellipsoid},
       "   :ColumnLocationX      600000.",
       "   600000.  5523000. \"01AB001\"      254.000     250.000       5.000"},
      {"utm",
       "utm       ",
       {},
       {},
       "   :ColumnLocationX      600000.",
       "   600000.  5523000. \"01AB001\"      254.000     250.000       5.000"},
  };
  for (const Case& c : cases) {
    Project p;
    // The first lake's y decides: a northing asks for the system, 45.0 does not.
    const char* y = *c.answer ? "5523000" : "45.0";
    p.write("lake_rules.csv",
            rules_table({std::string("600000,") + y + ",4,01AB001,0,0,0,0,0,254,250,5"}));
    // The system's name is an extra input line, supplied just when the northing makes the program
    // ask for it. In the default case it is left out, so the lines after it still meet the
    // questions they are meant for.
    std::string input = std::string("n\n\n2001\n2001\n1\n") +
                        (*c.answer ? std::string(c.answer) + "\n" : "") + "\n";
    RunResult r = p.run(input);
    ASSERT_EQ(r.status, 0) << c.answer << r.specified_err;
    std::string tb0 = p.read(p.root() / "resrl" / "20010101_rel.tb0");
    std::vector<std::string> want = {":Projection         " + c.projection};
    // The lines that follow the block in the file are part of the expected list, so the check also
    // covers where the block ends. An empty block puts the "#" line right after :Projection.
    want.insert(want.end(), c.tb0_block.begin(), c.tb0_block.end());
    want.push_back("#                                       ");
    want.push_back(":StartDate          2001/01/01");
    EXPECT_TRUE(has_lines(tb0, want)) << c.answer;
    EXPECT_TRUE(has_lines(tb0, {c.location_x})) << c.answer;
    std::string level = p.read(p.root() / "level" / "20010101_ill.pt2");
    // Assigning a new list drops the release file's lines before the level file's are collected.
    want = {":Projection         " + c.projection};
    want.insert(want.end(), c.pt2_block.begin(), c.pt2_block.end());
    want.push_back("#                                       ");
    want.push_back(" :SampleTime        2001/01/01  00:00:00.0");
    EXPECT_TRUE(has_lines(level, want)) << c.answer;
    EXPECT_EQ(lines_of(level).back(), c.pt2_row) << c.answer;
  }
}

TEST(YearlyFiles, OtherTablesWriteToTheirOwnFolders) {
  struct Case {
    int choice;
    const char* table;
    const char* resrl;
    const char* level;
    // For level_natural the path takes 20 of the 30 places, which leaves "20050101_i". The file on
    // disk still has its full name, as the existence check shows.
    std::string pt2_close;  // only 30 characters of the name
  };
  const Case cases[] = {
      {2, "lake_rules_mrbhm.csv", "resrl_mrbhm", "level_mrbhm",
       "..\\..\\level_mrbhm\\20050101_ill"},
      {3, "lake_rules_natural.csv", "resrl_natural", "level_natural",
       "..\\..\\level_natural\\20050101_i"},
  };
  for (const Case& c : cases) {
    Project p;
    p.write(c.table, kTwoLakes);
    // The program does not create its output folders, so the test has to make both before the run.
    fs::create_directories(p.root() / c.resrl);
    fs::create_directories(p.root() / c.level);
    RunResult r = p.run(answers(2005, 2005, c.choice));
    ASSERT_EQ(r.status, 0) << r.specified_err;
    EXPECT_TRUE(p.exists(p.root() / c.resrl / "20050101_rel.tb0"));
    EXPECT_TRUE(p.exists(p.root() / c.level / "20050101_ill.pt2"));
    EXPECT_TRUE(has_lines(r.out, {" Closed unit          999  Filename=  " + c.pt2_close}));
    EXPECT_EQ(lines_of(p.read("Zarvo_info.txt")).back(),
              " Closed unit          999  Filename=  " + c.pt2_close);
  }
}

TEST(YearlyFiles, MissingOutputFolders) {
  {  // No resrl folder for table 3: four records, the stop, nothing written.
    Project p;
    p.write("lake_rules_natural.csv", kTwoLakes);
    // With the level folder present, the missing release folder is the one cause of the stop.
    fs::create_directories(p.root() / "level_natural");
    RunResult r = p.run(answers(2005, 2006, 3));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.specified_err, "in write_r2c @ 83\r\n");
    // This name has 36 characters, so 24 blanks fill it up to the 60 of the error record.
    std::string name = "..\\..\\resrl_natural\\20050101_rel.tb0";
    std::vector<std::string> lines = lines_of(r.out);
    std::vector<std::string> tail(lines.end() - 5, lines.end());
    EXPECT_EQ(tail[0], " Error opening " + name + std::string(60 - name.size(), ' '));
    EXPECT_EQ(tail[1], "  on unit=         900");
    // The error number depends on the system, so the test accepts any positive number without
    // leading zeros. The length check that follows fixes the field: 6 characters up to the equals
    // sign and 13 for the blanks and the number.
    EXPECT_TRUE(std::regex_match(tail[2], std::regex(" ios = +[1-9][0-9]*"))) << tail[2];
    EXPECT_EQ(tail[2].size(), 19u);
    EXPECT_EQ(tail[3], " Do you have the \\resrl directory?");
    EXPECT_EQ(tail[4], "");
    EXPECT_TRUE(fs::is_empty(p.root() / "level_natural"));
  }
  {  // No level folder: the year's tb0 is written and kept, three records, the stop.
    Project p(false);
    p.write("lake_rules.csv", kTwoLakes);
    RunResult r = p.run(answers(2005, 2006));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.specified_err, "in write_r2c @ 83\r\n");
    std::vector<std::string> lines = lines_of(r.out);
    // One record fewer than for the release file, because the question about the \resrl directory
    // is not asked here. The unchecked tail[2] is the place of the ios record.
    std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail[0].substr(0, 40), " Error opening ..\\..\\level\\20050101_ill.");
    EXPECT_EQ(tail[1], "  on unit=         999");
    EXPECT_EQ(tail[3], "");
    EXPECT_TRUE(p.exists(p.root() / "resrl" / "20050101_rel.tb0"));
    // The stop comes in the first year, so the second is never begun.
    EXPECT_FALSE(p.exists(p.root() / "resrl" / "20060101_rel.tb0"));
    // The log ends with the release file's close report; the failed open is reported on the
    // console and adds no record after it.
    EXPECT_EQ(lines_of(p.read("Zarvo_info.txt")).back(),
              " Closed unit          900  Filename=  ..\\..\\resrl\\20050101_rel.tb0            ");
  }
}

// For year 999 the name is the folder's 12 characters and 48 blanks, with no file name after them.
// Opening it fails although the folder exists, and the run stops as it does for a missing folder.
TEST(YearlyFiles, AYearBelowOneThousandNamesTheFolderItself) {
  Project p;
  p.write("lake_rules.csv", kTwoLakes);
  RunResult r = p.run(answers(999, 999));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.specified_err, "in write_r2c @ 83\r\n");
  EXPECT_TRUE(has_lines(
      r.out, {" Error opening ..\\..\\resrl\\" + std::string(48, ' '), "  on unit=         900"}));
}

TEST(YearlyFiles, NoYearWhenTheLastComesBeforeTheFirst) {
  Project p;
  p.write("lake_rules.csv", kTwoLakes);
  RunResult r = p.run(answers(2000, 1999));
  ASSERT_EQ(r.status, 1) << r.specified_err;  // a run that writes nothing fails
  // The console prints year_now for each year it starts, so its absence shows that the loop body
  // did not run.
  EXPECT_EQ(r.out.find("year_now"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(p.root() / "level"));
}

TEST(YearlyFiles, AnExistingFileIsReplacedWhole) {
  Project p;
  p.write("lake_rules.csv", kTwoLakes);
  // The old contents are far longer than the new files, so writing over them without truncating
  // would leave a tail of x or y that the whole-file comparison catches.
  p.write(p.root() / "level" / "20050101_ill.pt2", std::string(100000, 'x'));
  p.write(p.root() / "resrl" / "20050101_rel.tb0", std::string(100000, 'y'));
  ASSERT_EQ(p.run(answers(2005, 2005)).status, 0);
  EXPECT_EQ(masked(p.read(p.root() / "level" / "20050101_ill.pt2")),
            pt2(2005, {}, "LatLong   ", kLakeRows));
  // This project has no station files, and the release file is expected to be the header alone,
  // without day rows.
  EXPECT_EQ(masked(p.read(p.root() / "resrl" / "20050101_rel.tb0")),
            tb0_header(2005, kLatLong, "LatLong   ", kMetadata));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(p.root() / "level"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"20050101_ill.pt2"});  // no temporary file left
}

// Coordinates and coefficients too wide for their fields are written as
// asterisks, as specified, and the run says which value of which lake each
// field stands for; a run without such a value says nothing more.
TEST(YearlyFiles, ValuesTooWideForTheirFieldsAreWarnedAbout) {
  // Lake 2 has one value too wide for each kind of level field and one that fits elsewhere. As
  // 123456.7031, y needs 11 characters: too many for F10.4, but within F12.4. With three decimals
  // 1e9 needs 14 characters and -12345678 needs 13, both over the 12 of F12.3.
  Project p;
  p.write("lake_rules.csv",
          rules_table({"-97.1234,49.8765,4,01AB001,0,0,0,0,0,254,250,5",
                       "-101.5,123456.7,31,01AB002,2.5,1.5,0.125,-0.0001,1e-5,1e9,-12345678,6.5"}));
  RunResult r = p.run(answers(2005, 2005));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> level = lines_of(p.read(p.root() / "level" / "20050101_ill.pt2"));
  ASSERT_FALSE(level.empty());
  // The 24 asterisks are two adjacent 12-character fields, elevation and datum; the depth after
  // them is still readable.
  EXPECT_EQ(level.back(), " -101.5000********** \"01AB002\" ************************       6.500");
  // y fits the release files' F12.4.
  EXPECT_NE(p.read(p.root() / "resrl" / "20050101_rel.tb0")
                .find(":ColumnLocationY      49.8765 123456.7031\r\n"),
            std::string::npos);
  // The lakes have no station files: those warnings come first.
  auto too_wide = [](const RunResult& run) {
    std::vector<std::string> w;
    for (const std::string& line : run.warnings)
      if (line.find("too wide") != std::string::npos) w.push_back(line);
    return w;
  };
  // One warning gathers all three values of the lake. Coefficients are numbered through the table
  // row, so 6 and 7 follow the five that go to the release file. The y is reported for the level
  // files alone, since it fits the release file.
  EXPECT_EQ(too_wide(r),
            (std::vector<std::string>{
                "lake 2 (01AB002): 3 values too wide for their fields in the yearly files, "
                "written there as asterisks: y, 123456.7, in the level files (F10.4); "
                "coefficient 6 (InitialElevation), 1e+09, in the level file of 2005 (F12.3); "
                "coefficient 7 (Datum), -12345678, in the level files (F12.3)"}))
      << r.err;

  // The same project runs again with the table replaced, so the width warnings must go while the
  // three other warnings remain.
  p.write("lake_rules.csv", kTwoLakes);
  r = p.run(answers(2005, 2005));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.warnings.size(), 3u) << r.err;
  EXPECT_EQ(too_wide(r), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarvo::test
