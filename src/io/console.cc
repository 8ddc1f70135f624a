/*
 * Pairs prompts with the reads that answer them, over streams the console owns or is handed. A
 * pause writes its text, shows whatever is still held, then reads; an empty line ends it, while
 * end of input or a failed read ends in a report. In quiet mode the output object is a memory
 * buffer, which checkpoint empties unseen and show_held copies to standard output.
 */
#include "io/console.h"

#include "base/interrupt.h"
#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo::io {

// Members are initialized in declaration order, so own_out_ must stay declared before own_in_,
// which takes its pointer.
Console::Console(bool quiet)
    : own_out_(quiet ? std::make_unique<Out>()
                     : std::make_unique<Out>(port::kStdOut, "standard output", 1 << 16)),
      own_in_(std::make_unique<LineReader>(port::kStdIn, "console input", false, 1 << 16,
                                           own_out_.get())),
      out_(own_out_.get()),
      in_(own_in_.get()),
      quiet_(quiet) {
  // Progress shows at once on a terminal; piped output goes in big writes.
  // On a terminal the bytes of outside text in the records are shown as
  // reports show them, so that they cannot steer it; piped output keeps
  // every byte.
  if (!quiet && port::is_terminal(port::kStdOut)) {
    out_->set_flush_each(true);
    out_->set_terminal_text(true);
  }
}

// Both streams are borrowed and must outlive the console. quiet_ keeps its default of false, so
// checkpoint and show_held do nothing here.
Console::Console(Out& out, RecordSource& input) : out_(&out), in_(&input) {}

std::string input_ended_note(const Asked& asked) {
  std::string note = std::string("the console input ended while ") + asked.what +
                     " was awaited: piped answers come one to a line, in the order the "
                     "questions are asked (zarvo --help lists them)";
  if (asked.option) note += std::string(", or give ") + asked.option + " on the command line";
  return note;
}

void Console::pause(std::string_view text, const Asked& asked) {
  for (;;) {
    out_->put(text);
    out_->put('\n');
    out_->flush();
    if (!pauses_wait_) return;
    before_waiting();
    WaitingAtConsole waiting(asked.what);
    std::string_view line;
    int st = in_->next(line);
    if (st == kStatusEnd)
      fail(place(in_->name(), in_->line()),
           "end of input at the pause \"" + std::string(text) + "\"", input_ended_note(asked));
    if (st != kStatusOk)
      fail(place(in_->name(), in_->line() + 1), "read failed: " + port::error_text(st),
           "the console input could not be read");
    checkpoint();
    if (line.empty()) return;
  }
}

void Console::before_waiting() {
  show_held();
  out_->flush();
}

void Console::checkpoint() {
  if (quiet_) out_->clear();
}

void Console::show_held() {
  if (!quiet_) return;
  std::string_view held = out_->contents();
  // The constructor sets terminal text only when not quiet, so held bytes are converted here.
  if (port::is_terminal(port::kStdOut)) {
    const std::string shown = terminal_text(held);
    port::write_all(port::kStdOut, shown.data(), shown.size());
  } else {
    port::write_all(port::kStdOut, held.data(), held.size());
  }
  // Without this, the next show_held would write the same records again.
  out_->clear();
}

}  // namespace zarvo::io
