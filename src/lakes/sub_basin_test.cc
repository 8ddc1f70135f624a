/*
 * Runs the list reader over short texts and checks the order it stores, the entries it tells and
 * how it ends the run. ListRead does all the work in its constructor: it creates the table, reads
 * the list and keeps a thrown RunEnd, so that a test can compare table, entries and ending
 * afterwards.
 */
#include "lakes/sub_basin.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "lakes/lake_table.h"
#include "port/platform.h"
#include "support/text_lines.h"

namespace zarvo::lakes {
namespace {

using test::TextLines;

// Keeps the entries as they are told, so it also holds one that the range or count check then
// refuses.
struct Entries final : ListEvents {
  std::vector<int32_t> read;
  void entry_read(int32_t VALUE_LAKE) override { read.push_back(VALUE_LAKE); }
};

// The list `text` over a table of `lakes` lakes.
struct ListRead {
  LakeTable table;
  Entries entries;
  // Status 0 stands for a reader that returned; a caught RunEnd replaces it.
  RunEnd end{0, "", ""};
  ListRead(const std::string& text, int32_t lakes, long unreadable_line = 0)
      : table(create_lake_table(lakes)) {
    TextLines list(text, kSubBasinFile);
    if (unreadable_line > 0) list.fail_at(unreadable_line, EIO);
    try {
      read_sub_basin_list(list, kSubBasinFile, table, entries);
    } catch (const RunEnd& e) {
      end = e;
    }
  }
};

TEST(SubBasinListReader, ChoosesAndOrdersTheLakes) {
  struct Case {
    const char* text;
    std::vector<int32_t> NEW_LAKE;  // the output positions taken, in order
  } cases[] = {
      {"3\n1\n", {3, 1}},
      {"2\r\n\n  \n3", {2, 3}},        // blank lines passed over, CR LF ends
      {"1, 9\n2 x\n3/\n", {1, 2, 3}},  // only the first value of a record counts
      {"3\n2\n1\n", {3, 2, 1}},        // as many entries as lakes
      {"2\n2\n", {2, 2}},              // a lake may be written twice
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ListRead run(c.text, 3);
    ASSERT_EQ(run.end.status, 0) << run.end.text;
    EXPECT_EQ(run.table.lake_count, static_cast<int32_t>(c.NEW_LAKE.size()));
    // NEW_LAKE is sized for all 3 lakes, so only its first lake_count elements come from the list:
    // two of them for the entries 2, 2.
    std::vector<int32_t> taken(run.table.NEW_LAKE.begin(),
                               run.table.NEW_LAKE.begin() + run.table.lake_count);
    EXPECT_EQ(taken, c.NEW_LAKE);
    EXPECT_EQ(run.entries.read, c.NEW_LAKE);
  }
}

TEST(SubBasinListReader, EntriesThatAreNoLakeOfTheTableStopTheRun) {
  const std::string fix = "correct " + port::absolute_path(kSubBasinFile) +
                          ": it lists the lakes to write, one number to a line, each the place "
                          "of a row in the rules table";
  struct Case {
    const char* text;
    int32_t lakes;
    std::string stop;
    std::vector<int32_t> read;  // the entries told before the stop
  } cases[] = {
      {"1\n0\n",
       3,
       "sub_basin_lakes.txt, line 2: entry 0 is not a lake of the rules table",
       {1, 0}},
      {"4\n", 3, "sub_basin_lakes.txt, line 1: entry 4 is not a lake of the rules table", {4}},
      {"1\n2\n\n1\n",
       2,
       "sub_basin_lakes.txt, line 4: entry 1 is one more entry than the 2 lakes of the rules "
       "table",
       {1, 2, 1}},
      {"1\n,2\n", 3, "sub_basin_lakes.txt, line 2: the record's first value is empty", {1}},
      {"one\n",
       3,
       "sub_basin_lakes.txt, line 1: 'one' is not a whole number (an entry is a lake number)",
       {}},
      {"1\n", 0, "sub_basin_lakes.txt, line 1: entry 1 is not a lake of the rules table", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ListRead run(c.text, c.lakes);
    EXPECT_EQ(run.end.status, kExitStop);
    const std::string range = c.lakes > 0 ? "; lake numbers are 1 to " + std::to_string(c.lakes)
                                          : "; the rules table has no lakes";
    EXPECT_EQ(run.end.text, c.stop + range);
    // rfind from position 0 tests for a prefix: the rest of the note differs with the number of
    // lakes.
    EXPECT_EQ(run.end.note.rfind(fix, 0), 0u) << run.end.note;
    EXPECT_EQ(run.entries.read, c.read);
  }
}

TEST(SubBasinListReader, ALineThatCannotBeReadIsAReadError) {
  ListRead run("1\n2\n", 3, 2);
  EXPECT_EQ(run.end.status, kExitError);
  EXPECT_NE(run.end.text.find("sub_basin_lakes.txt, line 2: read failed"), std::string::npos)
      << run.end.text;
  EXPECT_EQ(run.entries.read, (std::vector<int32_t>{1}));
}

TEST(SubBasinListReader, WithoutAListEveryLakeIsTakenInTableOrder) {
  LakeTable table = create_lake_table(4);
  take_every_lake(table);
  EXPECT_EQ(table.lake_count, 4);
  EXPECT_EQ(table.NEW_LAKE, (std::vector<int32_t>{1, 2, 3, 4}));
  // Position j takes lake j throughout, the order this check looks for.
  EXPECT_TRUE(output_in_lake_order(table));
}

}  // namespace
}  // namespace zarvo::lakes
