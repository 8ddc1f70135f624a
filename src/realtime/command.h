// zarvo-realtime's command line and its run: the survey's provisional
// real-time flows (and levels) of the stations, as daily values on each
// station's own day, merged into the supplementary files Flow_<ID>.csv (and
// Level_<ID>.csv) that zarvo reads.
#ifndef ZARVO_REALTIME_COMMAND_H_
#define ZARVO_REALTIME_COMMAND_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::realtime {

/// Exit status when some station got no file (unknown to the source, or
/// its download refused); the others are written.
inline constexpr int kExitMissing = 3;

enum class Source { kWebService, kDatamart, kFiles };

inline constexpr const char* kWebServiceUrl = "https://wateroffice.ec.gc.ca";
inline constexpr const char* kDatamartUrl = "https://dd.weather.gc.ca";

struct Request {
  std::vector<std::string> stations;  // named on the line
  std::optional<std::string> rules;   // --rules FILE
  std::string out_dir = ".";
  std::optional<int64_t> from, to;  // days from 1970-01-01
  Source source = Source::kWebService;
  std::vector<std::string> files;  // --files
  std::optional<std::string> url;
  std::optional<int32_t> utc_offset;        // seconds east of UTC
  std::optional<std::string> station_list;  // a file, or an http(s) address
  double min_coverage = 0.9;
  bool levels = false;
  int timeout = 30;
};

struct Command {
  bool help = false;
  bool version = false;
  Request request;
};

struct Parsed {
  Command command;
  std::string error;  // empty when the arguments are good
};
/// Reads the arguments (argv[1] on).
Parsed parse_command(const std::vector<std::string>& args);

/// The program. Returns the exit status: 0 every station written, 3 some
/// station without a file, 2 a usage or file error, 128 + signal when
/// interrupted.
int main_entry(int argc, char** argv);

}  // namespace zarvo::realtime

#endif  // ZARVO_REALTIME_COMMAND_H_
