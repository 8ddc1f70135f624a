/*
 * Finds the rows of a station file already on disk that a new export would lose. ExportRows
 * collects the export's days month by month; compare_earlier_file then reads the old file line by
 * line, takes each day row apart with read_day_row and looks its day up in ExportRows. It counts
 * the rows read and those not held, and describes the first of the latter. The months have to be
 * added before the comparison starts.
 */
#include "hydat/earlier_file.h"

#include <algorithm>
#include <charconv>

#include "base/run_end.h"
#include "io/records.h"
#include "port/platform.h"
#include "stationfiles/daily_flow_file.h"

namespace zarvo::hydat {

using stationfiles::format_flow;
using stationfiles::is_station_id;
using stationfiles::kFlowChars;
using stationfiles::kFlowParam;
using stationfiles::kLevelParam;

void ExportRows::add_month(const MonthRow& row, char param) {
  const uint32_t first = key_of(param - '0', row.YEAR, row.MONTH, 1);
  // Days within a month ascend, so comparing its first key with the last one stored is enough. A
  // month of 31 days added twice shows up here: the last key is first + 30, which is not below
  // first.
  if (!rows_.empty() && rows_.back().key >= first) sorted_ = false;
  for (int d = 0; d < row.NO_DAYS; ++d)
    rows_.push_back({first + static_cast<uint32_t>(d), row.FLOW[d], row.has_flow[d]});
}

const ExportRows::Row* ExportRows::find(uint32_t key) {
  if (!sorted_) {
    // The export writes its rows in order; a store that gave them otherwise
    // would only make the look-ups slower.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row& a, const Row& b) { return a.key < b.key; });
    sorted_ = true;
  }
  // A file in the export's order finds each held row right here, without a search. next_ is only a
  // guess that the key confirms; a failed look-up leaves it alone, so the row after a lost day is
  // still found at once. The pointer returned is good until rows are added or sorted again.
  if (next_ < rows_.size() && rows_[next_].key == key) return &rows_[next_++];
  auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                             [](const Row& r, uint32_t k) { return r.key < k; });
  if (it == rows_.end() || it->key != key) return nullptr;
  next_ = static_cast<std::size_t>(it - rows_.begin()) + 1;
  return &*it;
}

namespace {

std::string_view trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Ignores the case of ASCII letters only: 05ab001 and 05AB001 are the same station.
bool same_id(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (upper(a[k]) != upper(b[k])) return false;
  return true;
}

// Has no guard against overflow; the callers pass at most four characters. On false, v may hold
// the digits read so far.
bool digits(std::string_view s, int& v) {
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return !s.empty();
}

// A day row of the export's form, its fields.
struct DayRow {
  std::string_view id;
  int param = 0, year = 0, month = 0, day = 0;
  bool has_value = false;
  float value = 0;
};

// The fields of a line "ID,PARAM,YYYY/MM/DD,value[,symbol]", blanks around
// each taken off; false for a line of another form.
bool read_day_row(std::string_view line, DayRow& r) {
  std::string_view fields[5];
  std::size_t n = 0;
  // Runs once per field, and a comma at the end opens an empty one: "05AB001,1,1990/01/02,1.02,"
  // has five fields, the last of them empty. The symbol may be missing altogether and is not kept
  // for comparison.
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    if (n == 5) return false;  // more fields than the export writes
    fields[n++] = trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (n < 4) return false;
  r.id = fields[0];
  const std::string_view date = fields[2];
  if (!is_station_id(r.id) || fields[1].size() != 1 ||
      (fields[1][0] != kFlowParam && fields[1][0] != kLevelParam))
    return false;
  r.param = fields[1][0] - '0';
  // The length is tested first so that the fixed positions exist. Days up to 31 pass for every
  // month, so 1990/02/30 still counts as a day row.
  if (date.size() != 10 || date[4] != '/' || date[7] != '/' || !digits(date.substr(0, 4), r.year) ||
      !digits(date.substr(5, 2), r.month) || !digits(date.substr(8, 2), r.day) || r.year < 1 ||
      r.month < 1 || r.month > 12 || r.day < 1 || r.day > 31)
    return false;
  const std::string_view value = fields[3];
  r.has_value = !value.empty();
  if (!r.has_value) return true;
  const char* end = value.data() + value.size();
  const auto [at, ec] = std::from_chars(value.data(), end, r.value);
  // The whole field has to be a number: 1.02x fails, and so does a value out of a float's range.
  return ec == std::errc() && at == end;
}

std::string shown_line(std::string_view line) {
  constexpr std::size_t kShown = 120;
  return line.size() <= kShown ? std::string(line) : std::string(line.substr(0, kShown)) + "...";
}

std::string flow_text(float v) {
  char text[kFlowChars];
  return std::string(text, format_flow(text, v));
}

}  // namespace

EarlierFile compare_earlier_file(int fd, const std::string& path, std::string_view id,
                                 ExportRows& rows) {
  EarlierFile e;
  io::LineReader in(fd, path, true);
  std::string_view line;
  int status;
  long lines = 0;  // lines that are not blank
  while ((status = in.next(line)) == io::kStatusOk) {
    const std::string_view text = trim(line);
    if (text.empty()) continue;
    ++lines;
    DayRow r;
    const bool day_row = read_day_row(text, r);
    // Only the first line that is not blank may be a title. If it is a day row it is counted, so a
    // file without a title loses nothing unnoticed.
    if (!day_row && lines == 1) continue;  // the title
    if (!day_row && lines == 2 && text.size() >= 3 && upper(text[0]) == 'I' &&
        upper(text[1]) == 'D' && text[2] == ',')
      continue;  // the header
    ++e.rows;
    // Stays empty for a row the export holds. A row without a value needs only its day to be
    // there, since a value gained is no loss. Values are compared exactly, which works because
    // format_flow's text reads back to the same float.
    std::string why;
    if (!day_row) {
      why = "not a day row of the export's form (ID,PARAM,YYYY/MM/DD,value,symbol)";
    } else if (!same_id(r.id, id)) {
      why = "a row of another station";
    } else {
      const ExportRows::Row* held = rows.find(ExportRows::key_of(r.param, r.year, r.month, r.day));
      const std::string what = r.param == 1 ? "flow" : "water level";
      if (!held)
        why = "HYDAT's export has no " + what + " of that day";
      else if (r.has_value && !held->has_value)
        why = "HYDAT's export has that day's " + what + " without a value";
      else if (r.has_value && held->value != r.value)
        why = "HYDAT's export gives that day's " + what + " as " + flow_text(held->value);
    }
    if (why.empty()) continue;
    // Later losses are only counted; the line, the text and the reason stay those of the first.
    // first_param is 0 when that line is not a day row.
    if (e.not_held++ == 0) {
      e.first_line = in.line();
      e.first_param = day_row ? r.param : 0;
      e.first_text = shown_line(line);
      e.why = why;
    }
  }
  // A positive status is an error number. Failing here keeps a half-read file from passing as one
  // whose rows are all held.
  if (status > 0) fail(place(path, in.line() + 1), "read failed: " + port::error_text(status));
  return e;
}

}  // namespace zarvo::hydat
