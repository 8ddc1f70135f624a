// The console: records to standard output, answers and pause lines from
// standard input, and the pause that waits for the Enter key.
#ifndef ZARVO_IO_CONSOLE_H_
#define ZARVO_IO_CONSOLE_H_

#include <string_view>

#include <memory>

#include "io/out.h"
#include "io/records.h"

namespace zarvo::io {

/// Console output and input. Input sources flush the output before they
/// wait, so every prompt is fully written before its answer is read.
class Console {
 public:
  /// Standard output and standard input.
  Console();
  /// Given streams (tests): output kept in memory, input from `input`.
  Console(Out& out, RecordSource& input);

  Out& out() { return *out_; }
  RecordSource& in() { return *in_; }

  /// Writes `text` and a single line feed, then reads lines until an empty
  /// one; a line that holds anything writes the text again.
  void pause(std::string_view text);

 private:
  std::unique_ptr<Out> own_out_;
  std::unique_ptr<LineReader> own_in_;
  Out* out_;
  RecordSource* in_;
};

}  // namespace zarvo::io

#endif  // ZARVO_IO_CONSOLE_H_
