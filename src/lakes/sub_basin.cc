/*
 * Settles which lakes are written and in what order, filling NEW_LAKE from an optional list file
 * or with each lake in its own place. The table's arrays must already have their final size,
 * because entries are stored straight into NEW_LAKE. Each record is read, echoed and checked
 * before it is stored, and the first bad one ends the run through refuse().
 */
#include "lakes/sub_basin.h"

#include <cstring>
#include <string>

#include "base/run_end.h"
#include "io/file_notes.h"
#include "port/platform.h"
#include "textio/free_form_in.h"
#include "textio/free_form_out.h"

namespace zarvo::lakes {
namespace {

[[noreturn]] void refuse(long line, const std::string& what, int32_t lakes) {
  std::string range =
      lakes > 0 ? "lake numbers are 1 to " + std::to_string(lakes) : "the rules table has no lakes";
  stop(std::string(kSubBasinFile) + ", line " + std::to_string(line) + ": " + what + "; " + range,
       "correct " + port::absolute_path(kSubBasinFile) +
           ": it lists the lakes to write, one number to a line, each the place of a row in the "
           "rules table" +
           (lakes > 0 ? " (1 to " + std::to_string(lakes) + ")" : std::string()) +
           "; or remove it to write every lake of the table");
}

}  // namespace

void read_sub_basin_list(LakeTable& t, io::FileUnits& units, io::Console& console) {
  bool EXISTS = units.exists(kSubBasinFile);
  if (EXISTS) {
    int ios = units.open_old(io::kUnitRules, kSubBasinFile);
    if (ios != 0)
      fail(std::string(kSubBasinFile) + " (unit 99)", "cannot open: " + port::error_text(ios),
           port::absolute_path(kSubBasinFile) +
               " cannot be read: it must be a file the run may read, or be removed to write "
               "every lake of the table");
    io::LineReader& in = units.reader(io::kUnitRules);
    int32_t count = 0;
    int32_t VALUE_LAKE = 0;
    for (;;) {
      textio::ReadResult r = textio::read_free(in, {VALUE_LAKE});
      if (r.outcome == textio::ReadOutcome::kEnd) break;
      if (r.outcome == textio::ReadOutcome::kReadError)
        fail(place(in.name(), r.line), r.cause, io::read_failure_note(in.path(), r.error));
      // A record can be read without giving a value; VALUE_LAKE would then still hold the entry
      // before it, so that case is refused too.
      if (!r.ok() || r.assigned == 0)
        refuse(
            r.line,
            r.ok() ? "the record's first value is empty" : r.cause + " (an entry is a lake number)",
            t.lakes);
      // Echoed ahead of the range check, so that a refused number is still shown.
      textio::free_form(console.out(), VALUE_LAKE);
      if (VALUE_LAKE < 1 || VALUE_LAKE > t.lakes)
        refuse(r.line, "entry " + std::to_string(VALUE_LAKE) + " is not a lake of the rules table",
               t.lakes);
      // NEW_LAKE has t.lakes elements, so room is checked before the store: with 3 lakes, a fourth
      // entry is refused. A repeated lake number passes while there is room.
      if (count == t.lakes)
        refuse(r.line,
               "entry " + std::to_string(VALUE_LAKE) + " is one more entry than the " +
                   std::to_string(t.lakes) + " lakes of the rules table",
               t.lakes);
      t.NEW_LAKE[LakeTable::at(++count)] = VALUE_LAKE;
    }
    // A list without entries gives zero output positions, not every lake.
    t.lake_count = count;
  } else {
    t.lake_count = t.lakes;
    for (int32_t j = 1; j <= t.lakes; ++j) t.NEW_LAKE[LakeTable::at(j)] = j;
  }
  textio::free_form(console.out(), "lake_count", t.lake_count);
}

}  // namespace zarvo::lakes
