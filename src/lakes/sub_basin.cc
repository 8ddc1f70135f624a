/*
 * Turns the list's records, or the lack of a list, into the output order held in NEW_LAKE and
 * lake_count. Each entry is read, told to the events, checked and only then stored; a bad entry
 * ends the run through refuse(), a failed read through fail(). lake_count is set once the list has
 * ended, so a run stopped midway leaves it unchanged.
 */
#include "lakes/sub_basin.h"

#include <string>

#include "base/run_end.h"
#include "io/file_notes.h"
#include "port/platform.h"
#include "textio/free_form_in.h"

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

void read_sub_basin_list(io::RecordSource& records, const std::string& list_path, LakeTable& table,
                         ListEvents& events) {
  int32_t count = 0;
  int32_t VALUE_LAKE = 0;
  for (;;) {
    textio::ReadResult r = textio::read_free(records, {VALUE_LAKE});
    if (r.outcome == textio::ReadOutcome::kEnd) break;
    if (r.outcome == textio::ReadOutcome::kReadError)
      fail(place(records.name(), r.line), r.cause, io::read_failure_note(list_path, r.error));
    // An empty first value reads without error but assigns nothing, and VALUE_LAKE would still
    // hold the entry before: "1" followed by ",2" would take lake 1 twice.
    if (!r.ok() || r.assigned == 0)
      refuse(
          r.line,
          r.ok() ? "the record's first value is empty" : r.cause + " (an entry is a lake number)",
          table.lakes);
    events.entry_read(VALUE_LAKE);
    if (VALUE_LAKE < 1 || VALUE_LAKE > table.lakes)
      refuse(r.line, "entry " + std::to_string(VALUE_LAKE) + " is not a lake of the rules table",
             table.lakes);
    // Keeps ++count inside NEW_LAKE, which has one element per lake. Repeated lakes count too:
    // over 2 lakes, the entries 1, 2, 1 stop at the third.
    if (count == table.lakes)
      refuse(r.line,
             "entry " + std::to_string(VALUE_LAKE) + " is one more entry than the " +
                 std::to_string(table.lakes) + " lakes of the rules table",
             table.lakes);
    table.NEW_LAKE[LakeTable::at(++count)] = VALUE_LAKE;
  }
  table.lake_count = count;
}

void take_every_lake(LakeTable& table) {
  table.lake_count = table.lakes;
  for (int32_t j = 1; j <= table.lakes; ++j) table.NEW_LAKE[LakeTable::at(j)] = j;
}

}  // namespace zarvo::lakes
