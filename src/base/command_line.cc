/*
 * Splits a program's arguments into options and operands, and carries its main from there to an
 * exit status. The constructor walks the arguments once and goes on after an error, while error()
 * holds on to the first text only. The option names in the result are views into the caller's
 * option table, so the text behind them must outlive the CommandLine. program_main prepares the
 * streams, the name and the arguments, in that order, before it hands over to `answer`.
 */
#include "base/command_line.h"

#include <charconv>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/report.h"
#include "base/run_end.h"
#include "port/faults.h"
#include "port/platform.h"

namespace zarvo::cli {
namespace {

// A byte below a blank, or DEL.
bool has_control_character(std::string_view text) {
  // The cast keeps bytes from 0x80 up, as in UTF-8 names, out of the first test: as a signed char
  // they would be negative and count as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::optional<int64_t> whole_number(std::string_view text) {
  // from_chars takes a minus sign but no plus, so a leading plus is dropped first.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number too large for 64 bits sets `ec`, and "12x" stops with `end` at the x; both give none.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

CommandLine::CommandLine(const std::vector<std::string>& args, std::span<const Option> options,
                         bool operands) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // An empty argument and a lone "-" count as operands, not as options.
    if (arg.empty() || arg[0] != '-' || arg == "-") {
      if (operands)
        arguments_.push_back({{}, std::string(arg)});
      else
        error("unknown argument '" + std::string(arg) + "'");
      continue;
    }
    // The option, and a value written into the same argument.
    const Option* found = nullptr;
    std::optional<std::string> value;
    for (const Option& o : options) {
      if (arg == o.name || (!o.short_name.empty() && arg == o.short_name)) {
        found = &o;
        break;
      }
      // A flag matches only as a whole, so "--name=x" for one stays unknown.
      if (!o.takes_value) continue;
      if (arg.size() > o.name.size() && arg.substr(0, o.name.size()) == o.name &&
          arg[o.name.size()] == '=') {
        found = &o;
        // "--table=" gives a value that is set but empty: the next argument is not taken in its
        // place, and the check for an empty value below reports it.
        value = std::string(arg.substr(o.name.size() + 1));
        break;
      }
      if (!o.short_name.empty() && arg.size() > o.short_name.size() &&
          arg.substr(0, o.short_name.size()) == o.short_name) {
        found = &o;
        // What follows the short name is taken as it stands: -C5 gives "5", -C=5 gives "=5".
        value = std::string(arg.substr(o.short_name.size()));
        break;
      }
    }
    if (!found) {
      error("unknown argument '" + std::string(arg) + "'");
      continue;
    }
    const std::string_view name = found->name.empty() ? found->short_name : found->name;
    if (!found->takes_value) {
      arguments_.push_back({name, {}});
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        error(std::string(name) + ": needs a value");
        continue;
      }
      // The next argument is used up as the value even when it starts with a dash.
      value = args[++i];
    }
    if (value->empty()) {
      error(std::string(name) + ": needs a value");
    } else if (has_control_character(*value)) {
      error(std::string(name) + ": '" + *value + "' holds a control character");
    } else {
      arguments_.push_back({name, std::move(*value)});
    }
  }
}

void CommandLine::error(std::string text) {
  if (error_.empty()) error_ = std::move(text);
}

void CommandLine::set(std::optional<std::string>& slot, std::string_view option, std::string value,
                      std::string& by) {
  // Values are compared as text, so "5" and "05" differ. The same text given again passes, and
  // `by` then names the later option.
  if (slot && *slot != value) {
    if (by != option)
      error(std::string(option) + ": contradicts " + by);
    else
      error(std::string(option) + ": given twice with different values, '" + *slot + "' and '" +
            value + "'");
    return;
  }
  slot = std::move(value);
  by = std::string(option);
}

std::optional<int32_t> CommandLine::year(const Argument& a) {
  std::optional<int64_t> v = whole_number(a.value);
  if (!v) {
    error(std::string(a.option) + ": '" + a.value + "' is not a whole number");
    return std::nullopt;
  }
  // The range is checked on the 64-bit value, before the cast to 32 bits could change it.
  if (!four_digit_year(*v)) {
    error(std::string(a.option) + ": '" + a.value +
          "' is not a year of four digits (1000 to 9999; the yearly files are named "
          "YYYY0101_rel.tb0)");
    return std::nullopt;
  }
  return static_cast<int32_t>(*v);
}

bool show_help_or_version(const Program& program, bool help, bool version) {
  if (help)
    write_stream(port::kStdOut, program.help);
  else if (version)
    write_stream(port::kStdOut,
                 std::string(program.name) + " " + std::string(program.version) + "\n");
  return help || version;
}

int show_usage_error(const Program& program, std::string_view error) {
  write_stream(port::kStdErr, std::string(program.name) + ": " + printable(error) + "\n" +
                                  std::string(program.usage));
  return kExitError;
}

int answer_command(const Program& program, bool help, bool version, std::string_view error,
                   const std::function<int()>& run) {
  // Help and version come before the error, so either one asked for beside a bad argument still
  // ends with status 0.
  if (show_help_or_version(program, help, version)) return 0;
  if (!error.empty()) return show_usage_error(program, error);
  install_interrupt_handlers();
  Ending e = run_guarded(run);
  report_ending(e);
  return e.status;
}

int program_main(const Program& program, int argc, char** argv,
                 const std::function<int(const std::vector<std::string>&)>& answer) {
  port::set_thread_role("run");
  // What the guarded body needs, behind one reference: a body that small is
  // held in place, so nothing is allocated before the guard.
  const struct {
    const Program& program;
    int argc;
    char** argv;
    const std::function<int(const std::vector<std::string>&)>& answer;
  } main{program, argc, argv, answer};
  return guarded_main([&main] {
    port::prepare_standard_streams();
    set_program(main.program.name, "\n");
    std::string unreadable;
    const std::vector<std::string> args = port::program_arguments(main.argc, main.argv, unreadable);
    // An argument that cannot be taken ends here with the usage error status, before `answer` sees
    // any of them.
    if (!unreadable.empty()) return show_usage_error(main.program, unreadable);
    return main.answer(args);
  });
}

}  // namespace zarvo::cli
