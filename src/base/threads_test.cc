/*
 * Checks that a HelperThread runs with the port::thread_folder() of the thread constructing it,
 * during and after a ThreadFolder scope.
 */
#include "base/threads.h"

#include <gtest/gtest.h>

#include <string>

#include "port/platform.h"

namespace zarvo {
namespace {

TEST(HelperThreads, WorkInTheFolderOfTheThreadThatStartsThem) {
  std::string seen = "unset";
  {
    const port::ThreadFolder in("/some/project");
    HelperThread helper("test-helper", [&seen] { seen = port::thread_folder(); });
    // Joined before seen is read, since the helper writes it.
    helper.join();
  }
  EXPECT_EQ(seen, "/some/project");
  HelperThread helper("test-helper", [&seen] { seen = port::thread_folder(); });
  helper.join();
  EXPECT_EQ(seen, "");
}

}  // namespace
}  // namespace zarvo
