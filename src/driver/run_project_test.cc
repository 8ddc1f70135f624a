// The run called as a library, in memory: a project folder given by its
// path, the answers as options give them, a console of memory streams;
// and as a check, which writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "io/console.h"
#include "io/out.h"
#include "io/records.h"
#include "support/temp_folder.h"

namespace zarvo::driver {
namespace {

namespace fs = std::filesystem;

// A console input with nothing to read: every answer is given.
class NoInput : public io::RecordSource {
 public:
  int next(std::string_view&) override { return io::kStatusEnd; }
  long line() const override { return 0; }
  const std::string& name() const override { return name_; }

 private:
  std::string name_ = "console input";
};

// A console input that gives one answer to each question it is asked, and
// notes the process's working folder at each.
class Answering : public io::RecordSource {
 public:
  explicit Answering(std::vector<std::string> answers) : answers_(std::move(answers)) {}
  int next(std::string_view& record) override {
    folders_.push_back(fs::current_path());
    if (line_ >= static_cast<long>(answers_.size())) return io::kStatusEnd;
    record = answers_[static_cast<std::size_t>(line_++)];
    return io::kStatusOk;
  }
  long line() const override { return line_; }
  const std::string& name() const override { return name_; }
  const std::vector<fs::path>& folders() const { return folders_; }

 private:
  std::vector<std::string> answers_;
  long line_ = 0;
  std::vector<fs::path> folders_;
  std::string name_ = "console input";
};

RunRequest scripted(const fs::path& folder) {
  RunRequest request;
  request.folder = folder.string();
  request.answers.natural = "n";
  request.answers.first_year = "2001";
  request.answers.last_year = "2002";
  request.answers.table = "1";
  request.collect_reports = true;
  return request;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file and folder under `top`, with the bytes of each file.
std::map<std::string, std::string> files_under(const fs::path& top) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(top))
    files[e.path().string()] = e.is_regular_file() ? read_file(e.path()) : "(folder)";
  return files;
}

// A project of two lakes under `root`, a day of flow for lake 1 and none
// for lake 2; its WSC_data folder.
fs::path two_lakes(const test::TempFolder& root) {
  root.write("resrl/WSC_data/lake_rules.csv",
             "x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,init_elev,datum,depth\r\n"
             "-97.1234,49.8765,1,L000001,0,0,0,0,0,254,250,5\r\n"
             "-96.5,50.25,2,L000002,0,0,0,0,0,301,300,2\r\n");
  root.write("resrl/WSC_data/Flow_L000001.csv", "h\r\nL000001,2001-01-06,6.5\r\n");
  fs::create_directories(root / "level");
  return root / "resrl" / "WSC_data";
}

// A run of the project in `wsc` (a check when `check`), every answer given,
// and what it wrote on the console.
struct Said {
  RunResult result;
  std::string console;
};

Said run_it(const fs::path& wsc, bool check) {
  RunRequest request = scripted(wsc);
  request.check = check;
  io::Out out;
  NoInput in;
  io::Console console(out, in);
  console.set_pauses_wait(false);
  Said said{run_project(request, console), ""};
  said.console = std::string(out.contents());
  return said;
}

TEST(RunProject, WritesTheYearsOfAProjectFolderAndLeavesTheProcessWhereItWas) {
  test::TempFolder root;
  const fs::path wsc = two_lakes(root);
  root.write("resrl/WSC_data/sub_basin_lakes.txt", "2\r\n1\r\n");
  const fs::path before = fs::current_path();

  const Said said = run_it(wsc, false);
  const RunResult& r = said.result;

  ASSERT_EQ(r.ending.status, 0) << r.ending.report << "\n" << r.ending.note;
  EXPECT_EQ(fs::current_path(), before);
  const std::vector<std::string> written = {
      "../../resrl/20010101_rel.tb0", "../../level/20010101_ill.pt2",
      "../../resrl/20020101_rel.tb0", "../../level/20020101_ill.pt2"};
  EXPECT_EQ(r.files_written, written);
  for (const std::string& file : written) EXPECT_TRUE(fs::is_regular_file(wsc / file)) << file;
  // The columns in the order of the sub-basin list; the day rows from the
  // station file of lake 1.
  const std::string tb0 = read_file(wsc / written[0]);
  EXPECT_NE(tb0.find("   :ColumnName           L000002     L000001\r\n"), std::string::npos);
  EXPECT_NE(tb0.find("                          -1.000       6.500\r\n"), std::string::npos);
  // The console's records went to memory, the run log into the folder.
  const std::string& console_text = said.console;
  const std::size_t opened = console_text.find("filename=..\\..\\resrl\\20010101_rel.tb0");
  const std::size_t closed = console_text.find("Filename=  ..\\..\\level\\20020101_ill.pt2");
  EXPECT_NE(opened, std::string::npos);
  EXPECT_NE(closed, std::string::npos);
  EXPECT_LT(opened, closed);
  EXPECT_NE(read_file(wsc / "Zarvo_info.txt").find("year_now="), std::string::npos);
  // What the run had to say on standard error came back with the result:
  // lake 2 has no station file, lake 1 a single day.
  ASSERT_FALSE(r.reports.empty());
  for (const std::string& line : r.reports)
    EXPECT_TRUE(line.starts_with("zarvo: warning: ")) << line;
}

TEST(RunProject, TwoProjectsOneAfterTheOtherNeverMoveTheProcess) {
  // The process works in a folder of its own; the first project is given by
  // its absolute path, the second relative to that folder. The last year is
  // asked on the console, in the middle of each run.
  test::TempFolder elsewhere("zarvo-elsewhere");
  test::TempFolder first, second;
  for (const test::TempFolder* root : {&first, &second}) {
    const std::string id = root == &first ? "L000002" : "L000009";
    root->write("resrl/WSC_data/lake_rules.csv",
                "x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,init_elev,datum,depth\r\n"
                "-97.1234,49.8765,1,L000001,0,0,0,0,0,254,250,5\r\n"
                "-96.5,50.25,2," +
                    id + ",0,0,0,0,0,301,300,2\r\n");
    fs::create_directories(*root / "level");
  }
  const test::InFolder in_elsewhere(elsewhere.path());
  const fs::path here = fs::current_path();
  std::vector<std::string> tables;
  for (const fs::path& folder :
       {first / "resrl" / "WSC_data", fs::relative(second / "resrl" / "WSC_data", here)}) {
    SCOPED_TRACE(folder.string());
    RunRequest request = scripted(folder);
    request.answers.last_year.reset();
    io::Out out;
    Answering in({"2001"});
    io::Console console(out, in);
    console.set_pauses_wait(false);
    const RunResult r = run_project(request, console);
    ASSERT_EQ(r.ending.status, 0) << r.ending.report << "\n" << r.ending.note;
    ASSERT_EQ(in.folders().size(), 1u);
    EXPECT_EQ(in.folders()[0], here);  // while the run was reading its answer
    EXPECT_EQ(fs::current_path(), here);
    const std::vector<std::string> written = {"../../resrl/20010101_rel.tb0",
                                              "../../level/20010101_ill.pt2"};
    EXPECT_EQ(r.files_written, written);
    const fs::path wsc = folder.is_absolute() ? folder : here / folder;
    tables.push_back(read_file(wsc / written[0]));
    EXPECT_NE(read_file(wsc / "Zarvo_info.txt").find("year_now="), std::string::npos);
  }
  // Each run read its own project's table, and left nothing where the
  // process works.
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_NE(tables[0].find("L000002"), std::string::npos) << tables[0];
  EXPECT_EQ(tables[0].find("L000009"), std::string::npos) << tables[0];
  EXPECT_NE(tables[1].find("L000009"), std::string::npos) << tables[1];
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(RunProject, AFolderWithoutItsTableStopsBeforeAnythingIsWritten) {
  test::TempFolder root;
  const fs::path wsc = root / "resrl" / "WSC_data";
  fs::create_directories(wsc);
  fs::create_directories(root / "level");
  io::Out out;
  NoInput in;
  io::Console console(out, in);
  const RunResult r = run_project(scripted(wsc), console);
  EXPECT_EQ(r.ending.status, 1);
  EXPECT_EQ(r.ending.report, "Program aborted in Zarvo @127");
  EXPECT_NE(r.ending.note.find("lake_rules.csv"), std::string::npos) << r.ending.note;
  EXPECT_TRUE(r.files_written.empty());
  EXPECT_TRUE(r.reports.empty());
  EXPECT_TRUE(out.contents().empty());
  EXPECT_TRUE(fs::is_empty(wsc));
}

// A check: the reports a run would give, and nothing written in the
// project folder.
TEST(RunProjectCheck, CollectsTheRunsReportsAndWritesNothing) {
  test::TempFolder root;
  const fs::path wsc = two_lakes(root);
  const auto before = files_under(root.path());

  const Said check = run_it(wsc, true);
  ASSERT_EQ(check.result.ending.status, 0) << check.result.ending.report;
  EXPECT_TRUE(check.result.files_written.empty());
  EXPECT_EQ(files_under(root.path()), before);
  // The console's records end with the years to pick.
  const std::string last = " No year in which every lake with flows has at least 95% of its days";
  EXPECT_NE(check.console.rfind(last), std::string::npos) << check.console;

  const Said run = run_it(wsc, false);
  ASSERT_EQ(run.result.ending.status, 0);
  ASSERT_FALSE(run.result.reports.empty());
  EXPECT_EQ(check.result.reports, run.result.reports);
  EXPECT_EQ(run.result.files_written.size(), 4u);
}

}  // namespace
}  // namespace zarvo::driver
