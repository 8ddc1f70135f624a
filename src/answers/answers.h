// The answers to the console's questions: typed on the console, or given on
// the command line, and read by the free-form rules. An answer that cannot
// be had ends the run with a report and a note that names the question.
#ifndef ZARVO_ANSWERS_ANSWERS_H_
#define ZARVO_ANSWERS_ANSWERS_H_

#include <initializer_list>
#include <optional>
#include <string>

#include "io/console.h"
#include "textio/free_form_in.h"

namespace zarvo::answers {

/// A read of the console's answers to `asked`: the end of the input or a
/// value that does not convert ends the run (status 2) with a report and a
/// note that names the question. A quiet console shows the question first.
void read_answers(io::Console& console, std::initializer_list<textio::ReadItem> items,
                  const io::Asked& asked);

/// The answer to a console question: `given` (an answer given on the command
/// line), shown on the console as if it had been typed and read by the same
/// rules, or else read from the console as above.
void read_answer(io::Console& console, const std::optional<std::string>& given,
                 std::initializer_list<textio::ReadItem> items, const io::Asked& asked);

}  // namespace zarvo::answers

#endif  // ZARVO_ANSWERS_ANSWERS_H_
