/*
 * Checks the file units against real files: outputs replaced only when complete, status codes of
 * failed opens, lookup by name, reuse of a unit, and the bounds of the name table. The fixture's
 * tests write inputs with put(), drive a FileUnits and read results back with get(). The last test
 * uses Out alone, on a descriptor that it opens and closes itself.
 */
#include "io/file_units.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/run_end.h"
#include "support/temp_folder.h"

namespace zarvo::io {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder as its working directory.
class FileUnitsTest : public testing::Test {
 protected:
  static void put(const std::string& name, const std::string& text) {
    // A bare name has an empty parent path, so the current folder stands in for it.
    fs::create_directories(fs::path(name).parent_path().empty() ? "."
                                                                : fs::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as empty text, the same as an empty file.
  static std::string get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  test::TempFolder folder_{"zarvo-units"};
  // Declared after folder_, whose path it takes, and so destroyed before it.
  test::InFolder in_folder_{folder_.path()};
};

TEST_F(FileUnitsTest, ReplacesAnOutputFileOnlyWhenItIsComplete) {
  put("out/2001.tb0", "old");
  FileUnits units;
  ASSERT_EQ(units.open_new(900, "out\\2001.tb0"), 0);
  units.writer(900).put("new content");
  EXPECT_EQ(get("out/2001.tb0"), "old");  // still the old file while writing
  units.close(900);
  units.close_all();  // the replacement is finished behind the run: wait for it
  EXPECT_EQ(get("out/2001.tb0"), "new content");
  // One entry means that no temporary file is left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 1);

  // A run that fails while writing leaves the old file and no temporary one.
  ASSERT_EQ(units.open_new(900, "out\\2001.tb0"), 0);
  units.writer(900).put("half");
  units.abandon_all();
  EXPECT_EQ(get("out/2001.tb0"), "new content");
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 1);
}

TEST_F(FileUnitsTest, OpenFailures) {
  FileUnits units;
  EXPECT_EQ(units.open_new(900, "missing\\2001.tb0"), ENOENT);
  fs::create_directories("out/2001.tb0");
  EXPECT_EQ(units.open_new(900, "out\\2001.tb0"), EISDIR);
  EXPECT_EQ(units.open_old(99, "nothing.csv"), ENOENT);
  // The folder "out" exists since the create_directories call above, which made it as the parent.
  EXPECT_EQ(units.open_old(99, "out"), EISDIR);
  EXPECT_FALSE(units.is_open(99));
}

TEST_F(FileUnitsTest, FindsAFileByAUniqueNameThatIgnoresCase) {
  put("05AB001_daily_flow_TS.csv", "a\n");
  // These two need a file system that tells letter case apart; elsewhere the second put() would
  // overwrite the first.
  put("Two.csv", "x");
  put("TWO.csv", "y");
  FileUnits units;
  EXPECT_TRUE(units.exists("05AB001_Daily_Flow_ts.csv"));
  EXPECT_EQ(units.open_old(101, "05AB001_Daily_Flow_ts.csv"), 0);
  // The reader reports the name it was asked for, not the spelling on disk.
  EXPECT_EQ(units.reader(101).name(), "05AB001_Daily_Flow_ts.csv (unit 101)");
  EXPECT_TRUE(units.exists("Two.csv"));   // the exact name first
  EXPECT_FALSE(units.exists("two.csv"));  // two candidates: none is meant
  EXPECT_FALSE(units.exists(""));
}

TEST_F(FileUnitsTest, OpeningAnOpenUnitClosesItsFileFirst) {
  put("a.txt", "1\n");
  put("b.txt", "2\n");
  FileUnits units;
  ASSERT_EQ(units.open_old(99, "a.txt"), 0);
  ASSERT_EQ(units.open_old(99, "b.txt"), 0);
  std::string_view rec;
  ASSERT_EQ(units.reader(99).next(rec), 0);
  EXPECT_EQ(rec, "2");
}

TEST_F(FileUnitsTest, FileNameTableHasNineHundredNinetyNineSlots) {
  FileUnits units;
  EXPECT_EQ(units.FLN(999).view(), std::string(60, ' '));
  units.FLN(1) = "lake_rules.csv";
  EXPECT_EQ(units.FLN(1).trimmed(), "lake_rules.csv");
  try {
    units.FLN(1000);
    FAIL() << "no failure";
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(
        e.text,
        "zarvo: FLN: index 1000 is out of range 1 to 999 (the file-name table has 999 slots)");
  }
}

TEST(Out, AFailedWriteNamesTheFileAndTheCause) {
  int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  Out out(fd, "..\\..\\resrl\\20010101_rel.tb0", 64);
  // The 100 bytes exceed the 64-byte block, so make_room() doubles the room to 128 and nothing is
  // written until flush().
  out.put(std::string(100, 'x'));
  try {
    out.flush();
    FAIL() << "no failure";
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.text,
              "zarvo: ..\\..\\resrl\\20010101_rel.tb0: write failed: No space left on device");
  }
  ::close(fd);
}

}  // namespace
}  // namespace zarvo::io
