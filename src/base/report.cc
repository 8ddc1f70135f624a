#include "base/report.h"

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo {
namespace {

std::string_view g_name = "zarvo";
std::string_view g_line_end = "\r\n";

}  // namespace

void set_program(std::string_view name, std::string_view line_end) {
  g_name = name;
  g_line_end = line_end;
}

std::string_view program_name() { return g_name; }

void report(std::string_view line) {
  std::string text = printable(line);
  text += g_line_end;
  write_stream(port::kStdErr, text);
}

void warn(std::string_view text) {
  std::string line(g_name);
  line += ": warning: ";
  line += text;
  report(line);
}

void write_stream(int fd, std::string_view text) { port::write_all(fd, text.data(), text.size()); }

}  // namespace zarvo
