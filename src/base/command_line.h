// The command lines of both programs, read one way: options written
// --name, --name VALUE, --name=VALUE and, for a short name, -N VALUE or
// -NVALUE; operands where a program takes them. What is wrong is said in one
// style, "NAME: what is wrong" (or "unknown argument 'X'"), and only the
// first error is kept; each program shows it before its usage text.
#ifndef ZARVO_BASE_COMMAND_LINE_H_
#define ZARVO_BASE_COMMAND_LINE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::cli {

/// An option a program takes.
struct Option {
  std::string_view name;             // "--table"
  std::string_view short_name = {};  // "-C", or none
  bool takes_value = false;
};

/// One argument as read: an option (by its long name, or its short one
/// when it has no other) with its value, or an operand.
struct Argument {
  std::string_view option;  // empty for an operand
  std::string value;        // the option's value, or the operand
};

class CommandLine {
 public:
  /// Reads `args` (the program's arguments, its name left out). An option
  /// that is not one of `options`, and an operand where `operands` is
  /// false, is an error; so is an option whose value is missing, empty, or
  /// holds a control character (a line end, a tab, an escape: the value
  /// would go on as it stands).
  CommandLine(const std::vector<std::string>& args, std::span<const Option> options, bool operands);

  const std::vector<Argument>& arguments() const { return arguments_; }

  /// Keeps `text` as the usage error, unless one is kept already.
  void error(std::string text);
  /// The first usage error, or empty.
  const std::string& first_error() const { return error_; }
  /// Forgets the errors (for --help and --version, which are always shown).
  void clear_error() { error_.clear(); }

  /// Sets an answer from an option. The same answer given twice in two
  /// different ways is an error: "NAME: given twice with different values,
  /// 'a' and 'b'", or "NAME: contradicts OTHER" when another option gave it.
  /// `by` keeps the option that set it.
  void set(std::optional<std::string>& slot, std::string_view option, std::string value,
           std::string& by);

  /// The year an option gives, by the one rule of both programs: a whole
  /// number of four digits (1000 to 9999). Otherwise an error, and none.
  std::optional<int32_t> year(const Argument& argument);

 private:
  std::vector<Argument> arguments_;
  std::string error_;
};

/// A whole number written as digits with an optional sign; none otherwise.
std::optional<int64_t> whole_number(std::string_view text);

/// A program as its main shows it.
struct Program {
  std::string_view name;     // "zarvo-hydat"
  std::string_view version;  // ZARVO_VERSION
  std::string_view help;     // shown on standard output for --help
  std::string_view usage;    // shown on standard error after a usage error
};

/// Shows what --help (the help) or --version ("NAME VERSION") asks for on
/// standard output; false when neither was asked.
bool show_help_or_version(const Program& program, bool help, bool version);

/// Shows a usage error on standard error, "NAME: error" on a line of its own
/// and then the usage; returns the exit status of a usage error.
int show_usage_error(const Program& program, std::string_view error);

/// The rest of a program's main once its command line is read: --help,
/// --version or a usage error shown as above; otherwise `run` run guarded,
/// with interruption handled, and how it ended reported. The exit status.
int answer_command(const Program& program, bool help, bool version, std::string_view error,
                   const std::function<int()>& run);

/// A program's whole main: its thread named "run", everything guarded (out
/// of memory ends with its note), closed standard streams opened on the null
/// device and the bytes written the bytes sent, its name set for its
/// reports, and its arguments taken as the system gives them (on Windows
/// its wide characters, as UTF-8; one that cannot be taken is a usage
/// error). `answer` takes the arguments and gives the exit status.
int program_main(const Program& program, int argc, char** argv,
                 const std::function<int(const std::vector<std::string>&)>& answer);

}  // namespace zarvo::cli

#endif  // ZARVO_BASE_COMMAND_LINE_H_
