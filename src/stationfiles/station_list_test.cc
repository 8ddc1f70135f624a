/*
 * Checks that case and surrounding blanks never make two stations of one, in the key, in the list
 * without repeats and in the index.
 */
#include "stationfiles/station_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::stationfiles {
namespace {

TEST(StationList, IdentifiersAreOneStationWhateverTheirCaseAndBlanks) {
  EXPECT_EQ(station_key(" \t05aa008  "), "05AA008");
  EXPECT_EQ(station_key("05XX'01"), "05XX'01");
  EXPECT_EQ(station_key("   "), "");
  EXPECT_EQ(without_repeats({" 05aa008", "08MF005", "05AA008 ", "08mf005", "01AA001"}),
            (std::vector<std::string>{"05aa008", "08MF005", "01AA001"}));

  StationIndex index({"05aa008", "08MF005"});
  EXPECT_EQ(index.find("05AA008"), 0);
  EXPECT_EQ(index.find("05aA008"), 0);
  EXPECT_EQ(index.find("08mf005"), 1);
  EXPECT_EQ(index.find(" 08MF005 "), 1);
  EXPECT_EQ(index.find("08MF0051"), -1);
  EXPECT_EQ(index.find(""), -1);
  // At 40 characters this exceeds the 32-byte stack buffer in find, so it covers the path through
  // station_key, as the blanks in " 08MF005 " do.
  EXPECT_EQ(index.find(std::string(40, 'a')), -1);  // longer than any key
}

}  // namespace
}  // namespace zarvo::stationfiles
