// What the reading gathers: the symbol of a line, the dates that do not
// read, the day symbols of each lake's year.
#include "flows/facts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace zarvo::flows {
namespace {

TEST(Facts, TheTitleLineNamesTheStationWhereItHoldsANameBesideTheIdentifier) {
  struct Case {
    const char* title;
    const char* id;
    const char* want;
  };
  for (const Case& c : {
           // zarvo-hydat's title line, and other ways of giving the name.
           Case{"Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - OLDMAN RIVER NEAR WALDRON'S "
                "CORNER",
                "05AA008", "OLDMAN RIVER NEAR WALDRON'S CORNER"},
           Case{"\"Station 05aa008: Oldman River\"\r", "05AA008", "Oldman River"},
           Case{"\xEF\xBB\xBF\xEF\xBB\xBF"
                "05AA008, RIVI\xC3\x88RE X",
                "05AA008", "RIVI\xC3\x88RE X"},
           Case{"Daily Discharge - OLDMAN RIVER NEAR WALDRON'S CORNER (05AA008)", "05AA008",
                "OLDMAN RIVER NEAR WALDRON'S CORNER"},
           Case{"  A - B (05AA008)  ", "05AA008", "B"},
           // What zarvo-hydat writes after the name: the datum of the levels
           // and the release of HYDAT.
           Case{"Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - CROWSNEST RIVER AT FRANK; water "
                "levels in GEODETIC SURVEY OF CANADA DATUM (datum 35); HYDAT 1.0 of 2022-07-21",
                "05AA008", "CROWSNEST RIVER AT FRANK"},
           Case{"Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - CROWSNEST RIVER AT FRANK; HYDAT "
                "1.0 of 2022-07-21\r",
                "05AA008", "CROWSNEST RIVER AT FRANK"},
           Case{"Daily Discharge (m3/s) (PARAM = 1) - 05AA008; HYDAT 1.0 of 2022-07-21", "05AA008",
                ""},
           Case{"Daily Discharge (m3/s) (PARAM = 1) - 05AA008; water levels in ASSUMED DATUM "
                "(datum 10); HYDAT 1.0 of 2022-07-21",
                "05AA008", ""},
           Case{"CROWSNEST RIVER AT FRANK (05AA008); HYDAT 1.0 of 2022-07-21", "05AA008",
                "CROWSNEST RIVER AT FRANK"},
           // An identifier shorter than seven characters, padded in the table.
           Case{"Flows of 05AB1 LAKE", "05AB1  ", "LAKE"},
           // A name with control bytes keeps its place; a long one is cut.
           Case{"05AA008 - A\x1B[2JB", "05AA008", "A [2JB"},
           // No name: the downloads' titles, the header, an identifier alone
           // or inside a longer word.
           Case{"\xEF\xBB\xBF\xEF\xBB\xBF"
                "Daily Discharge (m3/s) (PARAM = 1) and Daily Water Level "
                "(m) (PARAM = 2)",
                "02GC002", ""},
           Case{" ID,PARAM,Date,Flow,SYM", "04JD005", ""},
           Case{"\" Daily Discharge (m3/s) - station 05PC018\"", "05PC018", ""},
           Case{"Station X05PC018 lake", "05PC018", ""},
           Case{"Station 05PC0181 lake", "05PC018", ""},
           Case{"(05PC018)", "05PC018", ""},
           Case{"05PC018 - ", "05PC018", ""},
           Case{"", "05PC018", ""},
       }) {
    EXPECT_EQ(station_name_of_title(c.title, c.id), c.want) << c.title;
  }
  const std::string long_title = "05AA008 " + std::string(300, 'N');
  EXPECT_EQ(station_name_of_title(long_title, "05AA008"), std::string(kStationNameBytes, 'N'));
}

TEST(Facts, TheTitleLineNamesTheDatumOfTheLevelsWhereZarvoHydatWroteIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - CROWSNEST RIVER AT FRANK; water levels in "
       "GEODETIC SURVEY OF CANADA DATUM (datum 35); HYDAT 1.0 of 2022-07-21\r",
       "GEODETIC SURVEY OF CANADA DATUM (datum 35)"},
      {"\"Daily Discharge (m3/s) (PARAM = 1) - 05AA008; water levels in ASSUMED DATUM (datum "
       "10)\"",
       "ASSUMED DATUM (datum 10)"},
      {"Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - A; water levels in X\x1B[2J; HYDAT 1.0",
       "X [2J"},
      // No levels, no datum named, a download's title, a header.
      {"Daily Discharge (m3/s) (PARAM = 1) - 05AA008 - CROWSNEST RIVER AT FRANK; HYDAT 1.0 of "
       "2022-07-21",
       ""},
      {"Daily Discharge (m3/s) (PARAM = 1) and Daily Water Level (m) (PARAM = 2)", ""},
      {" ID,PARAM,Date,Flow,SYM", ""},
  };
  for (const auto& [title, want] : cases) EXPECT_EQ(level_datum_of_title(title), want) << title;
}

TEST(Facts, TheSymbolIsTheFifthFieldOfTheLine) {
  struct Case {
    const char* line;
    Symbol want;
  };
  for (const Case& c :
       {Case{"05AB001,1,1985/07/14,12.5,B", kB}, Case{"05AB001,1,1985/07/14,,E", kE},
        Case{"05AB001,1,1985/07/14,12.5,", kNoSymbol}, Case{"05AB001,1,1985/07/14,12.5", kNoSymbol},
        Case{"05AB001,1,1985/07/14,12.5, A ", kA}, Case{"05AB001,1,1985/07/14,12.5,\"R\"", kR},
        Case{"05AB001,1,1985/07/14,12.5,D,extra", kD}, Case{"05AB001,1,1985/07/14,,", kNoSymbol},
        Case{"05AB001,1,1985/07/14,1,E", kE}, Case{"05AB001,1,1985/07/14,1234567,R", kR},
        Case{"05AB001,1,1985/07/14,12345678,A", kA}, Case{"05AB001,1,1985/07/14,1.5, ", kNoSymbol},
        Case{"05AB001,1,1985/07/14,12.5,b", kNoSymbol},
        Case{"05AB001,1,1985/07/14,12.5,BE", kNoSymbol},
        Case{"05AB001 1 1985/07/14 12.5 B", kNoSymbol},
        // A comma where the date stands: the fifth field is 2.
        Case{"05AB001,1,19,5/07/14,2,B", kNoSymbol}, Case{"05AB001,1,1985/07,14,2,B", kNoSymbol},
        Case{"05AB0,1,1,1985/07/14,2,B", kNoSymbol}}) {
    EXPECT_EQ(line_symbol(c.line), c.want) << c.line;
    // Read a word at a time, with bytes after the line that must not count.
    for (const char* after : {",,,,,,,,,,,,,,,,", "B,E,B,E,B,E,B,E,"}) {
      const std::string padded = std::string(c.line) + after;
      EXPECT_EQ(line_symbol(std::string_view(padded).substr(0, std::strlen(c.line)), true), c.want)
          << c.line << " followed by " << after;
    }
  }
}

TEST(Facts, DatesThatDoNotReadAsYearMonthDayAreCountedWithTheFirstOne) {
  FileFacts f;
  f.line(false, true, 1985, 7, 14, 2, "05AB001,1,1985/07/14,1.5,", '/');
  f.line(false, true, 7, 14, 1985, 3, "05AB001,1,7/14/1985,1.5,", '/');   // M/D/YYYY
  f.line(false, true, 85, 7, 14, 4, "05AB001,1,85/07/14,1.5,", '/');      // YY/MM/DD
  f.line(true, true, 1990, 1, 1, 5, "05AB001,2,1990/01/01,301.5,", '/');  // a level row
  f.line(false, true, 1986, 13, 1, 6, "05AB001,1,1986/13/01,1.5,", '/');
  f.line(false, true, 1984, 1, 2, 7, "05AB001,1,1984/01/02,1.5,", '/');
  EXPECT_EQ(f.lines, 6);
  EXPECT_EQ(f.level_rows, 1);
  EXPECT_EQ(f.bad_dates, 3);
  EXPECT_EQ(f.first_year, 1984);
  EXPECT_EQ(f.last_year, 1985);
  EXPECT_EQ(f.bad_line, 3);
  EXPECT_EQ(f.bad_text, "7/14/1985");
  EXPECT_EQ(f.bad_year * 10000 + f.bad_month * 100, 7 * 10000 + 14 * 100);
  // A supplementary line whose record ended at a '/' before its month.
  FileFacts s;
  s.line(false, false, 1985, 7, 14, 2, "05AB001,1985/07/14,1.5", '-');
  EXPECT_EQ(s.bad_dates, 1);
  EXPECT_EQ(s.bad_text, "1985/07/14");
}

TEST(Facts, SymbolDaysKeepEachLakesYearApart) {
  SymbolDays s(2, 3);
  s.set(1, 1, 366, kR);
  s.set(1, 2, 1, kA);
  s.set(2, 3, 183, kE);
  s.set(2, 3, 184, kB);
  EXPECT_EQ(s.get(1, 1, 366), kR);
  EXPECT_EQ(s.get(1, 2, 1), kA);
  EXPECT_EQ(s.get(2, 3, 183), kE);
  EXPECT_EQ(s.get(2, 3, 184), kB);
  s.clear_lake(3);
  EXPECT_EQ(s.get(2, 3, 183), kNoSymbol);
  EXPECT_EQ(s.get(2, 3, 184), kNoSymbol);
  EXPECT_EQ(s.get(1, 1, 366), kR);
  EXPECT_EQ(s.get(1, 2, 1), kA);
  EXPECT_EQ(s.bytes(), 2u * 3u * 183u);
}

}  // namespace
}  // namespace zarvo::flows
