// zarvo-hydat's command line and how the program ends.
#ifndef ZARVO_HYDAT_COMMAND_H_
#define ZARVO_HYDAT_COMMAND_H_

#include <optional>
#include <string>
#include <vector>

#include "hydat/exporter.h"

namespace zarvo::hydat {

struct Command {
  bool help = false;
  bool version = false;
  std::string db;
  std::optional<std::string> rules;  // --rules FILE
  ExportRequest request;             // stations named on the line, years, folder
};

/// Reads the arguments (argv[1] on). A usage error gives the message to
/// show before the usage text.
struct Parsed {
  Command command;
  std::string error;  // empty when the arguments are good
};
Parsed parse_command(const std::vector<std::string>& args);

/// The program. Returns the exit status: 0 every station written, 3 some
/// station missing, 2 a usage, database or file error, 128 + signal when
/// interrupted.
int main_entry(int argc, char** argv);

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_COMMAND_H_
