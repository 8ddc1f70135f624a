/*
 * Turns the text of downloaded or local CSV files into readings by station, and the station list
 * into provinces and offsets. layout_of tells the kind of file from its header, and read_rows
 * needs that layout to know which columns hold the flow and the level. Both readers go through
 * each_row, which skips the header and numbers the lines. A row that cannot be used never stops
 * the reading: it is passed over, and for a bad time, offset or parameter it is also counted with
 * its station.
 */
#include "realtime/readings.h"

#include <charconv>
#include <cmath>

#include "base/calendar.h"

namespace zarvo::realtime {
namespace {

// The text after byte-order marks and blanks.
std::string_view past_marks(std::string_view s) {
  // Loops because marks and blanks may follow each other in any mix; substr(0, 3) is fine on a
  // shorter text, which then simply does not match.
  for (;;) {
    if (s.substr(0, 3) == "\xEF\xBB\xBF")
      s.remove_prefix(3);
    else if (!s.empty() && (s[0] == ' ' || s[0] == '\t'))
      s.remove_prefix(1);
    else
      return s;
  }
}

// The fields of a row split at its commas (the survey's rows hold no
// quotes).
std::vector<std::string_view> fields_of(std::string_view row) {
  // The fields are views into the row, valid only as long as the body is. Even an empty row gives
  // one field, so f[0] always exists, and a trailing comma adds an empty last field.
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = row.find(',');
    fields.push_back(row.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    row.remove_prefix(comma + 1);
  }
}

// The fields of a row with quoted fields ("a, b" is one), quotes taken off.
std::vector<std::string> quoted_fields_of(std::string_view row) {
  // Starts with one empty field so that back() is always valid. Inside quotes a doubled quote
  // stands for one, so "a ""b"", c" gives the single field a "b", c.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t k = 0; k < row.size(); ++k) {
    const char c = row[k];
    if (quoted) {
      if (c == '"' && k + 1 < row.size() && row[k + 1] == '"') {
        fields.back() += '"';
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool two_digits(std::string_view s, std::size_t at, int& v) {
  // The length is tested first, so no index runs past the end; on failure `v` is left as it was.
  if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9')
    return false;
  v = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

// Calls `row` with each row after the header (line ends taken off, blank
// rows passed over) and its line number.
template <typename F>
void each_row(std::string_view body, F row) {
  int32_t line = 0;
  bool header = true;
  while (!body.empty()) {
    const std::size_t end = body.find('\n');
    std::string_view text = body.substr(0, end);
    // The last row may lack a line end: then `end` is npos and the whole rest is taken, which ends
    // the loop.
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    ++line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (header) {
      header = false;
      continue;
    }
    if (trimmed(text).empty()) continue;
    row(text, line);
  }
}

}  // namespace

Layout layout_of(std::string_view body) {
  const std::string_view first = past_marks(body.substr(0, body.find('\n')));
  if (first.starts_with("ID,Date,Parameter/Param")) return Layout::kWebService;
  if (first.starts_with("ID,Date,Water Level / Niveau d'eau (m),")) return Layout::kDatamart;
  if (first.starts_with("ID,Name / Nom,")) return Layout::kStationList;
  return Layout::kOther;
}

std::string_view layout_name(Layout layout) {
  switch (layout) {
    case Layout::kWebService:
      return "the real-time web service's CSV";
    case Layout::kDatamart:
      return "a datamart hydrometric file";
    case Layout::kStationList:
      return "the datamart's station list";
    case Layout::kOther:
      break;
  }
  return "an unknown layout";
}

void StationReadings::problem(Problem kind, std::string_view where, int32_t line,
                              std::string_view row) {
  ProblemCount& p = problems[kind];
  // Only the first row of each kind is kept as text, as an example for the message; later ones
  // just raise the count.
  if (p.count++ == 0)
    p.first =
        std::string(where) + ", line " + std::to_string(line) + ": '" + std::string(row) + "'";
}

// Takes "UTC", "UTC-03:30" and "-03:30" alike; an empty text, or "UTC" alone, is 0.
std::optional<int32_t> parse_offset(std::string_view text) {
  if (text.starts_with("UTC")) text.remove_prefix(3);
  if (text.empty()) return 0;
  int h, m;
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':' ||
      !two_digits(text, 1, h) || !two_digits(text, 4, m) || h > 14 || m > 59)
    return std::nullopt;
  const int32_t seconds = h * 3600 + m * 60;
  // The sign is read from the text and not from the hours, so "-00:30" gives -1800 although its
  // hours are 0. "-03:30" gives -(3 * 3600 + 30 * 60) = -12600.
  return text[0] == '-' ? -seconds : seconds;
}

std::optional<Time> parse_time(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS, then Z, ±HH:MM or nothing.
  int c, y, mo, d, h, mi, s;
  // The length test must stay first: the fixed positions up to 18 are read without further checks.
  if (text.size() < 19 || !two_digits(text, 0, c) || !two_digits(text, 2, y) || text[4] != '-' ||
      !two_digits(text, 5, mo) || text[7] != '-' || !two_digits(text, 8, d) ||
      (text[10] != 'T' && text[10] != ' ') || !two_digits(text, 11, h) || text[13] != ':' ||
      !two_digits(text, 14, mi) || text[16] != ':' || !two_digits(text, 17, s))
    return std::nullopt;
  const int year = c * 100 + y;
  // Hour 24 passes only as 24:00:00, the end of a day. The sum below carries it over:
  // 2024-02-29T24:00:00 becomes the same second as 2024-03-01T00:00:00.
  if (mo < 1 || mo > 12 || d < 1 || d > gregorian::days_in_month(year, mo) || h > 24 || mi > 59 ||
      s > 59 || (h == 24 && (mi != 0 || s != 0)))
    return std::nullopt;
  Time t;
  const int64_t local = gregorian::days_from_civil(year, mo, d) * 86400 + h * 3600 + mi * 60 + s;
  const std::string_view zone = text.substr(19);
  if (zone.empty()) {
    // Without a zone `utc` holds the bare clock time, which is no true UTC; callers must look at
    // has_zone first, as read_rows does.
    t.utc = local;
    return t;
  }
  t.has_zone = true;
  if (zone == "Z") {
    t.utc = local;
    return t;
  }
  const std::optional<int32_t> offset = zone[0] == 'Z' ? std::nullopt : parse_offset(zone);
  if (!offset) return std::nullopt;
  t.offset = *offset;
  // Local time is UTC plus the offset, so the offset is taken away: 00:00 at -08:00 is 08:00 UTC.
  t.utc = local - *offset;
  return t;
}

std::optional<double> parse_value(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // "930." is 930: from_chars stops before a point with no digit after it.
  if (ec == std::errc() && p + 1 == end && *p == '.' && p > text.data() && p[-1] >= '0' &&
      p[-1] <= '9')
    p = end;
  // The whole field must be a number, so "12 m" is refused. from_chars also reads "inf" and "nan",
  // which isfinite keeps out of the means.
  if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

void read_rows(std::string_view body, Layout layout, std::string_view where, int rank,
               const stationfiles::StationIndex& stations, std::vector<StationReadings>& out) {
  each_row(body, [&](std::string_view row, int32_t line) {
    const std::vector<std::string_view> f = fields_of(row);
    const int station = stations.find(trimmed(f[0]));
    // Rows of stations outside the index leave here, before the count; `rows` does include rows
    // refused further down. `out` needs one element for each index that `stations` can give.
    if (station < 0) return;
    StationReadings& s = out[static_cast<std::size_t>(station)];
    ++s.rows;
    const std::optional<Time> time = f.size() > 1 ? parse_time(trimmed(f[1])) : std::nullopt;
    if (!time) return s.problem(kBadTime, where, line, row);
    if (!time->has_zone) return s.problem(kNoOffsetGiven, where, line, row);
    auto take = [&](Parameter p, std::string_view field) {
      std::optional<double> v = parse_value(field);
      // An empty or unreadable value, or a negative flow, is dropped without being counted as a
      // problem. Levels may be negative, so the test is for flows only.
      if (!v || (p == kFlow && *v < 0)) return;
      // Each reading carries its own row's offset, and the rank and line that settle later uses to
      // choose between values at one time and to name duplicates.
      s.series[p].push_back({time->utc, time->offset, *v, rank, line});
    };
    if (layout == Layout::kWebService) {
      const std::string_view parameter = f.size() > 2 ? trimmed(f[2]) : std::string_view();
      // Here a row holds one parameter, named in its third field, whereas a datamart row holds the
      // level and the flow side by side.
      if (parameter != "47" && parameter != "46") return s.problem(kBadParameter, where, line, row);
      if (f.size() > 3) take(parameter == "47" ? kFlow : kLevel, f[3]);
    } else {
      if (f.size() > 2) take(kLevel, f[2]);
      if (f.size() > 6) take(kFlow, f[6]);
    }
  });
}

std::map<std::string, ListedStation> read_station_list(std::string_view body) {
  std::map<std::string, ListedStation> list;
  each_row(body, [&list](std::string_view row, int32_t) {
    const std::vector<std::string> f = quoted_fields_of(row);
    if (f.size() < 6) return;
    // A station listed twice keeps the values of its later row. An offset that cannot be read
    // leaves `offset` empty, but the station stays in the list.
    ListedStation& s = list[stationfiles::station_key(f[0])];
    s.province = std::string(trimmed(f[4]));
    s.offset = parse_offset(trimmed(f[5]));
  });
  return list;
}

}  // namespace zarvo::realtime
