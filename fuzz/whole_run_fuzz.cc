// A whole run, dialogue to closing banner, over fuzzed station files: the
// real driver with the console over memory (answers from a file descriptor
// in memory, output kept) and the project tree of fuzz_support in a private
// temporary folder. Input:
//   byte 0  flags: 1 natural flows, 6 the rules table (1, 2, 3 or 4, which
//           names no table), 8 a sub-basin list "2, 1", 16 a first lake whose
//           y is not a latitude (the answer is "UTM"), 32 the rules table is
//           the third part of the input
//   byte 1  first year: 1960 to 2019, or 990 to 995 (a path that names the
//           output folder itself)
//   byte 2  last year: the first year - 1 (no year) to + 3
//   3..9    the station identifier of lake 1 (lake 2, ZZ99999, has no files)
//   then    the daily-flow export file, and after a line "####" the
//           supplementary file, and after another such line the rules table.
// Every ending is checked: the exit status is 0, 1 or 2, the report is one
// line of printable characters, and no temporary file is left beside the
// outputs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.h"
#include "fuzz_support.h"
#include "io/console.h"
#include "io/file_units.h"
#include "io/out.h"
#include "io/records.h"

using namespace zarvo;

namespace {

std::vector<std::string_view> parts(std::string_view s) {
  std::vector<std::string_view> out;
  const std::string_view mark = "\n####\n";
  for (;;) {
    std::size_t at = s.find(mark);
    if (at == std::string_view::npos || out.size() == 2) {
      out.push_back(s);
      return out;
    }
    out.push_back(s.substr(0, at + 1));
    s.remove_prefix(at + mark.size());
  }
}

// A character that keeps the identifier one value of the rules table and
// its file names plain names of the working folder.
char tame(char c) {
  return (c == '/' || c == '\\' || c == '"' || c == '\n' || c == '\0') ? '_' : c;
}

void check_no_temporary_files() {
  namespace fs = std::filesystem;
  for (const char* folder : {"../../resrl", "../../resrl_mrbhm", "../../resrl_natural",
                             "../../level", "../../level_mrbhm", "../../level_natural", "."}) {
    for (const auto& e : fs::directory_iterator(folder)) {
      // A temporary output file: ".NAME.zarvo-PID-N.tmp" (a station file
      // may be named ".zarvo-..." too, but it ends in ".csv").
      std::string name = e.path().filename().string();
      if (name[0] == '.' && name.find(".zarvo-") != std::string::npos && name.size() > 4 &&
          name.compare(name.size() - 4, 4, ".tmp") == 0) {
        std::fprintf(stderr, "temporary file left: %s/%s\n", folder, name.c_str());
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::enter_project_tree();
  fuzz::Input in{data, size};
  const uint8_t flags = in.byte();
  const uint8_t b1 = in.byte();
  const int first = b1 < 250 ? 1960 + b1 % 60 : 990 + (b1 - 250);
  const int last = first - 1 + in.byte() % 5;
  std::string id;
  for (int k = 0; k < 7; ++k) id += tame(static_cast<char>(in.byte()));
  const std::vector<std::string_view> files = parts(in.rest());

  const bool natural = flags & 1;
  const int choice = 1 + ((flags >> 1) & 3);
  const std::string export_name = id + "_Daily_Flow_ts.csv";
  const std::string supplementary_name = "Flow_" + id + ".csv";
  fuzz::put_file(export_name.c_str(), files[0]);
  if (files.size() > 1) fuzz::put_file(supplementary_name.c_str(), files[1]);
  std::string table;
  if ((flags & 32) && files.size() > 2) {
    table = files[2];
  } else {
    table = "x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,init_elev,datum,depth\r\n";
    table += (flags & 16) ? "512345.5,6012345.25" : "-97.1234,49.8765";
    table += ",1,\"" + id + "\",0,0,0,0,0,254,250,5\r\n";
    table += "-96.5,50.25,2,ZZ99999,1.5,2,3,4,5,300,290,10\r\n";
  }
  const char* table_names[] = {"lake_rules.csv", "lake_rules_mrbhm.csv", "lake_rules_natural.csv"};
  for (const char* name : table_names) fuzz::drop_file(name);
  fuzz::put_file(table_names[choice == 4 ? 0 : choice - 1], table);
  if (flags & 8)
    fuzz::put_file("sub_basin_lakes.txt", "2\n1\n");
  else
    fuzz::drop_file("sub_basin_lakes.txt");

  std::string answers = natural ? "y\n" : "n\n\n";
  answers +=
      std::to_string(first) + "\n" + std::to_string(last) + "\n" + std::to_string(choice) + "\n";
  if (flags & 16) answers += "UTM\n";
  answers += "\n";

  int status;
  std::string report;
  {
    io::Out con;
    io::LineReader answer_lines(
        fuzz::memory_fd(reinterpret_cast<const uint8_t*>(answers.data()), answers.size()),
        "console input", true, 4096, &con);
    io::Console console(con, answer_lines);
    io::FileUnits units;
    std::vector<std::string> files_written;
    Ending e = driver::run_and_close(console, units, driver::RunRequest{}, files_written);
    status = e.status;
    report = e.report;  // its note is made printable as it is shown
  }
  if (status < 0 || status > 2) std::abort();
  for (char c : report)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
      std::fprintf(stderr, "report with a control character: %s\n", report.c_str());
      std::abort();
    }
  check_no_temporary_files();
  fuzz::drop_file(export_name.c_str());
  fuzz::drop_file(supplementary_name.c_str());
  return 0;
}
