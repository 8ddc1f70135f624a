/*
 * Checks the decoding of a single station line against results written out by hand, then checks
 * the fast path against the general reader. Lines meant for a decoder first have their separators
 * turned into commas, while the questions about a date's form or a doubtful decimal comma are put
 * to the raw line, where the separators still stand. Decoding starts from the fields an earlier
 * line left, so a test sees what a line sets and also what it leaves alone. The cases share no
 * state and can run in any order.
 */
#include "flows/station_line.h"

#include <gtest/gtest.h>

#include <string>

#include "flows/station_flows.h"
#include "support/station_fields.h"

namespace zarvo::flows {
namespace {

// A line as the reader hands it to the decoder: the pass's separator turned
// into commas.
std::string prepared(std::string line, Pass pass) {
  char LINE[kLineChars];
  // The call fills LINE while the arguments are evaluated, before the string copies from it; the
  // count it returns sets the length, so no terminating zero is needed.
  return std::string(LINE, replace_separator(line, pass, LINE));
}

TEST(StationLine, DecodesLikeAFreeFormRecord) {
  struct Case {
    const char* line;
    Pass pass;
    // The expected fields below hold for a refused line too: 12.5B fails at the flow, yet the
    // station and the date before it are already set.
    bool ok;
    const char* station;
    int year, month, day;
    float flow;
  };
  const Case cases[] = {
      {"05AB001,1,1985/07/14,12.5,B", Pass::kFirst, true, "05AB001", 1985, 7, 14, 12.5f},
      {"05AB001,1,1985/07/14,,B", Pass::kFirst, true, "05AB001", 1985, 7, 14, -1.0f},
      {"05AB001,1,1985/07/14,,", Pass::kFirst, true, "05AB001", 1985, 7, 14, -1.0f},
      {"05AB001,1,1985/07/14,6.6E1", Pass::kFirst, true, "05AB001", 1985, 7, 14, 66.0f},
      {"05AB001,1,1985/07/14,66.000 extra", Pass::kFirst, true, "05AB001", 1985, 7, 14, 66.0f},
      {"\"05AB001\",1,1985/07/14,3", Pass::kFirst, true, "05AB001", 1985, 7, 14, 3.0f},
      {"05AB0012,1,1985/07/14,3", Pass::kFirst, true, "05AB001", 1985, 7, 14, 3.0f},
      {"05AB01 ,1,1985/07/14,3", Pass::kFirst, true, "05AB01 ", 1985, 7, 14, 3.0f},
      {"05AB001, 1 , 1985/07/14 , -0.5", Pass::kFirst, true, "05AB001", 1985, 7, 14, -0.5f},
      // A line that ends right after its day value, with or without a comma.
      {"05AB001,1,1985/07/14,", Pass::kFirst, false, "05AB001", 1985, 7, 14, -1.0f},
      {"05AB001,1,1985/07/14", Pass::kFirst, false, "05AB001", 1985, 7, 14, -1.0f},
      // "-" dates do not decode in the first pass.
      {"05AB001,1,1985-07-14,3", Pass::kFirst, false, "05AB001", 1970, 3, 9, -1.0f},
      {"05AB001,1,40000/07/14,3", Pass::kFirst, false, "05AB001", 1970, 3, 9, -1.0f},
      {"05AB001,1,1985/07/14,12.5B", Pass::kFirst, false, "05AB001", 1985, 7, 14, -1.0f},
      {"05AB001,x/y,1985/07/14,3", Pass::kFirst, false, "05AB001", 1970, 3, 9, -1.0f},
      // Second pass.
      {"05AB001,1985-07-14,12.5", Pass::kSecond, true, "05AB001", 1985, 7, 14, 12.5f},
      // A minus sign becomes a comma: the flow reads as missing.
      {"05AB001,1985-07-14,-2.5", Pass::kSecond, true, "05AB001", 1985, 7, 14, -1.0f},
      // The export's date form, YYYY/MM/DD, reads as YYYY-MM-DD; a slash
      // elsewhere ends the record, the fields after it stay.
      {"05AB001,1985/07/14,12.5", Pass::kSecond, true, "05AB001", 1985, 7, 14, 12.5f},
      {"05AB001,1985/7/4,12.5", Pass::kSecond, true, "05AB001", 1985, 7, 4, 12.5f},
      {"05AB001,1985-07-14,12/5", Pass::kSecond, true, "05AB001", 1985, 7, 14, 12.0f},
      {"05AB001,1985/07/14/2,5", Pass::kSecond, true, "05AB001", 1985, 3, 9, -1.0f},
      {"05AB001,1985-7-14,1e3", Pass::kSecond, true, "05AB001", 1985, 7, 14, 1000.0f},
      {"05AB001,1985-07", Pass::kSecond, false, "05AB001", 1985, 7, 9, -1.0f},
  };
  for (const Case& c : cases) {
    // Fresh for each case, with the date 1970, 3, 9 and the flow -1. What a record does not reach
    // keeps these: "05AB001,1985-07" sets the year and month 7, then fails with day 9 and flow -1
    // still there.
    StationFields f = test::fields_an_earlier_line_left();
    std::string line = prepared(c.line, c.pass);
    textio::ReadResult r = decode_line(line, c.pass, f);
    EXPECT_EQ(r.ok(), c.ok) << c.line;
    // The view spans all seven characters, so the blank that ends "05AB01 " counts, and the eighth
    // character of "05AB0012" must be gone.
    EXPECT_EQ(f.station.view(), c.station) << c.line;
    EXPECT_EQ(f.YEAR, c.year) << c.line;
    EXPECT_EQ(f.MONTH, c.month) << c.line;
    EXPECT_EQ(f.DAY, c.day) << c.line;
    // The flows in the table, such as 12.5, -0.5 and 66, are exact in binary, so plain equality is
    // enough.
    EXPECT_EQ(f.FLOW, c.flow) << c.line;
    if (c.ok && c.pass == Pass::kFirst && std::string(c.line).find("1,") == 8) {
      EXPECT_EQ(f.text.view(), "1" + std::string(19, ' ')) << c.line;
    }
  }
}

TEST(StationLine, SupplementaryDatesWithSlashesAreTheExportsFormOrRefused) {
  // In these cases kDashes means that no slash stands in the date, not that the date is valid:
  // abc-01-01 gets it too. kSlashes needs a four-digit year, then a month and a day of one or two
  // digits, with nothing but blanks around them.
  const std::pair<const char*, DateForm> cases[] = {
      {"05AB001,1985-07-14,12.5", DateForm::kDashes},
      {"05AB001,abc-01-01,6", DateForm::kDashes},
      {"05AB001,1985-07-14,12/5", DateForm::kDashes},  // not in the date
      {"05AB001,1985/07/14,12.5", DateForm::kSlashes},
      {"05AB001, 1985/7/4 ,12.5", DateForm::kSlashes},
      {"05AB001,1985/07/14", DateForm::kSlashes},
      {"05AB001,1/1/1985,12.5", DateForm::kOther},
      {"05AB001,85/07/14,12.5", DateForm::kOther},
      {"05AB001,1985/07/14/2,5", DateForm::kOther},
      {"05AB001,1985/007/14,5", DateForm::kOther},
      {"05AB001,1985/07/,5", DateForm::kOther},
      {"05AB001,1985/07/14 12:00,5", DateForm::kOther},
  };
  for (auto [line, form] : cases) EXPECT_EQ(supplementary_date(line), form) << line;
  // The date is the second field in the second pass, but the third in the first pass, where the
  // PARAM stands before it.
  EXPECT_EQ(date_text("05AB001,1/1/1985,12.5", Pass::kSecond), "1/1/1985");
  EXPECT_EQ(date_text("05AB001,1,1985/07/14,12.5", Pass::kFirst), "1985/07/14");
}

TEST(StationLine, AValueFollowedByDigitsAloneIsSeen) {
  const std::pair<const char*, const char*> cases[] = {
      {"05PE006,1,2004/02/05,91,8,E", "91,8"},
      {"05PE006,1,2004/02/05,1,250", "1,250"},
      {"05PE006,1,2004/02/05, 1,250.5 ,B", "1,250.5"},
      {"05PE006,1,2004/02/05,1, 250", nullptr},  // a blank: a field of its own
      {"05PE006,2004-02-05,7,5", "7,5"},
      {"05PE006,2004/02/05,7,5", "7,5"},
      {"05PE006,1,2004/02/05,91,B", nullptr},
      {"05PE006,1,2004/02/05,91,,8", nullptr},
      {"05PE006,1,2004/02/05,,8", nullptr},  // no value
      {"05PE006,2004-02-05,-7,5", nullptr},  // a minus sign: no value
      {"05PE006,1,2004/02/05,91,8B", nullptr},
      {"05PE006,1,2004/02/05,91,8.", nullptr},
      {"05PE006,1,2004/02/05,91", nullptr},
  };
  for (auto [line, seen] : cases) {
    // The pass is told from the line: a lone 1 after the seven-character identifier and its comma
    // is a PARAM. The comma at index 9 is tested as well, since a year such as 1985 also begins
    // with 1.
    std::optional<std::string> got =
        value_then_digits(line, line[8] == '1' && line[9] == ',' ? Pass::kFirst : Pass::kSecond);
    EXPECT_EQ(got, seen ? std::optional<std::string>(seen) : std::nullopt) << line;
  }
}

// The fast path gives the general reader's fields on every line it takes.
void expect_paths_agree(const std::string& raw, Pass pass) {
  // The cut to 512 characters comes before the copy into the fixed buffer in prepared.
  std::string line = prepared(raw.substr(0, 512), pass);
  // Both start out equal, so an empty flow, which leaves the field as it was, must also come out
  // the same on both paths.
  StationFields general = test::fields_an_earlier_line_left(),
                fast = test::fields_an_earlier_line_left();
  textio::ReadResult r = decode_general(line, pass, general);
  // The demand runs one way: a line taken fast must be one the general reader accepts, but a line
  // given up may be good or bad.
  if (decode_fast(line, pass, fast)) {
    EXPECT_TRUE(r.ok()) << raw;
    EXPECT_TRUE(test::same_fields(general, fast)) << raw;
  } else {
    // The general reader reads such a line next into the same fields, and a value it finds empty
    // keeps what is there, so a half-done fast decoding would show through.
    EXPECT_TRUE(test::same_fields(fast, test::fields_an_earlier_line_left()))
        << "the fast path changed fields it gave up on: " << raw;
  }
}

TEST(StationLine, FastPathAgreesWithTheGeneralReaderOnOddLines) {
  // Many of these sit just beside the common shape: one-digit months, a five-digit year, more than
  // seven digits in the flow, exponents, quotes, repeat counts. In "1,2,3" after a dashed date,
  // the digit after the flow's comma sends the line to the general reader.
  const char* lines[] = {
      "05AB001,1,1985/07/14,12.5,B",
      "05AB001,1,1985/07/14,,",
      "05AB001,1,1985/07/14,",
      "05AB001,1,1985/07/14",
      "05AB001,1,1985/7/4,0",
      "05AB001,1,1985/07/14,-0",
      "05AB001,1,1985/07/14,.5",
      "05AB001,1,1985/07/14,5.",
      "05AB001,1,1985/07/14,-.5,E",
      "05AB001,1,1985/07/14,+5",
      "05AB001,1,1985/07/14,5e2",
      "05AB001,1,1985/07/14,1.2.3",
      "05AB001,1,1985/07/14,12 B",
      "05AB001,1,1985/07/14,12/3",
      "05AB001,1,1985/07/14,2*3",
      "05AB001,2*,1985/07/14,3",
      "05AB001,'1',1985/07/14,3",
      "05AB001,,1985/07/14,3",
      "05AB001,1,,07/14,3",
      "05AB001,1,32767/12/31,3",
      "05AB001,1,32768/12/31,3",
      "05AB001,1,0001985/07/14,3",
      "05AB001,1,1985/07/14,99999999999999999999999999",
      "05AB001,1,1985/07/14,1e39",
      "05AB001 ,1,1985/07/14,3",
      "05AB001\t,1,1985/07/14,3",
      "05AB001,1,1985/07/14,3\t",
      "05AB001,averyveryverylongtextfieldvalue,1985/07/14,3",
      "05AB001,1,1985/07/14,0.000000001",
      "05AB001,1,1985/07/14,340282350000000000000000000000000000000",
      "05AB001,1,1985/07/14,3,",
      "05AB001,1,-1985/07/14,3",
      "05AB001,1,1985/07/14,'3'",
      "05AB001,1985-07-14,12.5",
      "05AB001,1985-07-14,-2.5",
      "05AB001,1985/07/14,12.5",
      "05AB001,1985-07-14,",
      "05AB001,1985-07-14",
      "05AB001,1985-07-14,1,2,3",
      "05AB001,1,1985/07/14,91,8,E",
      "05AB001,1985/7/14,12.5",
      "05AB001,1/1/1985,12.5",
  };
  for (const char* l : lines) {
    // Each line goes through both passes, so each pass also meets lines shaped for the other, with
    // a PARAM too many or too few and the wrong date separator.
    expect_paths_agree(l, Pass::kFirst);
    expect_paths_agree(l, Pass::kSecond);
  }
}

}  // namespace
}  // namespace zarvo::flows
