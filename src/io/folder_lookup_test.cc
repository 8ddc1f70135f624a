#include "io/folder_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "port/platform.h"
#include "support/temp_folder.h"

namespace zarvo::io {
namespace {

TEST(FolderCache, ReadsAFolderOnceForEveryLookupInIt) {
  test::TempFolder dir;
  for (int k = 0; k < 3000; ++k) dir.write("other_" + std::to_string(k) + ".dat", "");
  dir.write("05AB001_daily_flow_ts.CSV", "x");
  dir.write("Flow_05AB002.csv", "x");
  dir.write("flow_05ab002.CSV", "x");  // two spellings of one name: neither is meant
  const std::string folder = dir.path().string();
  FolderCache cache;
  const long before = port::folders_listed();
  // A thousand lakes without a file, and the files there are.
  for (int k = 0; k < 1000; ++k) {
    const std::string id = "05XX" + std::to_string(100 + k);
    EXPECT_EQ(cache.find(folder + "/" + id + "_Daily_Flow_ts.csv"), std::nullopt);
    EXPECT_EQ(cache.find(folder + "/Flow_" + id + ".csv"), std::nullopt);
  }
  EXPECT_EQ(cache.find(folder + "/05AB001_Daily_Flow_ts.csv"),
            folder + "/05AB001_daily_flow_ts.CSV");
  EXPECT_EQ(cache.find(folder + "/FLOW_05AB002.CSV"), std::nullopt);
  EXPECT_EQ(cache.find(folder + "/Flow_05AB002.csv"), folder + "/Flow_05AB002.csv");  // exact
  EXPECT_EQ(cache.names(folder).size(), 3003u + 2u);  // with . and ..
  EXPECT_EQ(port::folders_listed() - before, 1);

  // The exact name is looked for afresh: a file made under it later is
  // found; one in another letter case is not in the listing.
  dir.write("05XX100_Daily_Flow_ts.csv", "x");
  dir.write("flow_05xx100.csv", "x");
  EXPECT_EQ(cache.find(folder + "/05XX100_Daily_Flow_ts.csv"),
            folder + "/05XX100_Daily_Flow_ts.csv");
  EXPECT_EQ(cache.find(folder + "/Flow_05XX100.csv"), std::nullopt);
  EXPECT_EQ(port::folders_listed() - before, 1);
  // A cache of its own reads the folder as it is now.
  FolderCache fresh;
  EXPECT_EQ(fresh.find(folder + "/Flow_05XX100.csv"), folder + "/flow_05xx100.csv");
  EXPECT_EQ(port::folders_listed() - before, 2);
}

// The project folders below a folder: at most three levels down, their
// table found whatever its letter case, shortest first; no link, no hidden
// folder, and nothing past the names that may be listed.
TEST(FoldersBelow, FindsTheProjectFoldersNearAndNoFurther) {
  test::TempFolder dir;
  dir.write("b/resrl/WSC_data/LAKE_RULES.CSV", "x");
  dir.write("a/resrl/wsc_data/lake_rules.csv", "x");
  dir.write("resrl/WSC_data/lake_rules.csv", "x");
  dir.write("a/c/d/resrl/WSC_data/lake_rules.csv", "x");  // four levels down
  dir.write(".hidden/resrl/WSC_data/lake_rules.csv", "x");
  dir.write("e/resrl/WSC_data/other.csv", "x");  // no table
  dir.write("f/WSC_data/lake_rules.csv", "x");   // not under resrl
  std::filesystem::create_symlink(dir.path() / "b", dir.path() / "link");
  const std::string top = dir.path().string();
  auto below = [&](std::size_t most) {
    std::vector<std::string> found;
    for (const std::string& f :
         folders_below(top, 3, {"resrl", "WSC_data"}, {"lake_rules.csv"}, most))
      found.push_back(f.substr(top.size() + 1));
    return found;
  };
  EXPECT_EQ(below(1000),
            (std::vector<std::string>{"resrl/WSC_data", "a/resrl/wsc_data", "b/resrl/WSC_data"}));
  EXPECT_EQ(below(5), std::vector<std::string>{});  // the top alone holds more names
}

}  // namespace
}  // namespace zarvo::io
