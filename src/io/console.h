// The console: records to standard output, answers and pause lines from
// standard input, and the pause that waits for the Enter key.
//
// A quiet console holds its records in memory instead of writing them: a
// checkpoint lets go of what it holds, and after a stop the records held
// since the last checkpoint (those that explain the stop) are written out.
#ifndef ZARVO_IO_CONSOLE_H_
#define ZARVO_IO_CONSOLE_H_

#include <memory>
#include <string>
#include <string_view>

#include "io/out.h"
#include "io/records.h"

namespace zarvo::io {

/// A question or pause of the dialogue in the user's words, for the report
/// and the note when its answer cannot be had.
struct Asked {
  const char* what;              // "the first year"
  const char* option = nullptr;  // the option that answers it instead, if any
  const char* expect = nullptr;  // what an answer is ("a whole number, such as 1995")
};

/// The note after the console input ended while `asked` waited.
std::string input_ended_note(const Asked& asked);

/// Console output and input. Input sources flush the output before they
/// wait, so every prompt is fully written before its answer is read.
class Console {
 public:
  /// Standard output and standard input; quiet, records are held (above).
  explicit Console(bool quiet = false);
  /// Given streams (tests): output kept in memory, input from `input`.
  Console(Out& out, RecordSource& input);

  Out& out() { return *out_; }
  RecordSource& in() { return *in_; }

  /// Writes `text` and a single line feed, then reads lines until an empty
  /// one; a line that holds anything writes the text again. A pause that
  /// does not wait (a scripted run) writes the text and goes on. A quiet
  /// console shows what it holds before it waits.
  void pause(std::string_view text, const Asked& asked);
  bool pauses_wait() const { return pauses_wait_; }
  void set_pauses_wait(bool wait) { pauses_wait_ = wait; }

  bool quiet() const { return quiet_; }
  /// Quiet: lets go of the records held so far. Otherwise nothing.
  void checkpoint();
  /// Quiet: writes the records held since the last checkpoint to standard
  /// output. Otherwise nothing (they are written already).
  void show_held();
  /// Before a read of the console: a quiet console shows the question it
  /// holds (an answer is never awaited behind a blank screen), and every
  /// console writes out what it holds.
  void before_waiting();

 private:
  std::unique_ptr<Out> own_out_;
  std::unique_ptr<LineReader> own_in_;
  Out* out_;
  RecordSource* in_;
  bool pauses_wait_ = true;
  bool quiet_ = false;
};

}  // namespace zarvo::io

#endif  // ZARVO_IO_CONSOLE_H_
