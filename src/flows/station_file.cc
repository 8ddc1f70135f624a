#include "flows/station_file.h"

#include <string>

#include "base/run_end.h"
#include "flows/line_store.h"
#include "flows/station_lines.h"
#include "io/file_notes.h"
#include "port/platform.h"
#include "textio/fixed_field.h"
#include "textio/free_form_out.h"

namespace zarvo::flows {
namespace {

using textio::free_form;

const textio::FieldList& decode_error_record() {
  static const textio::FieldList list("(\"Error:  \", A7, 3I5)");
  return list;
}

// The note after a line of a station file that ends the run: which line of
// which file, what is wrong with it, and the fix.
std::string line_note(const io::LineReader& in, Pass pass, const char* what) {
  return "line " + std::to_string(in.line()) + " of " + port::absolute_path(in.path()) + " " +
         what + " " +
         (pass == Pass::kFirst ? "ID,PARAM,YYYY/MM/DD,FLOW,SYMBOL" : "ID,YYYY-MM-DD,FLOW") +
         ": correct that line or delete it, and run again";
}

std::string index_report(const char* array, long index, const char* range, const char* what,
                         long value) {
  return "index " + std::to_string(index) + " of " + array + " is out of range " + range + " (" +
         what + " " + std::to_string(value) + ")";
}

// The lines of one kind in one file: the first, and how many.
struct Seen {
  int64_t lines = 0;
  long first = 0;
  std::string text;
  void line(long number, std::string_view what) {
    if (lines++ == 0) {
      first = number;
      text = std::string(what);
    }
  }
};

}  // namespace

void LineWarnings::file(Kind kind, const std::string& path, long first, const std::string& text,
                        int64_t lines) {
  if (files_[kind]++ >= kShownFiles) return;
  const std::string more = lines > 1 ? "; " + std::to_string(lines - 1) + " more " +
                                           (lines == 2 ? "line" : "lines") + " of the file alike"
                                     : "";
  if (kind == kValueThenDigits)
    warn(path + ": line " + std::to_string(first) +
         " has a value followed by a field of digits alone (" + text +
         "): only the part before the comma is read (a decimal comma or a thousands separator "
         "is not read as one); write values with a decimal point and no separator" +
         more);
  else
    warn(path + ": line " + std::to_string(first) + " has the date " + text +
         ", which is neither YYYY-MM-DD nor YYYY/MM/DD: the line was passed over" + more);
}

void LineWarnings::finish() {
  for (int kind = 0; kind < kKinds; ++kind) {
    if (files_[kind] <= kShownFiles) continue;
    const int64_t rest = files_[kind] - kShownFiles;
    warn(std::to_string(rest) + " more station " + (rest == 1 ? "file" : "files") +
         (kind == kValueThenDigits ? " with values followed by a field of digits alone"
                                   : " with dates neither YYYY-MM-DD nor YYYY/MM/DD"));
  }
}

void take_title(std::string_view rec, const lakes::StationId& id, FileFacts& facts) {
  facts.station_name = station_name_of_title(rec, id.view());
  facts.level_datum = level_datum_of_title(rec);
  facts.form = text_form_of_header(rec);
}

void read_station_file(int32_t i, Pass pass, const lakes::StationId& id,
                       series::DailySeries& OUTARRAY, YearRange years, io::LineReader& in,
                       io::Out& log, const StationFileName& name, ReaderState& state) {
  StationFields& f = state.fields;
  const StationLines lines(id, pass, kept_lines(years, state));
  LineStore store(i, pass, OUTARRAY, years, log, state);
  Seen digits, refused;  // lines read, but not as written
  std::string_view rec;
  // The first line is a header, whatever it holds; a title line may name
  // the station.
  if (in.next(rec) == io::kStatusOk && state.facts) take_title(rec, id, *state.facts);
  for (int st; (st = next_station_line(in, f, rec)) != io::kStatusEnd;) {
    if (st != io::kStatusOk) {
      // A read error is never the end of the file: the log records the
      // problem, and the run ends with a report of it.
      free_form(log, "Problems reading ", name);
      free_form(log, "for year ", f.YEAR, " month ");
      free_form(log, "ios=", st);
      fail(place(in.name(), in.line() + 1), "read failed: " + port::error_text(st),
           io::read_failure_note(in.path(), st));
    }
    std::optional<Symbol> symbol;
    const StationLines::Kind kind = lines.fast(rec, f, true, state.symbols ? &symbol : nullptr);
    if (kind == StationLines::Kind::kOther) continue;
    bool date_read = true;  // the record went on past the day
    if (kind == StationLines::Kind::kGeneral) {
      // A supplementary line's date with slashes is read in the export's
      // form, YYYY/MM/DD, and in no other.
      if (pass == Pass::kSecond && supplementary_date(rec) == DateForm::kOther) {
        const std::string_view date = date_text(rec, pass);
        refused.line(in.line(), date);
        if (state.facts) state.facts->refused_date(in.line(), date);
        continue;
      }
      textio::ReadResult r = decode_line(rec, pass, f);
      if (!r.ok()) {
        // Also when the file is read for its water levels alone: a line
        // that cannot be read ends the run whatever it holds.
        if (pass == Pass::kFirst)
          fail(place(in.name(), in.line()), r.cause, line_note(in, pass, "cannot be read as"));
        textio::write_fixed(log, decode_error_record(), {f.station, f.YEAR, f.MONTH, f.DAY});
      } else if (!state.levels_only || f.text.equals("2")) {
        if (std::optional<std::string> both = value_then_digits(rec, pass))
          digits.line(in.line(), *both);
      }
      date_read = r.done >= (pass == Pass::kFirst ? 5u : 4u);
    }
    switch (store.take(rec, symbol, date_read, in.line())) {
      case LineStore::Outcome::kBadMonth:
        fail(place(in.name(), in.line()),
             index_report("S_DAY", f.MONTH, "1 to 12", "month", f.MONTH),
             line_note(in, pass, "has no month 1 to 12 in its date, which must read"));
      case LineStore::Outcome::kBadDay:
        fail(place(in.name(), in.line()),
             index_report("OUTARRAY", store.day(), "1 to 8784", "day of the year of day", f.DAY),
             line_note(in, pass, "has a date before the first day of its year, which must read"));
      default:
        break;
    }
  }
  LineWarnings alone;
  LineWarnings& warnings = state.line_warnings ? *state.line_warnings : alone;
  const std::string path = port::absolute_path(in.path());
  if (digits.lines > 0)
    warnings.file(LineWarnings::kValueThenDigits, path, digits.first, digits.text, digits.lines);
  if (refused.lines > 0)
    warnings.file(LineWarnings::kRefusedDate, path, refused.first, refused.text, refused.lines);
}

}  // namespace zarvo::flows
