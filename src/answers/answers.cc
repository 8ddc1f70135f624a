/*
 * Reads console answers into the caller's items. read_answer chooses the source: an answer given
 * beforehand is echoed and read from a one-record text, otherwise read_answers waits at the
 * console. Both pass a console checkpoint after a successful read.
 */
#include "answers/answers.h"

#include "base/interrupt.h"
#include "base/run_end.h"

namespace zarvo::answers {

void read_answers(io::Console& console, std::initializer_list<textio::ReadItem> items,
                  const io::Asked& asked) {
  console.before_waiting();
  textio::ReadResult r;
  {
    // The inner block ends this object before the checkpoint, so the waiting state covers the read
    // alone.
    WaitingAtConsole waiting(asked.what);
    r = textio::read_free(console.in(), items);
  }
  console.checkpoint();
  if (r.ok()) return;
  if (r.outcome == textio::ReadOutcome::kEnd)
    fail(place(console.in().name(), r.line), "end of input while an answer was awaited",
         io::input_ended_note(asked));
  if (r.outcome == textio::ReadOutcome::kReadError)
    fail(place(console.in().name(), r.line), r.cause, "the console input could not be read");
  // End of input and read errors have ended the run by now, so what remains is a value that did
  // not convert.
  std::string note =
      std::string(asked.what) + " must be " + (asked.expect ? asked.expect : "a whole number");
  fail(place(console.in().name(), r.line), r.cause, note);
}

void read_answer(io::Console& console, const std::optional<std::string>& given,
                 std::initializer_list<textio::ReadItem> items, const io::Asked& asked) {
  if (!given) {
    read_answers(console, items, asked);
    return;
  }
  console.out().put(*given);
  console.out().end_record();
  io::TextRecord answer(*given, "the answer '" + *given + "' given on the command line");
  textio::read_free_or_fail(answer, items);
  console.checkpoint();  // a quiet run does not show a question the command line answered
}

}  // namespace zarvo::answers
