#include "flows/station_flows.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "textio/fixed_field.h"
#include "textio/free_form_out.h"
#include "textio/numbers.h"
#include "textio/run_end.h"

namespace zarvo::flows {
namespace {

using textio::free_form;

const textio::FieldList& export_name() {
  static const textio::FieldList list("(A7, A18)");
  return list;
}
const textio::FieldList& supplementary_name() {
  static const textio::FieldList list("(\"Flow_\", A7, \".csv\")");
  return list;
}
const textio::FieldList& decode_error_record() {
  static const textio::FieldList list("(\"Error:  \", A7, 3I5)");
  return list;
}

// The log records of the stored values of one file: iy, YEAR, d, i, FLOW
// (I12, I7, I12, I12 and a 15-column real: 58 columns). The fields of iy,
// YEAR and i are formatted once per year and file; a record is a copy of
// them, the day and the flow.
class StoredValueLog {
 public:
  StoredValueLog(textio::Out& log, int32_t i) : log_(log) {
    std::memset(prefix_, ' ', sizeof prefix_);
    textio::format_i(prefix_ + 31, i, textio::kFreeI4Width);
  }
  void set_year(int32_t iy, int16_t year) {
    textio::format_i(prefix_, iy, textio::kFreeI4Width);
    textio::format_i(prefix_ + 12, year, textio::kFreeI2Width);
  }
  // d is 1 to 8784.
  void write(int32_t d, float flow) {
    char* p = log_.reserve(60);
    std::memcpy(p, prefix_, 43);
    textio::digits_before(p + 31, static_cast<uint32_t>(d));  // columns 20-31
    textio::format_free_real(p + 43, flow);
    p[58] = '\r';
    p[59] = '\n';
    log_.commit(60);
  }

 private:
  textio::Out& log_;
  char prefix_[43];  // iy, YEAR, a blank day field, i
};

std::string index_report(const char* array, long index, const char* range, const char* what,
                         long value) {
  return "index " + std::to_string(index) + " of " + array + " is out of range " + range +
         " (" + what + " " + std::to_string(value) + ")";
}

}  // namespace

void read_station_file(int32_t i, Pass pass, const lakes::StationId& id,
                       lakes::DailySeries& OUTARRAY, YearRange years, textio::LineReader& in,
                       textio::Out& log, const textio::FileName& name, ReaderState& state) {
  StationFields& f = state.fields;
  StoredValueLog stored(log, i);
  const StationLines lines(id, pass);
  // The year whose day places `days` points to (days 1 to 366 of lake i).
  int32_t days_year = INT32_MIN;
  float* days = nullptr;
  bool read_a_line = false;  // CHR holds a line of this file (in.last())
  std::string_view rec;
  in.next(rec);  // the first line is a header, whatever it holds
  while (!in.at_end() && f.station.view() != "       ") {
    f.FLOW = -1.0f;
    int st = in.next(rec);
    bool last = false;
    if (st == textio::kStatusOk) {
      read_a_line = true;
    } else if (st == textio::kStatusEnd) {
      break;
    } else {
      // The line goes on with what CHR still holds; a file that cannot be
      // read is not read further (the error would repeat).
      free_form(log, "Problems reading ", name);
      free_form(log, "for year ", f.YEAR, " month ");
      free_form(log, "ios=", st);
      rec = read_a_line ? in.last() : std::string_view(state.CHR, state.chr_length);
      last = true;
    }
    if (rec.size() > kLineChars) rec = rec.substr(0, kLineChars);
    StationLines::Line kind = lines.fast(rec, f);
    if (kind == StationLines::Line::kOther) {
      if (last) break;
      continue;
    }
    if (kind == StationLines::Line::kGeneral) {
      textio::ReadResult r = decode_line(rec, pass, f);
      if (!r.ok()) {
        if (pass == Pass::kFirst) fail(place(in.name(), in.line()), r.cause);
        textio::write_fixed(log, decode_error_record(), {f.station, f.YEAR, f.MONTH, f.DAY});
      }
    }
    // Water-level rows (PARAM 2) of web downloads are not discharges.
    bool level_row = pass == Pass::kFirst && f.text[0] == '2' && f.text.equals("2");
    if (!level_row && f.YEAR >= years.START_YEAR && f.YEAR <= years.END_YEAR) {
      int64_t iy = int64_t{f.YEAR} - years.START_YEAR + 1;
      if (f.MONTH < 1 || f.MONTH > 12)
        fail(place(in.name(), in.line()), index_report("S_DAY", f.MONTH, "1 to 12", "month", f.MONTH));
      int32_t d = day_of_year(f.YEAR, f.MONTH, f.DAY);
      if (d < 1 || d > lakes::DailySeries::kDayPlaces)
        fail(place(in.name(), in.line()),
             index_report("OUTARRAY", d, "1 to 8784", "day of the year of day", f.DAY));
      if (f.YEAR != days_year) {
        days_year = f.YEAR;
        days = OUTARRAY.days(iy, i);
        stored.set_year(static_cast<int32_t>(iy), f.YEAR);
      }
      float v;
      if (pass == Pass::kFirst) {
        if (d <= lakes::DailySeries::kDenseDays)
          days[d - 1] = f.FLOW;
        else
          OUTARRAY.set(iy, d, i, f.FLOW);
        stored.write(d, f.FLOW);
        v = f.FLOW;
      } else {
        v = d <= lakes::DailySeries::kDenseDays ? days[d - 1] : OUTARRAY.get(iy, d, i);
        if (v < 0.0f) {
          if (d <= lakes::DailySeries::kDenseDays)
            days[d - 1] = f.FLOW;
          else
            OUTARRAY.set(iy, d, i, f.FLOW);
          v = f.FLOW;
        }
      }
      if (v >= 0.0f) state.valid_flow = true;
    }
    if (last) break;
  }
  // CHR keeps the last line read for the next file.
  if (read_a_line) {
    std::string_view chr = in.last();
    state.chr_length = chr.size() < kLineChars ? chr.size() : kLineChars;
    std::memcpy(state.CHR, chr.data(), state.chr_length);
  }
}

namespace {

struct PassContext {
  const lakes::LakeTable& table;
  lakes::DailySeries& OUTARRAY;
  YearRange years;
  textio::FileUnits& units;
  textio::Out& con;
  textio::Out& log;
  ReaderState& state;
};

void read_lake(PassContext& c, int32_t i, Pass pass) {
  int unit = textio::kUnitStationBase + i;
  textio::FileName& name = c.units.FLN(i);
  if (c.units.open_old(unit, name.trimmed()) != 0) return;  // no file: nothing for this lake
  free_form(c.log, "Opened unit=", unit, " filename=", name.first(30));
  free_form(c.con, "Opened unit=", unit, " filename=", name.first(30));
  read_station_file(i, pass, c.table.IDSTA[lakes::LakeTable::at(i)], c.OUTARRAY, c.years,
                    c.units.reader(unit), c.log, name, c.state);
  // Closed at its end in both passes, so that no run holds hundreds of
  // files open; only the supplementary file's close is reported.
  c.units.close(unit);
  if (pass == Pass::kSecond) {
    free_form(c.log, "Closed unit=", unit, " filename=", name.first(40));
    free_form(c.con, "Closed unit=", unit, " filename=", name.first(40));
  }
}

}  // namespace

bool read_station_flows(const lakes::LakeTable& table, lakes::DailySeries& OUTARRAY,
                        YearRange years, bool natural, textio::FileUnits& units,
                        textio::Console& console, lakes::Line& LINE) {
  auto state = std::make_unique<ReaderState>();
  PassContext c{table, OUTARRAY, years, units, console.out(), units.writer(textio::kUnitLog),
                *state};
  const int32_t n = table.lakes;
  if (!natural) {
    for (int32_t i = 1; i <= n; ++i) {
      textio::write_fixed(LINE, export_name(),
                          {table.IDSTA[lakes::LakeTable::at(i)], "_Daily_Flow_ts.csv"});
      units.FLN(i) = LINE.first(25);
    }
    for (int32_t i = 1; i <= n; ++i) read_lake(c, i, Pass::kFirst);
  }
  free_form(c.con, "ng =", n);
  free_form(c.con, "is this ok?");
  console.pause("Hit enter to continue");

  for (int32_t i = 1; i <= n; ++i) {
    textio::write_fixed(LINE, supplementary_name(), {table.IDSTA[lakes::LakeTable::at(i)]});
    units.FLN(i) = LINE.first(16);
    read_lake(c, i, Pass::kSecond);
  }
  free_form(c.con, "ng =", n);
  free_form(c.con, "is this ok?");
  return state->valid_flow;
}

}  // namespace zarvo::flows
