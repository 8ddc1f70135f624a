// A check called as a library: the reports a run would give, and nothing
// written in the project folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "io/console.h"
#include "io/out.h"
#include "io/records.h"
#include "support/temp_folder.h"

namespace zarvo::driver {
namespace {

namespace fs = std::filesystem;

// Every read reports the end of input, so a question that the request leaves open gets no answer
// from here.
class NoInput : public io::RecordSource {
 public:
  int next(std::string_view&) override { return io::kStatusEnd; }
  long line() const override { return 0; }
  const std::string& name() const override { return name_; }

 private:
  std::string name_ = "console input";
};

// Maps each path below `top` to its bytes. A folder gets the text "(folder)" instead, so a new
// empty folder changes the map just as a new file does.
std::map<std::string, std::string> files_under(const fs::path& top) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().string()] = e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>())
                                                   : "(folder)";
  }
  return files;
}

struct Said {
  RunResult result;
  std::string console;
};

// Runs the project with the same four answers each time; only `check` differs, which lets the two
// results be compared field by field.
Said run_it(const fs::path& wsc, bool check) {
  RunRequest request;
  request.folder = wsc.string();
  request.answers.natural = "n";
  request.answers.first_year = "2001";
  request.answers.last_year = "2002";
  request.answers.table = "1";
  request.collect_reports = true;
  request.check = check;
  io::Out out;
  NoInput in;
  io::Console console(out, in);
  console.set_pauses_wait(false);
  Said said{run_project(request, console), ""};
  said.console = std::string(out.contents());
  return said;
}

TEST(RunProjectCheck, CollectsTheRunsReportsAndWritesNothing) {
  test::TempFolder root;
  const fs::path wsc = root / "resrl" / "WSC_data";
  root.write("resrl/WSC_data/lake_rules.csv",
             "x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,init_elev,datum,depth\r\n"
             "-97.1234,49.8765,1,L000001,0,0,0,0,0,254,250,5\r\n"
             "-96.5,50.25,2,L000002,0,0,0,0,0,301,300,2\r\n");
  // L000002 gets no export and L000001 a single day, so the run has gaps to report on.
  root.write("resrl/WSC_data/Flow_L000001.csv", "h\r\nL000001,2001-01-06,6.5\r\n");
  // The level files go to ../../level, which must exist before the snapshot; resrl is already
  // there as the parent of WSC_data.
  fs::create_directories(root / "level");
  const auto before = files_under(root.path());

  const Said check = run_it(wsc, true);
  ASSERT_EQ(check.result.ending.status, 0) << check.result.ending.report;
  EXPECT_TRUE(check.result.files_written.empty());
  EXPECT_EQ(files_under(root.path()), before);
  // The console's records end with the years to pick.
  const std::string last = " No year in which every lake with flows has at least 95% of its days";
  EXPECT_NE(check.console.rfind(last), std::string::npos) << check.console;

  // The real run comes second because it writes files, which would spoil the comparison with
  // `before`.
  const Said run = run_it(wsc, false);
  ASSERT_EQ(run.result.ending.status, 0);
  ASSERT_FALSE(run.result.reports.empty());
  EXPECT_EQ(check.result.reports, run.result.reports);
  // Two years with a release file and a level file each: 2 x 2 = 4.
  EXPECT_EQ(run.result.files_written.size(), 4u);
}

}  // namespace
}  // namespace zarvo::driver
