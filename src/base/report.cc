/*
 * Escapes each report line and sends it to standard error, or to the sink while one is set; warn()
 * and note() build their lines and pass them to report().
 */
#include "base/report.h"

#include <utility>

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo {
namespace {

// Views, not copies: the texts given to set_program must stay alive as long as reports are
// written.
std::string_view g_name = "zarvo";
std::string_view g_line_end = "\r\n";
std::function<void(std::string_view)> g_sink;  // a ReportSink's, while one is alive

}  // namespace

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // Byte 0x1B becomes \x1B. A backslash passes unchanged, so escaping a text twice, as warn()
    // and report() do, gives the same result.
    if (u < 0x20 || u >= 0x7f) {
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 15];
    } else {
      s += c;
    }
  }
  return s;
}

void set_program(std::string_view name, std::string_view line_end) {
  g_name = name;
  g_line_end = line_end;
}

std::string_view program_name() { return g_name; }

ReportSink::ReportSink(std::function<void(std::string_view line)> sink) {
  g_sink = std::move(sink);
}
ReportSink::~ReportSink() { g_sink = nullptr; }

void report(std::string_view line) {
  std::string text = printable(line);
  if (g_sink) {
    g_sink(text);
    return;
  }
  // Added after the escaping, which would turn the line end itself into \x0D\x0A.
  text += g_line_end;
  write_stream(port::kStdErr, text);
}

void warn(std::string_view text) {
  std::string line(g_name);
  line += ": warning: ";
  line += printable(text);
  report(line);
}

void note(std::string_view text) {
  for (;;) {
    // The split comes before printable(), which would escape the line breaks.
    const std::size_t end = text.find('\n');
    std::string line(g_name);
    line += ": note: ";
    line += printable(text.substr(0, end));
    report(line);
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

void write_stream(int fd, std::string_view text) { port::write_all(fd, text.data(), text.size()); }

}  // namespace zarvo
