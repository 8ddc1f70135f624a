// The command lines of both programs, read one way: options written
// --name, --name VALUE, --name=VALUE and, for a short name, -N VALUE or
// -NVALUE; operands where a program takes them. What is wrong is said in one
// style, "NAME: what is wrong" (or "unknown argument 'X'"), and only the
// first error is kept; each program shows it before its usage text.
#ifndef ZARVO_BASE_COMMAND_LINE_H_
#define ZARVO_BASE_COMMAND_LINE_H_

#include <cstdint>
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

}  // namespace zarvo::cli

#endif  // ZARVO_BASE_COMMAND_LINE_H_
