// Folder and file names outside ASCII: the run works in the folders named,
// whatever the system's code page, and never in a folder whose name looks
// like them (on Windows, a name passed through the ANSI code page loses its
// stroked L to a plain L, its ideographs to question marks).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace zarvo::test {
namespace {

bool linux_build() { return program_under_test() == ZARVO_BINARY; }

// Every file under a folder, the creation-date lines masked.
std::map<std::string, std::string> files_under(const fs::path& root) {
  static const std::regex creation(":CreationDate       [^\r]*\r\n");
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    files[fs::relative(e.path(), root).generic_string()] =
        e.is_regular_file()
            ? std::regex_replace(read_file(e.path()), creation, ":CreationDate       <clock>\r\n")
            : "(folder)";
  return files;
}

// A project under `top`/proj: one lake whose station `id` has a file in
// WSC_data, and both output folders. Its WSC_data folder.
fs::path make_project(const fs::path& top, const std::string& id) {
  const fs::path wsc = top / "proj" / "resrl" / "WSC_data";
  fs::create_directories(wsc);
  fs::create_directories(top / "proj" / "level");
  write_file(wsc / "lake_rules.csv",
             rules_table({"-97.1234,49.8765,1," + id + ",0,0,0,0,0,254,250,5"}));
  write_file(wsc / (id + "_Daily_Flow_ts.csv"),
             crlf({"h", id + ",1,2001/01/01,5.5,B", id + ",1,2001/01/03,6.25,"}));
  return wsc;
}

const std::vector<std::string> kRun = {"--recorded", "--first-year", "2001", "--last-year",
                                       "2001",       "--table",      "1"};

RunResult run_in(const fs::path& wsc, const fs::path& cwd, std::vector<std::string> more = {}) {
  std::vector<std::string> argv{ZARVO_BINARY, "-C", wsc.string()};
  argv.insert(argv.end(), kRun.begin(), kRun.end());
  argv.insert(argv.end(), more.begin(), more.end());
  return run_program(argv, cwd, "");
}

TEST(UnicodeNames, TheRunWritesIntoTheFoldersNamedAndNeverIntoLookAlikes) {
  struct Case {
    std::string folder;  // holds the project the run is pointed at
    std::string decoy;   // its name through the ANSI code page ("" where that is no name)
    std::string station;
  };
  // A station identifier of seven bytes (a stroked L and five characters)
  // names its file; Lukasz and ??? are what code page 1252 makes of the
  // other folders.
  const Case cases[] = {{"plain", "",
                         "\xC5\x81"
                         "A0001"},
                        {"\xC5\x81ukasz", "Lukasz", "05AB001"},
                        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "", "05AB001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    TempFolder scratch{"zarvo-test"};
    const fs::path top = scratch.path();
    // What the same run writes in a folder of ASCII name.
    const fs::path reference = make_project(top / "reference", c.station);
    RunResult want = run_in(reference, top, {"--report", (top / "reference" / "raport").string()});
    ASSERT_EQ(want.status, 0) << want.err;

    const fs::path wsc = make_project(top / c.folder, c.station);
    std::map<std::string, std::string> decoy_before;
    if (!c.decoy.empty()) {
      make_project(top / c.decoy, c.station);
      decoy_before = files_under(top / c.decoy);
    }
    // The report's folder and its parent are made by the run; through the
    // ANSI code page the parent would be "L\xF3dz".
    const fs::path report = top /
                            "\xC5\x81\xC3\xB3"
                            "d\xC5\xBA" /
                            "raport";
    RunResult got = run_in(wsc, top, {"--report", report.string()});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(files_under(top / c.folder / "proj" / "level"),
              files_under(top / "reference" / "proj" / "level"));
    std::map<std::string, std::string> written = files_under(wsc.parent_path()),
                                       expected = files_under(reference.parent_path());
    written.erase("WSC_data/Zarvo_info.txt");
    expected.erase("WSC_data/Zarvo_info.txt");
    EXPECT_TRUE(written == expected);
    // The station's file was read (the reference run, too): its first day.
    EXPECT_NE(written["20010101_rel.tb0"].find(":endHeader                              \r\n"
                                               "                           5.500\r\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(wsc / "Zarvo_info.txt"));
    EXPECT_TRUE(fs::is_regular_file(report / "index.html"));
    EXPECT_TRUE(fs::is_regular_file(report / "coverage.csv"));
    if (!c.decoy.empty()) {
      EXPECT_TRUE(files_under(top / c.decoy) == decoy_before);
    }
    // Nothing else beside the projects: no look-alike of the report's folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(top)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> meant{"reference", c.folder,
                                   "\xC5\x81\xC3\xB3"
                                   "d\xC5\xBA"};
    if (!c.decoy.empty()) meant.push_back(c.decoy);
    std::sort(meant.begin(), meant.end());
    EXPECT_EQ(names, meant);
  }
}

TEST(UnicodeNames, WindowsReadsANameThatIsNotUtf8InTheAnsiCodePage) {
  // A rules table saved in the ANSI code page: its station identifier holds
  // the byte E9, an e with an acute accent in the code pages of Western and
  // Central Europe (Wine takes 1252 in the C and English locales). The file
  // of that station, listed by Windows in UTF-16, is the UTF-8 name on Linux.
  if (linux_build()) GTEST_SKIP() << "the Windows build's code page";
  TempFolder scratch{"zarvo-test"};
  const std::string id =
      "\xE9"
      "AB0001";
  const fs::path wsc = scratch.path() / "proj" / "resrl" / "WSC_data";
  fs::create_directories(wsc);
  fs::create_directories(scratch.path() / "proj" / "level");
  write_file(wsc / "lake_rules.csv",
             rules_table({"-97.1234,49.8765,1," + id + ",0,0,0,0,0,254,250,5"}));
  write_file(wsc /
                 "\xC3\xA9"
                 "AB0001_Daily_Flow_ts.csv",
             crlf({"h", id + ",1,2001/01/01,5.5,B"}));
  RunResult r = run_in(wsc, scratch.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(wsc.parent_path() / "20010101_rel.tb0")
                .find(":endHeader                              \r\n"
                      "                           5.500\r\n"),
            std::string::npos)
      << r.err;
}

TEST(UnicodeNames, WindowsRefusesAnArgumentThatLostACharacterOnTheWay) {
  // Under Wine a byte that is not UTF-8 comes as U+FFFD, the replacement
  // character (an unpaired surrogate cannot be passed from Linux); on Linux
  // such a byte is a name like any other.
  if (linux_build()) GTEST_SKIP() << "the Windows build's command line";
  Project p;
  p.write("lake_rules.csv", rules_table({"-97.1,49.8,1,05AB001,0,0,0,0,0,254,250,5"}));
  const std::map<std::string, std::string> before = tree_contents(p.top());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{ZARVO_BINARY, "-C",
                                 "ab\xFF"
                                 "cd"},
        std::vector<std::string>{ZARVO_BINARY, "--recorded", "--report",
                                 "ab\xFF"
                                 "cd"}}) {
    RunResult r = run_program(args, p.wsc(), "n\n\n2001\n2001\n1\n\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "zarvo: argument " + std::to_string(args.size() - 1) +
                  " 'ab\\xEF\\xBF\\xBDcd' holds U+FFFD, the mark of a character lost before the "
                  "program got it: give the name as it is written\n");
  }
  EXPECT_TRUE(tree_contents(p.top()) == before);
}

}  // namespace
}  // namespace zarvo::test
