// The machine's limits, end to end: a helper thread the system cannot start,
// memory that runs out on any of the run's threads, a low limit of open
// files. Whatever happens, the run ends as a run without the limit would
// (the same files, byte for byte), or with its status and a note that names
// the real cause; never with an abort, the folder's lock left behind, a
// temporary file, or an output file replaced by an incomplete one.
//
// Memory running out and threads refused are forced through the platform's
// faults (ZARVO_TEST_FAULTS, port/faults.h), where a `ulimit -v` would not
// say where the run stops, nor work under the sanitizers; a thread is also
// refused for real, by a stack larger than the address space allowed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

bool linux_build() { return program_under_test() == ZARVO_BINARY; }
bool linux_hydat() { return hydat_under_test() == ZARVO_HYDAT_BINARY; }
const char* const kLinuxOnly = "limits and forced faults of the Linux build";

constexpr int kLakes = 70;  // past the width at which a helper formats half of each year
constexpr int kWithFiles = 6;
constexpr int kFirstYear = 2001, kLastYear = 2003;

// Lakes L000001 .. L000070 (station 05AB0NN), the first six with an export
// file of a few days in each year; and an earlier run log, which the run
// sets aside and removes.
void fill(const Project& p) {
  std::vector<std::string> rows;
  for (int k = 1; k <= kLakes; ++k) {
    char row[128];
    std::snprintf(row, sizeof row, "-97.1234,49.8765,%d,05AB%03d,0,0,0,0,0,254,250,5", k, k);
    rows.emplace_back(row);
  }
  p.write("lake_rules.csv", rules_table(rows));
  for (int k = 1; k <= kWithFiles; ++k) {
    char id[16];
    std::snprintf(id, sizeof id, "05AB%03d", k);
    std::vector<std::string> lines{" Daily Discharge (m3/s) - station " + std::string(id),
                                   " ID,PARAM,Date,Flow,SYM"};
    for (int year = kFirstYear; year <= kLastYear; ++year)
      for (int day = 1; day <= 28; ++day) {
        char line[96];
        std::snprintf(line, sizeof line, "%s,1,%d/02/%02d,%d.%d,", id, year, day, k * 10 + day,
                      year % 10);
        lines.emplace_back(line);
      }
    p.write(std::string(id) + "_Daily_Flow_ts.csv", crlf(lines));
  }
  p.write("Zarvo_info.txt", "an earlier run's log\r\n");
}

const std::string kEarlier = "an earlier version\r\n";

// The yearly files' places, each holding an earlier version.
std::vector<fs::path> yearly_files(const Project& p) {
  std::vector<fs::path> files;
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    files.push_back(p.root() / "resrl" / (std::to_string(year) + "0101_rel.tb0"));
    files.push_back(p.root() / "level" / (std::to_string(year) + "0101_ill.pt2"));
  }
  return files;
}
void put_earlier_versions(const Project& p) {
  for (const fs::path& f : yearly_files(p)) write_file(f, kEarlier);
}

// A text without its creation-date line and with the project's folder named
// alike, so that two runs compare.
std::string comparable(const Project& p, std::string text) {
  std::string out;
  for (const std::string& line : lines_of(text))
    if (line.rfind(":CreationDate", 0) != 0) out += line + "\r\n";
  const std::string top = shown_path(p.top());
  for (std::size_t at; (at = out.find(top)) != std::string::npos;)
    out.replace(at, top.size(), "<top>");
  return out;
}

// Every file of the project tree (the report's too), comparable.
std::map<std::string, std::string> outputs(const Project& p) {
  std::map<std::string, std::string> files;
  for (const auto& [path, bytes] : tree_contents(p.root()))
    files[path.substr(path.find("proj"))] = comparable(p, bytes);
  return files;
}

std::vector<std::string> report_args() { return {ZARVO_BINARY, "--report", "../../report"}; }

struct Reference {
  RunResult run;
  std::map<std::string, std::string> files;
};
// A run without faults or limits.
const Reference& reference() {
  static const Reference* const ref = [] {
    Project p;
    fill(p);
    put_earlier_versions(p);
    auto* r = new Reference;
    r->run = run_program(report_args(), p.wsc(), answers(kFirstYear, kLastYear), RunOptions{});
    r->files = outputs(p);
    r->run.err = comparable(p, r->run.err);
    return r;
  }();
  return *ref;
}

// Names of the run's temporary files and its lock, wherever they are.
std::vector<std::string> leftovers(const Project& p) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(p.top()))
    if (e.path().filename().string().find(".zarvo") != std::string::npos)
      found.push_back(e.path().string());
  return found;
}

bool has_note(const RunResult& r, const std::string& text) {
  for (const std::string& n : r.notes)
    if (n.find(text) != std::string::npos) return true;
  return false;
}

// A run that ended early: nothing left of its own, every yearly file the
// earlier version or the complete new one, and a run log (the earlier one,
// when the run ended before it began its own) that ends with a whole record.
void expect_clean_end(const Project& p) {
  EXPECT_EQ(leftovers(p), std::vector<std::string>());
  const Reference& ref = reference();
  for (const fs::path& f : yearly_files(p)) {
    const std::string now = read_file(f);
    if (now == kEarlier) continue;
    const std::string key = f.string().substr(f.string().find("proj"));
    EXPECT_EQ(comparable(p, now), ref.files.at(key)) << f;
  }
  const std::string log = p.read("Zarvo_info.txt");
  EXPECT_TRUE(log.empty() || (log.size() >= 2 && log.substr(log.size() - 2) == "\r\n"))
      << log.substr(log.size() > 200 ? log.size() - 200 : 0);
}

TEST(ThreadRefused, TheRunDoesTheWorkOnItsOwnThreadAndWritesTheSameFiles) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  const Reference& ref = reference();
  ASSERT_EQ(ref.run.status, 0) << ref.run.err;
  struct Case {
    const char* name;
    std::vector<std::pair<int, long long>> limits;
    const char* faults;
  };
  const std::vector<Case> cases = {
  // A thread's stack (as large as the limit of the stack) is more than
  // the address space allowed: the system refuses every thread, as it
  // did the 8 MB stacks under a `ulimit -v`.
#if !defined(__SANITIZE_ADDRESS__)
    {"every thread refused by the system",
     {{RLIMIT_STACK, 1LL << 30}, {RLIMIT_AS, 1LL << 29}},
     nullptr},
#endif
    {"every thread refused", {}, "thread@*:*"},
    {"the read-ahead", {}, "thread@read-ahead:1"},
    {"the second thread that reads ahead", {}, "thread@read-ahead:2"},
    {"every thread that reads ahead", {}, "thread@read-ahead:*"},
    {"the close-behind", {}, "thread@close-behind:1"},
    {"the write-behind", {}, "thread@write-behind:1"},
    {"the second half of a year's rows, in one year", {}, "thread@release-rows:2"},
    {"the report's plots beside the year loop", {}, "thread@report-plots:1"},
    {"the report's second writer", {}, "thread@report-parts:1"},
    {"the coverage's second half", {}, "thread@coverage:1"},
    {"the removal of the earlier run log", {}, "thread@removal:1"},
    {"the hint of the files to be read", {}, "thread@read-hint:1"},
    {"the first that formats release files ahead", {}, "thread@release-ahead:1"},
    {"every thread that formats release files ahead", {}, "thread@release-ahead:*"},
    {"the removal of the earlier yearly files", {}, "thread@replaced-removal:1"},
    {"every thread that syncs files beside the close-behind", {}, "thread@close-sync:*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    fill(p);
    put_earlier_versions(p);
    RunOptions o;
    o.limits = c.limits;
    if (c.faults) o.environment = {std::string("ZARVO_TEST_FAULTS=") + c.faults};
    RunResult r = run_program(report_args(), p.wsc(), answers(kFirstYear, kLastYear), o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(comparable(p, r.err) == ref.run.err) << r.err.substr(0, 300);
    EXPECT_TRUE(r.out == ref.run.out);
    EXPECT_TRUE(outputs(p) == ref.files);
  }
}

// The files under a folder, by their paths inside it.
std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> files;
  const std::string top = folder.string();
  for (const auto& [path, bytes] : tree_contents(folder)) files[path.substr(top.size())] = bytes;
  return files;
}

TEST(ThreadRefused, ZarvoHydatWritesTheSameStationFilesWithoutItsThreads) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  const std::string db = (fs::path(ZARVO_TEST_DATA) / "hydat" / "tinyhydat.sqlite3").string();
  const std::vector<std::string> args = {ZARVO_HYDAT_BINARY, "--db", db, "05AA008", "08MF005"};
  TempFolder plain{"zarvo-test"};
  RunResult expected = run_program(args, plain.path(), "", RunOptions{});
  ASSERT_EQ(expected.status, 0) << expected.err;
  std::vector<RunOptions> refused(1);
  refused[0].environment = {"ZARVO_TEST_FAULTS=thread@*:*"};
#if !defined(__SANITIZE_ADDRESS__)
  refused.emplace_back();
  refused.back().limits = {{RLIMIT_STACK, 1LL << 30}, {RLIMIT_AS, 1LL << 29}};
#endif
  for (const RunOptions& o : refused) {
    TempFolder folder{"zarvo-test"};
    RunResult r = run_program(args, folder.path(), "", o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, expected.err);
    const std::map<std::string, std::string> written = files_in(folder.path());
    EXPECT_EQ(written.size(), 2u);
    EXPECT_TRUE(written == files_in(plain.path()));
  }
}

TEST(OutOfMemory, OnAnyThreadEndsWithStatusTwoAndTheMemoryNote) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  const Reference& ref = reference();
  ASSERT_EQ(ref.run.status, 0) << ref.run.err;
  // The Nth allocation on a thread of the role fails; a count past the
  // thread's allocations forces nothing, and the run is as without it.
  struct Case {
    const char* role;
    std::vector<int> nth;
  };
  const std::vector<Case> cases = {
      {"read-ahead", {1, 2, 3, 5, 9, 17, 40}},
      {"close-behind", {1, 2, 3, 4, 6, 10}},
      {"write-behind", {1}},
      {"release-rows", {1, 2, 4}},
      {"report-plots", {1, 3, 10, 30, 100}},
      {"report-parts", {1, 2, 5}},
      {"coverage", {1, 2}},
      {"removal", {1, 2}},
      {"read-hint", {1, 2, 5}},
      {"release-ahead", {1, 2, 3, 10}},
      {"replaced-removal", {1, 2}},
      {"run", {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}},
  };
  for (const Case& c : cases) {
    for (int n : c.nth) {
      const std::string fault = std::string("alloc@") + c.role + ":" + std::to_string(n);
      SCOPED_TRACE(fault);
      Project p;
      fill(p);
      put_earlier_versions(p);
      RunOptions o;
      o.environment = {"ZARVO_TEST_FAULTS=" + fault};
      RunResult r = run_program(report_args(), p.wsc(), answers(kFirstYear, kLastYear), o);
      if (r.status == 0) {
        EXPECT_TRUE(outputs(p) == ref.files);
        continue;
      }
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_EQ(r.specified_err, "zarvo: out of memory\r\n") << r.err;
      EXPECT_TRUE(has_note(r, "the system gave the run no more memory")) << r.err;
      expect_clean_end(p);
    }
  }
  // Faults that every run meets: the program's first allocation, and the
  // close-behind's first (its first batch). Whether the reading ahead
  // allocates at all depends on whether it took a lake before the run
  // reached them all, so the table above takes either ending from it.
  for (const char* fault : {"alloc@run:1", "alloc@close-behind:1"}) {
    SCOPED_TRACE(fault);
    Project p;
    fill(p);
    put_earlier_versions(p);
    RunOptions o;
    o.environment = {std::string("ZARVO_TEST_FAULTS=") + fault};
    RunResult r = run_program(report_args(), p.wsc(), answers(kFirstYear, kLastYear), o);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(has_note(r, "the system gave the run no more memory")) << r.err;
    expect_clean_end(p);
  }
}

TEST(OutOfMemory, ZarvoHydatEndsWithTheMemoryNoteAndNoTemporaryFile) {
  if (!linux_hydat()) GTEST_SKIP() << kLinuxOnly;
  const std::string db = (fs::path(ZARVO_TEST_DATA) / "hydat" / "tinyhydat.sqlite3").string();
  const std::vector<std::string> args = {ZARVO_HYDAT_BINARY, "--db", db, "05AA008", "08MF005"};
  TempFolder plain{"zarvo-test"};
  ASSERT_EQ(run_program(args, plain.path(), "", RunOptions{}).status, 0);
  int failed = 0;
  for (const char* fault : {"alloc@run:1", "alloc@run:50", "alloc@run:300", "alloc@run:1000",
                            "alloc@run:3000", "alloc@close-behind:1", "alloc@close-behind:3"}) {
    SCOPED_TRACE(fault);
    TempFolder folder{"zarvo-test"};
    RunOptions o;
    o.environment = {std::string("ZARVO_TEST_FAULTS=") + fault};
    RunResult r = run_program(args, folder.path(), "", o);
    if (r.status == 0) {
      EXPECT_TRUE(files_in(folder.path()) == files_in(plain.path()));
      continue;
    }
    ++failed;
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.specified_err, "zarvo-hydat: out of memory\n") << r.err;
    EXPECT_TRUE(has_note(r, "the system gave the run no more memory")) << r.err;
    for (const auto& [path, bytes] : files_in(folder.path()))
      EXPECT_EQ(path.find(".zarvo"), std::string::npos) << path;
  }
  EXPECT_GE(failed, 3);
}

TEST(OutOfMemory, TheDailyValuesRefusedSayWhatWasAskedAndWhatWasFree) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  Project p;
  fill(p);
  RunOptions o;
  o.environment = {"ZARVO_TEST_FAULTS=map@run:1"};
  RunResult r = p.run(answers(kFirstYear, kLastYear), o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.specified_err, "Warning: error with allocation of outarray \r\n");
  ASSERT_EQ(r.notes.size(), 1u) << r.err;
  // 3 years of 70 lakes: 3 x 366 x 70 floats, 301 KB, rounded up.
  EXPECT_NE(r.notes[0].find("3 years of 70 lakes need more memory than this machine has free (the "
                            "system refused the 1 MiB for the daily values, with "),
            std::string::npos)
      << r.notes[0];
  EXPECT_EQ(leftovers(p), std::vector<std::string>());
}

TEST(OpenFiles, ALowLimitKeepsFewerFilesWaitingAndTheRunWritesEveryYear) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
  // Forty years of one lake: 80 yearly files, each handed to be synced
  // while the next is written.
  const std::string table = rules_table({"-97.1234,49.8765,1,05AB001,0,0,0,0,0,254,250,5"});
  auto forty_years = [&](Project& p) {
    p.write("lake_rules.csv", table);
    p.write("05AB001_Daily_Flow_ts.csv", crlf({"h", "05AB001,1,1980/01/01,5.5,B"}));
  };
  Project plain;
  forty_years(plain);
  RunResult expected = plain.run(answers(1970, 2009));
  ASSERT_EQ(expected.status, 0) << expected.err;
  for (long long limit : {16, 12}) {
    SCOPED_TRACE(limit);
    Project p;
    forty_years(p);
    RunOptions o;
    o.limits = {{RLIMIT_NOFILE, limit}};
    RunResult r = p.run(answers(1970, 2009), o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == expected.out);
    EXPECT_TRUE(outputs(p) == outputs(plain));
  }
}

TEST(OpenFiles, TheLimitReachedIsNamedInTheNote) {
  if (!linux_build()) GTEST_SKIP() << kLinuxOnly;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks need descriptors that so low a limit denies.
  GTEST_SKIP() << "a limit of a few open files leaves the sanitizers none of their own";
#endif
  // So low that the run cannot hold its own files: it stops at the first
  // open that finds no descriptor, and says why.
  for (long long limit : {4, 5, 6}) {
    SCOPED_TRACE(limit);
    Project p;
    p.write("lake_rules.csv", rules_table({"-97.1234,49.8765,1,05AB001,0,0,0,0,0,254,250,5"}));
    RunOptions o;
    o.limits = {{RLIMIT_NOFILE, limit}};
    RunResult r = p.run(answers(1970, 2009), o);
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_EQ(r.notes.size(), 1u) << r.err;
    EXPECT_TRUE(has_note(r, "as many files open as this session allows (ulimit -n is " +
                                std::to_string(limit) + "): raise the limit of open files"))
        << r.err;
    for (const char* wrong : {"make its folder writable", "give yourself read permission"})
      EXPECT_FALSE(has_note(r, wrong)) << r.err;
    EXPECT_EQ(leftovers(p), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace zarvo::test
