/*
 * Keeps a station's supplementary file up to date while leaving the user's lines in it alone, and
 * reads days and values back from station files. update_supplementary reads the whole file, lets
 * merge_lines build the new text in memory and writes only if that text differs. A line belongs to
 * the program when it has the station's identifier, a valid date and kOwnMark as its last field;
 * other lines are the user's and are copied through. Days are handled as day numbers, so comparing
 * and ordering them is plain integer work.
 */
#include "stationfiles/supplementary.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "base/calendar.h"
#include "base/run_end.h"
#include "io/atomic_file.h"
#include "port/platform.h"
#include "stationfiles/station_list.h"

namespace zarvo::stationfiles {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Has no check of its own for digits or overflow: parse_date calls it only after digits() has
// passed, on at most four characters.
int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// The line begins with the identifier (whatever its letter case) and a
// comma.
bool of_station(std::string_view line, std::string_view id) {
  // The length test comes first because it makes reading line[id.size()] valid.
  if (line.size() <= id.size() || line[id.size()] != ',') return false;
  for (std::size_t k = 0; k < id.size(); ++k)
    if (upper(line[k]) != upper(id[k])) return false;
  return true;
}

// A line without its line end.
std::string_view bare(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The day of a supplementary line of the station, "ID,YYYY-MM-DD...".
std::optional<int64_t> line_day(std::string_view line, std::string_view id) {
  if (!of_station(line, id)) return std::nullopt;
  std::string_view rest = line.substr(id.size() + 1);
  // A short rest gives fewer than ten characters, which parse_date rejects; what follows the date
  // is not looked at here.
  return parse_date(rest.substr(0, 10));
}

bool own(std::string_view line, std::string_view id) {
  const std::string_view b = bare(line);
  // The strict size test guarantees a character before the mark, which must be a comma, so a
  // longer last field that merely ends in the mark does not count.
  return line_day(b, id) && b.size() > kOwnMark.size() &&
         b.substr(b.size() - kOwnMark.size()) == kOwnMark &&
         b[b.size() - kOwnMark.size() - 1] == ',';
}

}  // namespace

std::string supplementary_name(Series series, std::string_view id) {
  if (!is_station_id(id)) fail("station file", not_a_station_id(id));
  return std::string(series == Series::kFlow ? "Flow_" : "Level_") + std::string(id) + ".csv";
}

std::string_view supplementary_header(Series series) {
  return series == Series::kFlow ? "ID,Date,Flow" : "ID,Date,Level";
}

// Writes exactly four year digits, so the text reads back through parse_date only for years of at
// most four digits.
std::string date_text(int64_t day) {
  int64_t year;
  int month, d;
  gregorian::civil_from_days(day, year, month, d);
  char buf[16];
  buf[0] = static_cast<char>('0' + year / 1000 % 10);
  buf[1] = static_cast<char>('0' + year / 100 % 10);
  buf[2] = static_cast<char>('0' + year / 10 % 10);
  buf[3] = static_cast<char>('0' + year % 10);
  buf[4] = '-';
  buf[5] = static_cast<char>('0' + month / 10);
  buf[6] = static_cast<char>('0' + month % 10);
  buf[7] = '-';
  buf[8] = static_cast<char>('0' + d / 10);
  buf[9] = static_cast<char>('0' + d % 10);
  return std::string(buf, 10);
}

std::optional<int64_t> parse_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text.substr(0, 4)) ||
      !digits(text.substr(5, 2)) || !digits(text.substr(8, 2)))
    return std::nullopt;
  const int year = number(text.substr(0, 4)), month = number(text.substr(5, 2)),
            day = number(text.substr(8, 2));
  if (!four_digit_year(year) || day < 1 || day > gregorian::days_in_month(year, month))
    return std::nullopt;
  return gregorian::days_from_civil(year, month, day);
}

// The mark has to stay the last field, since own() looks for it there on the next run. The value
// is text and goes in as given.
std::string own_line(std::string_view id, const DayValue& v) {
  std::string line(id);
  line += ',';
  line += date_text(v.day);
  line += ',';
  line += v.value;
  line += ',';
  line += kOwnMark;
  line += "\r\n";
  return line;
}

// Works in two passes: the first sorts the existing lines into the program's and the user's by day
// and lays the new values over the former, the second copies the user's lines in their order and
// slips the program's in between. The counts are added to, not reset.
std::string merge_lines(const std::optional<std::string>& existing, Series series,
                        std::string_view id, const std::vector<DayValue>& values,
                        MergeCounts& counts) {
  // The file's lines, each with its line end (the last one may have none).
  std::vector<std::string_view> lines;
  if (existing) {
    std::string_view rest = *existing;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::size_t n = end == std::string_view::npos ? rest.size() : end + 1;
      lines.push_back(rest.substr(0, n));
      rest.remove_prefix(n);
    }
  }
  // The own lines to write, by day: those of earlier runs, then the new
  // values over them; the days the user's lines hold are left to them.
  std::map<int64_t, std::string> ours;
  std::set<int64_t> users;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::optional<int64_t> day = line_day(bare(lines[k]), id);
    if (!day) continue;
    if (own(lines[k], id)) {
      std::string line(bare(lines[k]));
      // emplace keeps the first of several own lines for one day, and each gets a CR LF end so
      // that it compares equal to own_line's text.
      ours.emplace(*day, line + "\r\n");
    } else {
      users.insert(*day);
    }
  }
  for (const DayValue& v : values) {
    if (users.count(v.day)) {
      ++counts.users;
      continue;
    }
    std::string line = own_line(id, v);
    auto [it, fresh] = ours.emplace(v.day, line);
    if (fresh) {
      ++counts.added;
    } else if (it->second == line) {
      ++counts.same;
    } else {
      it->second = line;
      ++counts.replaced;
    }
  }
  // An own line from an earlier run may share its day with a line the user has added since; the
  // user's line wins and the own one is dropped.
  for (int64_t day : users) ours.erase(day);

  std::string out;
  auto line_end_before_more = [&out] {
    // The user's last line may lack a line end; without this the next line would be glued to it.
    if (!out.empty() && out.back() != '\n') out += "\r\n";
  };
  if (lines.empty()) {
    out += supplementary_header(series);
    out += "\r\n";
  } else {
    out += lines[0];
  }
  auto next = ours.begin();
  for (std::size_t k = 1; k < lines.size(); ++k) {
    // Own lines leave their old places here and come back from `ours` in day order.
    if (own(lines[k], id)) continue;
    if (const std::optional<int64_t> day = line_day(bare(lines[k]), id)) {
      // With user lines for the 1st and the 5th, an own line for the 3rd goes just before the 5th.
      // Equal days cannot meet, as the users' days were erased from `ours`.
      for (; next != ours.end() && next->first < *day; ++next) {
        line_end_before_more();
        out += next->second;
      }
    }
    line_end_before_more();
    out += lines[k];
  }
  for (; next != ours.end(); ++next) {
    line_end_before_more();
    out += next->second;
  }
  return out;
}

// A missing file gives nullopt, an empty one an empty string; any other failure ends the run.
std::optional<std::string> read_whole_file(const std::string& path) {
  const int fd = port::open_read(path);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return std::nullopt;
    fail(path, err == EISDIR ? std::string("cannot open: it is a folder")
                             : "cannot open: " + port::error_text(err));
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    const std::ptrdiff_t n = port::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may change errno.
      const int err = errno;
      port::close(fd);
      fail(path, "read failed: " + port::error_text(err));
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  port::close(fd);
  return bytes;
}

MergeCounts update_supplementary(const std::string& path, Series series, std::string_view id,
                                 const std::vector<DayValue>& values) {
  MergeCounts counts;
  const std::optional<std::string> existing = read_whole_file(path);
  // With nothing to add, a missing file stays missing instead of being created with just a header.
  if (!existing && values.empty()) return counts;
  const std::string merged = merge_lines(existing, series, id, values, counts);
  // An unchanged file is not rewritten; the counts still tell what was compared.
  if (existing && *existing == merged) return counts;
  std::unique_ptr<io::OutFile> file;
  if (int err = io::open_replacement(path, file))
    fail(path, std::string("cannot create the file: ") + port::error_text(err));
  file->out().put(merged);
  file->close();
  return counts;
}

std::vector<DayNumber> day_numbers(std::string_view file, std::string_view id) {
  std::vector<DayNumber> out;
  std::string_view rest = file;
  bool first = true;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = bare(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (first) {
      first = false;
      continue;
    }
    const std::optional<int64_t> day = line_day(line, id);
    // The date takes ten characters after the identifier's comma, so for a seven-character
    // identifier the next comma is at 18 and the value starts at 19.
    if (!day || line.size() < id.size() + 12 || line[id.size() + 11] != ',') continue;
    std::string_view value = line.substr(id.size() + 12);
    value = value.substr(0, value.find(','));
    float v = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The whole field must be a finite number: "1.5x", "nan" and an empty value are passed over.
    if (ec == std::errc() && p == value.data() + value.size() && !value.empty() && std::isfinite(v))
      out.push_back({*day, v});
  }
  return out;
}

std::optional<int64_t> last_export_flow_day(std::string_view file, std::string_view id) {
  std::optional<int64_t> last;
  std::string_view rest = file;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = bare(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // ID,1,YYYY/MM/DD,value
    if (!of_station(line, id)) continue;
    line.remove_prefix(id.size() + 1);
    // After the identifier, "1,2000/02/01,1.5" has its date at 2, a comma at 12 and its value from
    // 13. Level lines, with parameter 2, drop out here.
    if (line.size() < 14 || line.substr(0, 2) != "1,") continue;
    std::string date(line.substr(2, 10));
    if (date[4] != '/' || date[7] != '/' || line[12] != ',') continue;
    // The slashes were checked above, so the change to dashes only serves to reuse parse_date.
    date[4] = date[7] = '-';
    const std::optional<int64_t> day = parse_date(date);
    std::string_view value = line.substr(13);
    value = value.substr(0, value.find(','));
    // The value is judged by its characters and not converted; an empty one or one with a leading
    // minus does not count as a flow.
    bool number = !value.empty() && value[0] != '-';
    for (char c : value)
      if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
        number = false;
    // Takes the latest day, not the last line, so the order of the lines does not matter.
    if (day && number && (!last || *day > *last)) last = day;
  }
  return last;
}

}  // namespace zarvo::stationfiles
