#include "io/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "port/platform.h"
#include "support/temp_folder.h"

namespace zarvo::io {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& text) const { folder_.write(name, text); }
  std::string get(const std::string& name) const { return folder_.read(name); }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir_)) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  }
  test::TempFolder folder_{"zarvo-atomic"};
  const fs::path dir_ = folder_.path();
};

TEST_F(AtomicFileTest, LeftoversAreRemovedAndFilesInUseKept) {
  // A replacement being written holds its temporary file; leftovers of
  // killed runs (of any process, also of an earlier version whose names
  // carried a folder's tag) are held by none.
  std::unique_ptr<OutFile> in_use;
  ASSERT_EQ(open_replacement(at("2001.tb0"), in_use), 0);
  in_use->out().put("new");
  in_use->out().flush();
  std::vector<std::string> temps;
  for (const std::string& n : names())
    if (n != "2001.tb0") temps.push_back(n);
  ASSERT_EQ(temps.size(), 1u);
  const std::string mine = temps[0];
  // .NAME.zarvo-PROCESS-RANDOM.tmp, the random part new each time.
  char process[20];
  std::snprintf(process, sizeof process, "%016lx", port::process_number());
  EXPECT_EQ(mine.rfind(".2001.tb0.zarvo-" + std::string(process) + "-", 0), 0u) << mine;
  EXPECT_EQ(mine.size(), std::string(".2001.tb0.zarvo-").size() + 16 + 1 + 16 + 4);
  const std::string killed = fs::path(hidden_name(at("2001.tb0"), "tmp")).filename();
  const std::string aside = fs::path(hidden_name(at("Zarvo_info.txt"), "old")).filename();
  for (const std::string& n :
       {killed, aside, std::string(".2001.tb0.zarvo-cbf29ce484222325-00000000deadbeef.tmp"),
        std::string(".2001.tb0.zarvo-123-1.tmp"), std::string(".zarvo.lock")})
    put(n, "x");

  remove_leftovers(dir_.string(), false);
  EXPECT_TRUE(fs::exists(dir_ / aside));
  remove_leftovers(dir_.string(), true);
  // The file in use stays, and what is not a leftover.
  std::vector<std::string> kept{".2001.tb0.zarvo-123-1.tmp", ".zarvo.lock", mine};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names(), kept);
  in_use->close();
  EXPECT_EQ(get("2001.tb0"), "new");
}

TEST_F(AtomicFileTest, TheFirstReplacementInAFolderRemovesItsLeftovers) {
  const std::string leftover = fs::path(hidden_name(at("2001.tb0"), "tmp")).filename();
  put(leftover, "a killed run's");
  put("2001.tb0", "old");
  std::unique_ptr<OutFile> file;
  ASSERT_EQ(open_replacement(at("2001.tb0"), file), 0);
  EXPECT_FALSE(fs::exists(dir_ / leftover));
  file->out().put("new");
  file->close();
  EXPECT_EQ(get("2001.tb0"), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"2001.tb0"});
}

TEST_F(AtomicFileTest, FilesClosedBehindArePutInPlaceInOrderAndAFailureIsReported) {
  put("a.tb0", "old a");
  fs::create_directories(dir_ / "b.tb0" / "inside");  // cannot be replaced by a file
  put("c.tb0", "old c");
  CloseBehind closer;
  for (const char* name : {"a.tb0", "b.tb0", "c.tb0"}) {
    // b.tb0 is a folder: its temporary file is made by hand.
    std::unique_ptr<OutFile> file;
    if (std::string(name) == "b.tb0") {
      std::string temp = hidden_name(at(name), "tmp");
      int fd = port::open_write(temp, true);
      ASSERT_GE(fd, 0);
      file = std::make_unique<OutFile>(fd, at(name), temp, "b (unit 900)", nullptr, &closer);
    } else {
      ASSERT_EQ(open_replacement(at(name), file, "", nullptr, &closer), 0);
    }
    file->out().put(std::string("new ") + name);
    file->close();
  }
  try {
    closer.settle();
    ADD_FAILURE() << "no failure reported";
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.status, kExitError);
    EXPECT_EQ(e.text.rfind("zarvo: b (unit 900): cannot replace the file: ", 0), 0u) << e.text;
  }
  EXPECT_EQ(get("a.tb0"), "new a.tb0");
  // After the failure, later files are not put in place, as a run stopped
  // there would not have written them; no temporary file stays.
  EXPECT_EQ(get("c.tb0"), "old c");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.tb0", "b.tb0", "c.tb0"}));
}

}  // namespace
}  // namespace zarvo::io
