#include "io/folder_lookup.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace zarvo::io
