#include "coverage/warnings.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "base/calendar.h"
#include "port/platform.h"

namespace zarvo::coverage {
namespace {

constexpr std::size_t kShownPerKind = 20;
constexpr const char* kSupplementaryDates = "YYYY-MM-DD or YYYY/MM/DD";

std::string count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A station file's name as the warnings show it: its absolute path. A name
// composed from an identifier shorter than seven characters holds blanks,
// which are never shown inside a name: the file is then named by its kind
// and the identifier as the rules table gives it.
std::string shown_file(const flows::FileFacts& f, const std::string& id, bool daily) {
  // The test is on the name as composed, before the folder is put in front, so blanks in the
  // working folder's path do not count as padding.
  if (f.name.find(' ') != std::string::npos)
    return std::string(daily ? "the daily-flow export" : "the supplementary file") + " of " + id +
           " (its name holds the identifier padded with blanks to seven characters)";
  return port::absolute_path(port::native_path(f.name));
}

// The identifiers of the station files in the working folder, each with
// its files' names: what a misspelt identifier may have meant. With each,
// its spelling in upper case and the letters it holds (a bit per byte
// value modulo 64), which tell most identifiers too far off at a glance.
struct StationEntry {
  std::string id;
  std::string upper;
  uint64_t letters = 0;
  std::vector<std::string> files;
};
struct StationFiles : std::vector<StationEntry> {
  // The other CSV files of the folder, in upper case beside their names:
  // where a download named otherwise may hold a station's identifier.
  std::vector<std::pair<std::string, std::string>> other_csv;
};

// Changes ASCII letters alone, whatever the locale, and keeps the length, so a position found in
// the result is valid in the original text.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

uint64_t letters_of(std::string_view s) {
  uint64_t bits = 0;
  for (char c : s) bits |= uint64_t{1} << (static_cast<unsigned char>(c) & 63);
  return bits;
}

StationFiles station_files_here(const RunFacts& run) {
  static const std::string kDailySuffix = "_DAILY_FLOW_TS.CSV";
  StationFiles found;
  // The folder as the run's lookups read it, when they did.
  std::vector<std::string> names = run.folder_names ? run.folder_names() : port::list_folder(".");
  std::sort(names.begin(), names.end());
  std::map<std::string, std::size_t> by_upper;
  for (const std::string& name : names) {
    const std::string u = upper(name);
    std::string id;
    if (u.size() > kDailySuffix.size() &&
        u.compare(u.size() - kDailySuffix.size(), kDailySuffix.size(), kDailySuffix) == 0)
      id = name.substr(0, name.size() - kDailySuffix.size());
    else if (u.size() > 9 && u.compare(0, 5, "FLOW_") == 0 &&
             u.compare(u.size() - 4, 4, ".CSV") == 0)
      id = name.substr(5, name.size() - 9);
    else {
      if (u.size() > 4 && u.compare(u.size() - 4, 4, ".CSV") == 0)
        found.other_csv.emplace_back(u, name);
      continue;
    }
    std::string id_upper = upper(id);
    auto [at, added] = by_upper.emplace(id_upper, found.size());
    if (added) {
      const uint64_t letters = letters_of(id_upper);
      found.push_back({id, std::move(id_upper), letters, {}});
    }
    found[at->second].files.push_back(name);
  }
  return found;
}

// Edits (a character put in, taken out or changed) from x to y, both in
// upper case; more than `most` is given as most + 1.
std::size_t edits(std::string_view x, std::string_view y, std::size_t most) {
  if ((x.size() > y.size() ? x.size() - y.size() : y.size() - x.size()) > most) return most + 1;
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t least = row[0];
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least > most) return most + 1;  // no row after can come back under
  }
  return std::min(row[y.size()], most + 1);
}

// What the folder holds that the identifier `id` may have meant: the files
// of identifiers one or two characters off, nearest first; or, for an
// identifier shorter than seven characters, its files named without the
// padding blanks.
std::string did_you_mean(const std::string& id, const StationFiles& here) {
  const std::size_t kMost = 2;
  const std::string id_upper = upper(id);
  const uint64_t letters = letters_of(id_upper);
  std::vector<std::pair<std::size_t, const StationEntry*>> near;
  for (const StationEntry& entry : here) {
    // Each edit takes at most one letter away from either side: more than
    // two letters of one that the other lacks are more than two edits.
    if (std::popcount(letters & ~entry.letters) > static_cast<int>(kMost) ||
        std::popcount(entry.letters & ~letters) > static_cast<int>(kMost))
      continue;
    const std::size_t d = edits(id_upper, entry.upper, kMost);
    if (d <= kMost) near.push_back({d, &entry});
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  std::size_t shown = 0;
  for (const auto& [d, entry] : near) {
    std::string files;
    for (const std::string& f : entry->files) files += (files.empty() ? "" : ", ") + f;
    if (d == 0) {
      if (id.size() < 7)
        return "; " + files + " " + (entry->files.size() == 1 ? "is" : "are") +
               " there, but identifiers are read at seven characters, so the names looked for "
               "hold " +
               id + " padded with blanks: give the identifier its seven characters";
      continue;  // the same identifier: found, or found twice in two spellings
    }
    if (shown == 3) break;
    text += (shown++ == 0 ? "; did you mean " : ", or ") + entry->id + " (" + files + ")";
  }
  return text.empty() ? text : text + "?";
}

// The CSV files of the folder whose names hold the identifier `id` in
// another form than the station files' (a download from the survey's web
// site, `02GC002.csv`): what to rename to `daily_name`.
std::string other_forms(const std::string& id, const std::string& daily_name,
                        const StationFiles& here) {
  if (id.size() < 7) return {};
  const std::string id_upper = upper(id);
  std::vector<std::string> names;
  for (const auto& [u, name] : here.other_csv)
    if (u.find(id_upper) != std::string::npos) names.push_back(name);
  if (names.empty()) return {};
  const std::size_t kShown = 3;
  std::string listed;
  for (std::size_t k = 0; k < names.size() && k < kShown; ++k)
    listed += (k == 0 ? "" : k + 1 == names.size() || k + 1 == kShown ? " and " : ", ") + names[k];
  if (names.size() > kShown)
    listed += " (and " + count(names.size() - kShown, "more", "more") + ")";
  const bool one = names.size() == 1;
  return "; " + listed + (one ? " is" : " are") +
         " there, whose name holds the identifier in another form (a download from the survey's "
         "web site?): rename " +
         (one ? "it" : "the one of daily flows") + " to " + daily_name +
         ", or let zarvo-hydat write it";
}

std::string lake_name(const LakeRow& row) {
  return "lake " + std::to_string(row.lake) + " (" +
         (row.station.empty() ? std::string("no identifier") : row.station) + ")";
}

// "have dates that do not read as ... and were passed over", with the first.
std::string bad_dates_text(const flows::FileFacts& f, const char* date_form) {
  const bool one = f.bad_dates == 1;
  return std::string(one ? "has a date that does not read as "
                         : "have dates that do not read as ") +
         date_form + " (line " + std::to_string(f.bad_line) + ": '" + f.bad_text +
         (f.bad_refused ? std::string("'")
                        : "' reads as year " + std::to_string(f.bad_year) + ", month " +
                              std::to_string(f.bad_month) + ", day " + std::to_string(f.bad_day)) +
         (one ? ") and was passed over" : ") and were passed over");
}

// What the reading of one file gave, for a lake without any value.
std::string describe(const flows::FileFacts& f, const std::string& id, const RunFacts& run,
                     const char* date_form) {
  const bool daily = date_form[4] == '/';
  const std::string name = shown_file(f, id, daily);
  if (f.open_error == ENOENT) return name + " not found";
  if (f.open_error != 0) return name + " cannot be opened (" + port::error_text(f.open_error) + ")";
  if (f.lines == 0 && f.form == flows::TextForm::kUtf16)
    return name + ": no line of " + id +
           " as read: the file is UTF-16 text (two bytes to a character), which zarvo does not "
           "read; save it as CSV in UTF-8 or ANSI (not \"Unicode\")";
  if (f.lines == 0 && f.form == flows::TextForm::kCrOnly)
    return name + ": no line of " + id +
           " as read: its lines end in a carriage return alone (CR, as old Mac programs save "
           "them), so the whole file reads as one line, its header; save it with CR LF or LF "
           "line ends";
  if (f.lines == 0) return name + ": no line of " + id;
  const std::string span = year_span(run.START_YEAR, run.END_YEAR);
  std::string s = name + ": " + count(f.lines, "line", "lines") + " of " + id;
  if (f.in_years == 0) {
    s += ", none in " + span;
    std::vector<std::string> why;
    if (f.level_rows > 0)
      why.push_back(
          count(f.level_rows, "is a water-level row (PARAM 2)", "are water-level rows (PARAM 2)"));
    if (f.bad_dates > 0)
      why.push_back(std::to_string(f.bad_dates) + " " + bad_dates_text(f, date_form));
    if (f.first_year <= f.last_year) {
      if (f.last_year < run.START_YEAR)
        why.push_back("the record ends in " + std::to_string(f.last_year) + ", before " +
                      std::to_string(run.START_YEAR));
      else if (f.first_year > run.END_YEAR)
        why.push_back("the record starts in " + std::to_string(f.first_year) + ", after " +
                      std::to_string(run.END_YEAR));
      else
        why.push_back("the record runs from " + std::to_string(f.first_year) + " to " +
                      std::to_string(f.last_year) + " with a gap over " + span);
    }
    for (std::size_t k = 0; k < why.size(); ++k) s += (k == 0 ? ": " : "; ") + why[k];
  } else if (f.with_value == 0) {
    s += ", " + std::to_string(f.in_years) + " in " + span + ", none with a value";
  } else {
    s += ", " + std::to_string(f.in_years) + " in " + span + " with " +
         count(f.with_value, "value", "values") + ", none left on a day of the years";
  }
  return s;
}

// The days of a lake whose flow the release files write as asterisks, with
// the first one's date and flow.
std::string too_large_text(const LakeRow& row, const std::string& span) {
  int32_t month = 0, day = 0;
  run_calendar::date_of_day(row.too_large_year, row.too_large_day, month, day);
  char date[40];
  std::snprintf(date, sizeof date, "%04lld-%02d-%02d", static_cast<long long>(row.too_large_year),
                month, day);
  char flow[64];
  // The fixed form avoids an exponent, so the reader sees all the digits that do not fit the
  // field. to_chars writes no closing null, and the text is therefore cut at r.ptr below.
  const std::to_chars_result r =
      std::to_chars(flow, flow + sizeof flow, row.too_large_flow, std::chars_format::fixed);
  const bool one = row.too_large == 1;
  return lake_name(row) + ": " + count(row.too_large, "day", "days") + " in " + span +
         (one ? " has" : " have") +
         " a flow of 100000000 or more, which the 12-column field of the release files cannot "
         "hold: " +
         (one ? "it is" : "they are") + " written there as ************ (" +
         (one ? "" : "the first: ") + date + ", " + std::string(flow, r.ptr) + ")";
}

// The years of the run in which no lake has a value, a warning for each
// span of them, saying where the records of the lakes stand.
std::vector<Warning> empty_years(const CoverageTable& table) {
  std::vector<bool> has_value(static_cast<std::size_t>(table.years()) + 1, false);
  int64_t first = 0, last = 0;  // the first and last year indexes with a value
  for (int64_t iy = 1; iy <= table.years(); ++iy) {
    for (std::size_t u = 0; u < table.lakes.size() && !has_value[iy]; ++u)
      has_value[static_cast<std::size_t>(iy)] =
          table.at(u, iy).with_value > 0 || table.at(u, iy).too_large > 0;
    if (!has_value[static_cast<std::size_t>(iy)]) continue;
    if (first == 0) first = iy;
    last = iy;
  }
  std::vector<Warning> w;
  if (first == 0) return w;  // no value at all: the summary says so
  auto year = [&](int64_t iy) { return static_cast<int32_t>(table.START_YEAR + iy - 1); };
  for (int64_t iy = 1; iy <= table.years();) {
    if (has_value[static_cast<std::size_t>(iy)]) {
      ++iy;
      continue;
    }
    int64_t end = iy;
    while (end < table.years() && !has_value[static_cast<std::size_t>(end + 1)]) ++end;
    const bool one = end == iy;
    std::string where = iy > last ? "the records end in " + std::to_string(year(last))
                        : end < first
                            ? "the records start in " + std::to_string(year(first))
                            : "the records break off between " + std::to_string(year(iy - 1)) +
                                  " and " + std::to_string(year(end + 1));
    w.push_back({WarningKind::kEmptyYears,
                 "no lake has a value in " + year_span(year(iy), year(end)) + ": " + where +
                     " (every day of " + (one ? "that year" : "those years") +
                     " is -1.000 in the release files)"});
    iy = end + 1;
  }
  return w;
}

}  // namespace

std::string percent(int64_t part, int64_t whole) {
  // Also keeps the division below from having a zero divisor.
  if (whole <= 0) return "-";
  const double p = 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  // One decimal would turn 4 of 10000 (0.04%) into 0.0% and 9996 of 10000 (99.96%) into 100.0%.
  // These two tests catch such shares first, so 0.0% means none and 100.0% means all.
  if (part > 0 && p < 0.05) return "<0.1%";
  if (part < whole && p >= 99.95) return ">99.9%";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f%%", p);
  return buf;
}

std::string year_span(int32_t first, int32_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

std::vector<Warning> coverage_warnings(const CoverageTable& table, const flows::Facts& facts,
                                       const RunFacts& run) {
  std::vector<Warning> w;
  for (const LakeRow& row : table.lakes) {
    if (row.station.empty())
      w.push_back({WarningKind::kNoIdentifier,
                   "lake " + std::to_string(row.lake) + " (line " + std::to_string(row.row_line) +
                       " of " + run.table_name +
                       ") has no station identifier (its fourth value is empty): it has no "
                       "station files"});
  }
  // An identifier of letters and digits, some in lower case: the survey
  // writes its identifiers in capitals.
  auto lower_case = [](const std::string& id) {
    bool lower = false;
    for (char c : id) {
      if (c >= 'a' && c <= 'z')
        lower = true;
      else if ((c < 'A' || c > 'Z') && (c < '0' || c > '9'))
        return false;
    }
    return lower;
  };
  for (const LakeRow& row : table.lakes) {
    if (!lower_case(row.station)) continue;
    w.push_back({WarningKind::kLowerCase,
                 lake_name(row) + " (line " + std::to_string(row.row_line) + " of " +
                     run.table_name +
                     "): the identifier holds lower-case letters; its station files and their "
                     "lines are found whatever the letter case, but the release files' "
                     ":ColumnName and the level files' station names carry it as typed, " +
                     row.station + ", not as the survey writes it, " + upper(row.station)});
  }
  if (table.years() == 0) {
    w.push_back({WarningKind::kYears, "the first year, " + std::to_string(run.START_YEAR) +
                                          ", is after the last year, " +
                                          std::to_string(run.END_YEAR) +
                                          ": no yearly file is written"});
    return w;
  }
  if (run.natural) return w;
  const std::string span = year_span(run.START_YEAR, run.END_YEAR);
  std::vector<Warning> no_value, bad_dates, too_large;
  std::optional<StationFiles> here;  // listed when a lake has no station file
  for (const LakeRow& row : table.lakes) {
    if (row.too_large > 0 && run.valid_flow)
      too_large.push_back({WarningKind::kTooLarge, too_large_text(row, span)});
    if (row.station.empty() || row.lake > facts.lakes()) continue;
    const flows::LakeFacts& f = facts.lake(row.lake);
    if (row.with_value > 0 || row.too_large > 0) {
      // Values from one file may hide that the other was passed over.
      std::string text;
      for (const flows::FileFacts* file : {&f.daily, &f.supplementary}) {
        if (file->bad_dates == 0) continue;
        text += (text.empty() ? lake_name(row) + ": " : std::string("; ")) +
                shown_file(*file, row.station, file == &f.daily) + ": " +
                std::to_string(file->bad_dates) + " of " + count(file->lines, "line", "lines") +
                " of " + row.station + " " +
                bad_dates_text(*file, file == &f.daily ? "YYYY/MM/DD" : kSupplementaryDates);
      }
      if (!text.empty()) bad_dates.push_back({WarningKind::kBadDates, text});
      continue;
    }
    if (!f.daily.found() && !f.supplementary.found()) {
      if (!here) here = station_files_here(run);
      const std::string folder = port::absolute_path(".");
      std::string text =
          row.station.size() < 7
              ? lake_name(row) + ": no station file found in " + folder + " for " + row.station +
                    " (an identifier of " + std::to_string(row.station.size()) +
                    " characters: the names looked for hold it padded with blanks to seven)"
              : lake_name(row) + ": no station file found in " + folder + " (neither " +
                    f.daily.name + " nor " + f.supplementary.name + ")";
      text += did_you_mean(row.station, *here);
      text += other_forms(row.station, f.daily.name, *here);
      if (f.daily.open_error != ENOENT || f.supplementary.open_error != ENOENT)
        text = lake_name(row) + ": no station file could be read (" +
               describe(f.daily, row.station, run, "YYYY/MM/DD") + "; " +
               describe(f.supplementary, row.station, run, kSupplementaryDates) + ")";
      if (run.valid_flow) text += "; its days in " + span + " are -1.000";
      w.push_back({WarningKind::kNoFile, text});
    } else {
      no_value.push_back({WarningKind::kNoValue,
                          lake_name(row) + ": its station files gave no value in " + span + ": " +
                              describe(f.daily, row.station, run, "YYYY/MM/DD") + "; " +
                              describe(f.supplementary, row.station, run, kSupplementaryDates)});
    }
  }
  w.insert(w.end(), no_value.begin(), no_value.end());
  w.insert(w.end(), bad_dates.begin(), bad_dates.end());
  w.insert(w.end(), too_large.begin(), too_large.end());
  const int64_t days = table.days(), missing = days - table.with_value() - table.too_large();
  if (run.valid_flow && missing > 0) {
    std::vector<Warning> empty = empty_years(table);
    w.insert(w.end(), empty.begin(), empty.end());
  }
  if (days > 0 && missing > 0) {
    std::string text;
    if (!run.valid_flow) {
      text = "no lake has a value in " + span +
             ": the release files hold their headers only, without daily rows";
    } else {
      text = std::to_string(missing) + " of " + std::to_string(days) + " lake-days in " + span +
             " (" + percent(missing, days) + ") have no value (-1.000 in the release files); " +
             (run.report_dir.empty() ? std::string("--report DIR shows where")
                                     : "the report in " + run.report_dir + " shows where");
    }
    w.push_back({WarningKind::kSummary, text});
  }
  return w;
}

std::vector<std::string> lines_to_show(const std::vector<Warning>& warnings, const RunFacts& run) {
  std::vector<std::string> lines;
  std::size_t k = 0;
  while (k < warnings.size()) {
    const WarningKind kind = warnings[k].kind;
    std::size_t end = k;
    while (end < warnings.size() && warnings[end].kind == kind) ++end;
    const bool per_lake = kind != WarningKind::kYears && kind != WarningKind::kEmptyYears &&
                          kind != WarningKind::kSummary;
    const std::size_t shown = per_lake && end - k > kShownPerKind ? kShownPerKind : end - k;
    for (std::size_t i = k; i < k + shown; ++i) lines.push_back(warnings[i].text);
    if (shown < end - k) {
      const char* what =
          kind == WarningKind::kNoIdentifier   ? "without a station identifier"
          : kind == WarningKind::kLowerCase    ? "with an identifier in lower case"
          : kind == WarningKind::kNoFile       ? "without a station file"
          : kind == WarningKind::kNoValue      ? "whose station files gave no value"
          : kind == WarningKind::kBadDates     ? "with dates that do not read"
          : kind == WarningKind::kNoLevel      ? "with level files that take coefficient 6"
          : kind == WarningKind::kTooWideLevel ? "with recorded levels too wide for the level files"
          : kind == WarningKind::kMixedLevels
              ? "whose level files mix recorded levels and coefficient 6"
          : kind == WarningKind::kTooWideField
              ? "with values too wide for their fields in the yearly files"
              : "with flows too large for the release files";
      lines.push_back(count(static_cast<int64_t>(end - k - shown), "more lake", "more lakes") +
                      " " + what +
                      (run.report_dir.empty() ? " (--report DIR lists them all)"
                                              : " (the report lists them all)"));
    }
    k = end;
  }
  return lines;
}

}  // namespace zarvo::coverage
