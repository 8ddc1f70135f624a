/*
 * Turns a survey's provisional real-time readings into daily values and merges them into one
 * supplementary file per station and quantity. main_entry parses the arguments into a Request; run
 * checks the output folder and the stations, takes the folder lock and calls Run::go. For one
 * station after another, go gathers readings from the web service, the datamart or local files,
 * then write_station averages them into days. Readings carry a rank into the shared names_, and
 * UTC rows need the station's offset before they can be cut into days. A station that cannot be
 * served is warned about and counted; an unusable file or option ends the run.
 */
#include "realtime/command.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <string_view>

#include "base/calendar.h"
#include "base/command_line.h"
#include "base/interrupt.h"
#include "base/report.h"
#include "base/run_end.h"
#include "io/folder_lock.h"
#include "io/folder_lookup.h"
#include "port/faults.h"
#include "port/platform.h"
#include "realtime/daily.h"
#include "realtime/fetch.h"
#include "realtime/readings.h"
#include "stationfiles/station_list.h"
#include "stationfiles/supplementary.h"

namespace zarvo::realtime {
namespace {

constexpr std::string_view kProgram = "zarvo-realtime";

const char* kUsage =
    "usage: zarvo-realtime [--rules FILE | STATION...] [--out DIR] [--from DATE]\n"
    "                      [--to DATE] [--datamart | --files FILE...] [--url URL]\n"
    "                      [--utc-offset +-HH:MM] [--station-list FILE|URL]\n"
    "                      [--min-coverage X] [--levels] [--timeout SECONDS]\n"
    "       zarvo-realtime --help | --version\n"
    "\n"
    "Writes the survey's provisional real-time discharges of the stations as\n"
    "daily values into zarvo's supplementary files, DIR/Flow_<ID>.csv, which\n"
    "fill the days the station files leave empty. A day is the station's own\n"
    "day (00:00 to 24:00 of its standard time); a day whose values cover less\n"
    "than X of it stays a gap. Rows written by hand in those files are kept.\n"
    "The stations are those named, or else the identifiers in column 4 of the\n"
    "lake-rules table (--rules, by default lake_rules.csv in the current folder).\n"
    "\n"
    "  --rules FILE        take the stations from this lake-rules table\n"
    "  --out DIR           write the files into DIR (default: the current folder)\n"
    "  --from DATE         the first day (YYYY-MM-DD; default: the day after the\n"
    "                      last flow of DIR/<ID>_Daily_Flow_ts.csv, else 30 days\n"
    "                      before --to)\n"
    "  --to DATE           the last day (default: yesterday)\n"
    "  --datamart          download the datamart's files (the last 30 days)\n"
    "                      instead of the real-time web service (18 months)\n"
    "  --files FILE        read downloads in either layout from FILE (again for\n"
    "                      more files; a later file's value holds at one time)\n"
    "  --url URL           the address of the source (a mirror)\n"
    "  --utc-offset +-HH:MM  the standard time of every station, for UTC rows\n"
    "  --station-list FILE|URL  the datamart's station list (time zones)\n"
    "  --min-coverage X    the share of a day its values must cover (default 0.9)\n"
    "  --levels            also write the daily water levels, DIR/Level_<ID>.csv\n"
    "                      (in the station's own datum)\n"
    "  --timeout SECONDS   the connect and read time-out (default 30)\n"
    "\n"
    "Exit status: 0 every station written, 3 some station unknown to the source\n"
    "or its download refused (a warning names it; the others are written), 2 a\n"
    "usage error or a file that cannot be used. The manual page:\n"
    "zarvo-realtime(1).\n";

constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kWebServiceReach = 548;  // days: about 18 months
constexpr int64_t kDatamartReach = 30;

// Division rounded down instead of toward zero, for a positive b, so that times before 1970 and
// negative offsets still fall in the right day: floor_div(-1, 86400) is 0 - 1 = -1, where plain
// division gives 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The day number by this computer's local clock. It sets the default last day and the reach
// warning; whether a day is over at a station is decided in write_station from UTC and the
// station's offset.
int64_t today_here() {
  const port::LocalTime t = port::local_time();
  return gregorian::days_from_civil(t.year, t.month, t.day);
}

// Seconds since 1970-01-01 UTC, on the same scale as a day number times kDaySeconds, so the two
// can be compared after an offset is added.
int64_t now_utc() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The current folder adds no prefix, so messages and paths show the bare name instead of "./name".
std::string in_folder(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string without_trailing_slash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

bool is_address(std::string_view s) {
  return s.starts_with("http://") || s.starts_with("https://");
}

// "1 day", "2 days".
std::string count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "90%" of 0.9.
std::string percent(double share) {
  // Rounds to a tenth of a percent: 0.9 gives round(900) / 10 = 90 and so "90%", 0.875 gives
  // "87.5%". to_chars writes the shortest form and no terminating zero, hence the string is built
  // up to r.ptr.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, std::round(share * 1000) / 10);
  return std::string(buf, r.ptr) + "%";
}

// The first line of an answer, short, for a report.
std::string first_bytes(std::string_view body) {
  // Without a newline, find returns npos and substr takes the whole body. The carriage return of a
  // CRLF line is dropped as well, so that it does not end up inside the quotes of a message.
  std::string_view line = body.substr(0, body.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line.size() > 80 ? std::string(line.substr(0, 80)) + "..." : std::string(line);
}

// Recognises a web page by its declared type or, where the type does not say so, by a "<" as the
// first non-blank character. Servers may send an error page with status 200, which the status
// check alone would let through.
bool html(const port::HttpAnswer& a) {
  if (a.content_type.find("html") != std::string::npos) return true;
  std::string_view b = a.body;
  while (!b.empty() && (b[0] == ' ' || b[0] == '\r' || b[0] == '\n' || b[0] == '\t'))
    b.remove_prefix(1);
  return b.starts_with("<");
}

// What a station's downloads came to.
struct Got {
  // kUnknown means the source does not have the station, kRefused that it could not be used for
  // another reason. go() words the two warnings differently but counts both as missing. A
  // default-made Got is a success.
  enum Outcome { kFine, kUnknown, kRefused } outcome = kFine;
  std::string why;  // for kUnknown and kRefused
};

// One run over a fixed list of stations. An index i means the same station in stations_ and
// readings_, and the members gather state across stations: names_ grows with each source read, and
// list_ is kept once loaded.
class Run {
 public:
  // index_ and readings_ are built from stations_, the member, and not from the parameter, which
  // has been moved from by then. This works because stations_ is declared before both of them;
  // keep that order.
  Run(const Request& r, std::vector<std::string> stations)
      : r_(r),
        stations_(std::move(stations)),
        index_(stations_),
        readings_(stations_.size()),
        fetcher_(
            {r.timeout, wait_scale_from_environment(), std::string(kProgram) + "/" ZARVO_VERSION}),
        progress_(port::is_terminal(port::kStdErr)) {}

  int go();

 private:
  // A download: its answer checked for the layout wanted. kFine with the
  // body; kUnknown for a 404 or an empty answer; kRefused for anything else
  // that is not the layout.
  Got download(const std::string& url, Layout wanted, std::string& body);
  void read_files();
  void load_station_list(const std::string& where);
  Got web_service(std::size_t i, int64_t from, int64_t to);
  Got datamart(std::size_t i);
  std::optional<int32_t> station_offset(std::size_t i) const;
  int64_t default_from(std::size_t i, int64_t to);
  // Makes the station's days and merges them into its files.
  void write_station(std::size_t i, int64_t from, int64_t to);

  // Held by reference: the Request has to outlive the Run, as it does in run().
  const Request& r_;
  std::vector<std::string> stations_;  // as given, without repeats
  stationfiles::StationIndex index_;
  std::vector<StationReadings> readings_;
  std::vector<std::string> names_;  // of the downloads, by rank
  // Empty until a station list has been read. That differs from a list that lacks a station:
  // datamart() loads the list only in the first case and reports the station as unknown in the
  // second.
  std::optional<std::map<std::string, ListedStation>> list_;
  Fetcher fetcher_;
  io::FolderCache folders_;
  bool progress_;
  // Keeps the warning about the source's reach to one per run, given for the first station that
  // asks for too early a day.
  bool reach_said_ = false;
};

// The checks go from the outside in: no answer at all, then the status, then a page in place of
// data, then the header. body is changed only when all of them pass, so a caller must look at the
// outcome before reading it.
Got Run::download(const std::string& url, Layout wanted, std::string& body) {
  int tries = 0;
  port::HttpAnswer a = fetcher_.get(url, tries);
  const std::string after = tries > 1 ? " (after " + std::to_string(tries) + " tries)" : "";
  if (!a.error.empty()) return {Got::kRefused, url + ": " + a.error + after};
  if (a.status == 404) return {Got::kUnknown, url + " answered 404 (not found)"};
  if (a.status != 200)
    return {Got::kRefused, url + " answered " + std::to_string(a.status) + after + ": '" +
                               first_bytes(a.body) + "'"};
  if (html(a))
    return {Got::kRefused, url + " gave an HTML page, not " + std::string(layout_name(wanted)) +
                               ": '" + first_bytes(a.body) + "'"};
  if (layout_of(a.body) != wanted) {
    // A blank answer has no recognisable header, so it arrives here as a wrong layout. It is told
    // apart because it counts as a station without data, not as a refusal.
    if (a.body.find_first_not_of(" \r\n\t") == std::string::npos)
      return {Got::kUnknown, url + " gave an empty answer"};
    return {Got::kRefused, url + " gave a header that is not " + std::string(layout_name(wanted)) +
                               "'s: '" + first_bytes(a.body) + "'"};
  }
  body = std::move(a.body);
  return {};
}

// Reads the --files in the order given. A station list among them is recognised by its layout and
// replaces any earlier one; it gets no rank, since it holds no readings. Any file that cannot be
// read or recognised ends the run before a station is written.
void Run::read_files() {
  for (const std::string& name : r_.files) {
    std::optional<std::string> path = folders_.find(name);
    std::optional<std::string> body = stationfiles::read_whole_file(path.value_or(name));
    if (!body) fail(name, "cannot open: " + port::error_text(ENOENT));
    const Layout layout = layout_of(*body);
    if (layout == Layout::kStationList) {
      list_ = read_station_list(*body);
      continue;
    }
    if (layout == Layout::kOther)
      fail(name, "not a download of the survey's real-time data (its first line is '" +
                     first_bytes(*body) + "')");
    // The name goes in first because the rank handed to read_rows is its position: the first data
    // file gets 0, the next 1. Later files thus have higher ranks, and settle() receives names_ to
    // go with them.
    names_.push_back(name);
    read_rows(*body, layout, name, static_cast<int>(names_.size() - 1), index_, readings_);
  }
}

// Takes the list from an address or a local file. Failure here ends the run instead of counting
// one station as missing, because the list serves all the stations.
void Run::load_station_list(const std::string& where) {
  std::string body;
  if (is_address(where)) {
    Got g = download(where, Layout::kStationList, body);
    if (g.outcome != Got::kFine)
      fail(where, "cannot get the station list: " + g.why,
           "the station list gives each station's province and time zone: give the list "
           "downloaded before by --station-list FILE (or, for the web service, every station's "
           "standard time by --utc-offset)");
  } else {
    std::optional<std::string> path = folders_.find(where);
    std::optional<std::string> bytes = stationfiles::read_whole_file(path.value_or(where));
    if (!bytes) fail(where, "cannot open: " + port::error_text(ENOENT));
    if (layout_of(*bytes) != Layout::kStationList)
      fail(where,
           "not the datamart's station list (its first line is '" + first_bytes(*bytes) + "')");
    body = std::move(*bytes);
  }
  list_ = read_station_list(body);
}

// --utc-offset outranks the list and applies to all stations alike. No value means that the offset
// is unknown, whether no list was loaded or the list does not give it; callers must not take that
// for UTC.
std::optional<int32_t> Run::station_offset(std::size_t i) const {
  if (r_.utc_offset) return r_.utc_offset;
  if (!list_) return std::nullopt;
  auto it = list_->find(stationfiles::station_key(stations_[i]));
  if (it == list_->end()) return std::nullopt;
  return it->second.offset;
}

// Asks for one station and adds its rows to readings_[i]. The offset is needed before the
// download, since the request is made in UTC days while from and to are days of the station's
// standard time.
Got Run::web_service(std::size_t i, int64_t from, int64_t to) {
  const std::optional<int32_t> offset = station_offset(i);
  if (!offset)
    return {Got::kRefused,
            "no time zone is known for it (the station list does not list it): "
            "give its standard time by --utc-offset"};
  // The UTC days that hold the station's days from..to.
  const int64_t first = floor_div(from * kDaySeconds - *offset, kDaySeconds);
  // The last second of day `to` is one before the start of the next day, hence the - 1. At -05:00
  // the offset is -18000 s, so the station's day d runs from 05:00 UTC of d to 04:59:59 UTC of d +
  // 1, and the request covers both UTC days. At +01:00 it covers d - 1 and d.
  const int64_t last = floor_div((to + 1) * kDaySeconds - *offset - 1, kDaySeconds);
  const std::string url =
      without_trailing_slash(r_.url.value_or(kWebServiceUrl)) +
      "/services/real_time_data/csv/inline?stations%5B%5D=" +
      stationfiles::station_key(stations_[i]) +
      "&parameters%5B%5D=47&parameters%5B%5D=46&start_date=" + stationfiles::date_text(first) +
      "%2000:00:00&end_date=" + stationfiles::date_text(last) + "%2023:59:59";
  std::string body;
  Got g = download(url, Layout::kWebService, body);
  if (g.outcome != Got::kFine) return g;
  names_.push_back(url);
  read_rows(body, Layout::kWebService, url, static_cast<int>(names_.size() - 1), index_, readings_);
  // An answer with the right header can still hold nothing for this station. Without this check it
  // would go on as a success with no readings.
  if (readings_[i].rows == 0) return {Got::kUnknown, url + " holds no rows of it"};
  return g;
}

// Collects the station's daily and hourly files. No dates are passed, as the files are fetched
// whole; write_station cuts the days to from..to.
Got Run::datamart(std::size_t i) {
  const std::string base = without_trailing_slash(r_.url.value_or(kDatamartUrl));
  // Loaded for the first station and reused for the others, unless read earlier. The list is
  // needed even with --utc-offset, because the province is part of each file's address.
  if (!list_)
    load_station_list(r_.station_list.value_or(base + "/today/hydrometric/doc/"
                                                      "hydrometric_StationList.csv"));
  const std::string key = stationfiles::station_key(stations_[i]);
  auto it = list_->find(key);
  if (it == list_->end() || it->second.province.empty())
    return {Got::kUnknown, "the datamart's station list does not list it"};
  const std::string& prov = it->second.province;
  // The daily file comes first, so the hourly one gets the higher rank. A missing daily file ends
  // the attempt as unknown; a refused hourly file refuses the station although its daily rows have
  // already been read.
  for (const char* period : {"daily", "hourly"}) {
    const std::string url = base + "/today/hydrometric/csv/" + prov + "/" + period + "/" + prov +
                            "_" + key + "_" + period + "_hydrometric.csv";
    std::string body;
    Got g = download(url, Layout::kDatamart, body);
    // A station may have a daily file and no hourly one.
    if (g.outcome == Got::kUnknown && std::string_view(period) == "hourly") continue;
    if (g.outcome != Got::kFine) return g;
    names_.push_back(url);
    read_rows(body, Layout::kDatamart, url, static_cast<int>(names_.size() - 1), index_, readings_);
  }
  if (readings_[i].rows == 0) return {Got::kUnknown, "the datamart's files hold no rows of it"};
  return {};
}

// Continues from the station's own export: if its last flow is on day n, the first day wanted is n
// + 1. When the file is absent, unreadable or without a flow, the start is 30 days before `to`, so
// a `to` of 31 January gives 1 January.
int64_t Run::default_from(std::size_t i, int64_t to) {
  const std::string name = stationfiles::station_key(stations_[i]) + "_Daily_Flow_ts.csv";
  std::optional<std::string> path = folders_.find(in_folder(r_.out_dir, name));
  if (path) {
    std::optional<std::string> bytes = stationfiles::read_whole_file(*path);
    if (bytes) {
      if (std::optional<int64_t> last = stationfiles::last_export_flow_day(*bytes, stations_[i]))
        return *last + 1;
    }
  }
  return to - 30;
}

// Works on the station's readings in place, in a fixed order: offsets filled in, repeated times
// settled, problems reported, then days made and merged for each quantity. Call it only after go()
// has accepted the station, since an unknown offset would be taken as 0 here.
void Run::write_station(std::size_t i, int64_t from, int64_t to) {
  StationReadings& s = readings_[i];
  const std::string& id = stations_[i];
  const std::string key = stationfiles::station_key(id);
  // UTC rows take the station's standard time (go() made sure there is
  // one).
  const int32_t offset = station_offset(i).value_or(0);
  for (auto& series : s.series)
    for (Reading& v : series)
      if (v.offset == kNoOffset) v.offset = offset;
  // Comes after the offsets are filled in, so that rows given in UTC and rows with an offset of
  // their own are settled on complete times. It also comes before the warnings below, as it is
  // handed the duplicate count they report.
  settle(s.series[kFlow], names_, s.problems[kDuplicate]);
  if (r_.levels) settle(s.series[kLevel], names_, s.problems[kDuplicate]);

  // The texts are picked by the same index as s.problems, so their order has to follow the values
  // of the problem enumeration.
  static const char* kWhat[kProblems] = {"a malformed time", "a time without its offset",
                                         "a parameter other than 46 and 47", "a time given twice"};
  for (int k = 0; k < kProblems; ++k)
    if (s.problems[k].count > 0)
      warn("station " + id + ": " + count(s.problems[k].count, "row", "rows") + " with " +
           kWhat[k] + " left out (the first: " + s.problems[k].first + ")");

  std::string shown;
  for (Parameter p : {kFlow, kLevel}) {
    // Levels are neither averaged nor written unless asked for, and an existing level file is then
    // left alone.
    if (p == kLevel && !r_.levels) continue;
    std::vector<stationfiles::DayValue> values;
    std::vector<int64_t> thin;
    // Today is not over in the station's time: never written.
    const int64_t now = s.series[p].empty() ? 0 : now_utc() + s.series[p].front().offset;
    const int64_t today = floor_div(now, kDaySeconds);
    for (const DayMean& d : daily_means(s.series[p])) {
      // Days outside the range are dropped silently, because a source may deliver more than was
      // asked for. Only days that were wanted and lack coverage reach the warning below.
      if (d.day < from || d.day > to || d.day >= today) continue;
      // A day covered by exactly the minimum is kept: with 0.9, a coverage of 0.9 is written and
      // 0.89 becomes a gap.
      if (d.coverage < r_.min_coverage) {
        thin.push_back(d.day);
        continue;
      }
      values.push_back({d.day, p == kFlow ? three_figures(d.mean) : three_decimals(d.mean)});
    }
    const char* what = p == kFlow ? "flows" : "water levels";
    if (!thin.empty()) {
      std::string days;
      // At most five dates are named. With seven thin days the warning says "7 days", lists the
      // first five and ends in ", ...".
      for (std::size_t k = 0; k < thin.size() && k < 5; ++k)
        days += (k ? ", " : "") + stationfiles::date_text(thin[k]);
      if (thin.size() > 5) days += ", ...";
      warn("station " + id + ": " + count(static_cast<int64_t>(thin.size()), "day", "days") +
           " of " + what + " covered by less than " + percent(r_.min_coverage) +
           " of the day stay gaps (" + days + ")");
    }
    const stationfiles::Series series =
        p == kFlow ? stationfiles::Series::kFlow : stationfiles::Series::kLevel;
    const std::string name = stationfiles::supplementary_name(series, key);
    // Uses the file already in the folder if the lookup finds one; otherwise the path is made from
    // the name, for a new file.
    const std::string path = folders_.find(in_folder(r_.out_dir, name))
                                 .value_or(port::native_path(in_folder(r_.out_dir, name)));
    // Called even when no day qualified, with values empty. Its counts tell how many days were
    // left to hand-written rows.
    const stationfiles::MergeCounts c =
        stationfiles::update_supplementary(path, series, key, values);
    if (c.users > 0)
      warn("station " + id + ": " + count(c.users, "day", "days") + " of " + what +
           " left to the rows written by hand in " + path);
    // Counts the days computed, so days that the merge left to hand-written rows are included.
    shown += (shown.empty() ? "" : ", ") +
             count(static_cast<int64_t>(values.size()), "day", "days") + " of " + what +
             (p == kLevel ? " (in the station's own datum)" : "") + " -> " + path;
  }
  if (progress_)
    write_stream(port::kStdErr, "[" + std::to_string(i + 1) + "/" +
                                    std::to_string(stations_.size()) + "] " + printable(id) + ": " +
                                    printable(shown) + "\n");
}

// Prepares what the stations share, then treats them one by one. A station's failure adds to
// `missing` and the loop goes on, so the others are still written; the exit status tells of it at
// the end.
int Run::go() {
  const int64_t today = today_here();
  const int64_t to = r_.to.value_or(today - 1);
  // The files are read before the station list is considered, because one of them may be that
  // list. In that case list_ is set and --station-list is not loaded.
  if (r_.source == Source::kFiles) read_files();
  if (r_.station_list && !list_ && r_.source != Source::kDatamart)
    load_station_list(*r_.station_list);
  // The web service needs an offset for each station before it can be asked, so without
  // --utc-offset the list is fetched here. The datamart source loads its own list in datamart().
  if (r_.source == Source::kWebService && !r_.utc_offset && !list_)
    load_station_list(std::string(kDatamartUrl) +
                      "/today/hydrometric/doc/hydrometric_StationList.csv");
  int missing = 0;
  for (std::size_t i = 0; i < stations_.size(); ++i) {
    check_interrupt();
    const int64_t from = r_.from.value_or(default_from(i, to));
    // Happens when the export already reaches the last day wanted: a last flow of yesterday gives
    // from = today and to = yesterday. The station is up to date, not missing, so the exit status
    // is unaffected.
    if (from > to) {
      if (progress_)
        write_stream(port::kStdErr, "[" + std::to_string(i + 1) + "/" +
                                        std::to_string(stations_.size()) + "] " +
                                        printable(stations_[i]) + ": nothing to get after " +
                                        stationfiles::date_text(to) + "\n");
      continue;
    }
    const int64_t reach = r_.source == Source::kDatamart ? kDatamartReach : kWebServiceReach;
    // Local files have no reach, so only the two downloads are checked. The run still goes on with
    // whatever part of the range the source holds.
    if (r_.source != Source::kFiles && from < today - reach && !reach_said_) {
      reach_said_ = true;
      warn(std::string(r_.source == Source::kDatamart ? "the datamart keeps the last 30 days"
                                                      : "the web service keeps about 18 months") +
           " of real-time data (from " + stationfiles::date_text(today - reach) +
           "): the days asked for before it (from " + stationfiles::date_text(from) +
           ") stay gaps");
    }
    Got g;
    if (r_.source == Source::kWebService)
      g = web_service(i, from, to);
    else if (r_.source == Source::kDatamart)
      g = datamart(i);
    else if (readings_[i].rows == 0)
      g = {Got::kUnknown, "the files given hold no rows of it"};
    // Rows that state their own offset can be used without knowing the station's, so the station
    // is refused only if some reading still has kNoOffset. This check is what lets write_station
    // fall back on 0 without harm.
    if (g.outcome == Got::kFine && !station_offset(i)) {
      bool utc = false;
      for (const auto& series : readings_[i].series)
        for (const Reading& v : series) utc = utc || v.offset == kNoOffset;
      if (utc)
        g = {Got::kRefused,
             "its rows' times are UTC and no time zone is known for it: give its standard time "
             "by --utc-offset, or the station list by --station-list"};
    }
    if (g.outcome == Got::kUnknown) {
      ++missing;
      warn("station " + stations_[i] + " is unknown to the source (" + g.why +
           "); no file written for it");
      continue;
    }
    if (g.outcome == Got::kRefused) {
      ++missing;
      warn("station " + stations_[i] + ": refused: " + g.why + "; nothing written for it");
      continue;
    }
    write_station(i, from, to);
  }
  return missing > 0 ? kExitMissing : 0;
}

// Settles what can fail early, the folder and the station names, before the lock is taken or a
// download starts. Repeated stations are dropped, so a named station is fetched and written once.
int run(const Request& r) {
  bool folder = false;
  if (port::probe(r.out_dir, folder) != 0 || !folder)
    fail(r.out_dir, "the output folder does not exist");
  std::vector<std::string> stations;
  if (r.stations.empty()) {
    stations = stationfiles::read_rules_stations(
        r.rules.value_or(std::string(stationfiles::kDefaultRules)));
  } else {
    for (const std::string& id : r.stations)
      if (!stationfiles::is_station_id(stationfiles::without_blanks(id)))
        fail("command line", stationfiles::not_a_station_id(id));
    stations = stationfiles::without_repeats(r.stations);
  }
  if (stations.empty()) {
    warn("no station to get");
    return 0;
  }
  // The output folder is worked in by one run at a time, of any of the
  // programs.
  io::FolderLock lock(r.out_dir);
  Run run(r, std::move(stations));
  return run.go();
}

// Notes a bad date as an error of the command line and returns no value, so parsing goes on and
// parse_command decides at the end what to report.
std::optional<int64_t> date_option(cli::CommandLine& line, const cli::Argument& a) {
  std::optional<int64_t> day = stationfiles::parse_date(a.value);
  if (!day) line.error(std::string(a.option) + ": '" + a.value + "' is not a date (YYYY-MM-DD)");
  return day;
}

}  // namespace

// Fills the Request from the arguments without touching files or the network. Errors are noted in
// `line` as they turn up and the first is returned in p.error; checks between options wait until
// all arguments are seen, so their order does not matter.
Parsed parse_command(const std::vector<std::string>& args) {
  // The third field marks the options that take a value; --help, --version, --datamart and
  // --levels stand alone.
  static const cli::Option kOptions[] = {
      {"--help", "-h"},
      {"--version"},
      {"--rules", {}, true},
      {"--out", {}, true},
      {"--from", {}, true},
      {"--to", {}, true},
      {"--datamart"},
      {"--files", {}, true},
      {"--url", {}, true},
      {"--utc-offset", {}, true},
      {"--station-list", {}, true},
      {"--min-coverage", {}, true},
      {"--levels"},
      {"--timeout", {}, true},
  };
  Parsed p;
  Command& c = p.command;
  Request& r = c.request;
  cli::CommandLine line(args, kOptions, true);
  std::string rules_by, out_by, url_by, list_by, from_by, to_by, offset_by, cover_by, timeout_by;
  // The texts as typed. Those of --from and --to are quoted again if the two dates turn out to be
  // in the wrong order.
  std::optional<std::string> out, from, to, offset, cover, timeout;
  for (const cli::Argument& a : line.arguments()) {
    const std::string_view name = a.option;
    // An argument without an option name is a station identifier; its form is checked later, in
    // run().
    if (name.empty()) {
      r.stations.push_back(a.value);
    } else if (name == "--help") {
      c.help = true;
    } else if (name == "--version") {
      c.version = true;
    } else if (name == "--rules") {
      line.set(r.rules, name, a.value, rules_by);
    } else if (name == "--out") {
      line.set(out, name, a.value, out_by);
    } else if (name == "--url") {
      line.set(r.url, name, a.value, url_by);
      if (!is_address(a.value))
        line.error("--url: '" + a.value + "' is not an http or https address");
    } else if (name == "--station-list") {
      line.set(r.station_list, name, a.value, list_by);
    } else if (name == "--datamart") {
      r.source = Source::kDatamart;
    } else if (name == "--files") {
      r.files.push_back(a.value);
    } else if (name == "--levels") {
      r.levels = true;
    } else if (name == "--from") {
      line.set(from, name, a.value, from_by);
      r.from = date_option(line, a);
    } else if (name == "--to") {
      line.set(to, name, a.value, to_by);
      r.to = date_option(line, a);
    } else if (name == "--utc-offset") {
      line.set(offset, name, a.value, offset_by);
      r.utc_offset = parse_offset(a.value);
      // parse_offset takes more forms than are wanted here, so the length and the prefix are
      // checked too: "-05:00" has the six characters required, "-5:00" does not.
      if (!r.utc_offset || a.value.starts_with("UTC") || a.value.size() != 6)
        line.error("--utc-offset: '" + a.value + "' is not an offset from UTC (+HH:MM or -HH:MM)");
    } else if (name == "--min-coverage") {
      line.set(cover, name, a.value, cover_by);
      std::optional<double> v = parse_value(a.value);
      if (!v || *v < 0 || *v > 1)
        line.error("--min-coverage: '" + a.value + "' is not a share of the day from 0 to 1");
      else
        r.min_coverage = *v;
    } else if (name == "--timeout") {
      line.set(timeout, name, a.value, timeout_by);
      std::optional<int64_t> v = cli::whole_number(a.value);
      if (!v || *v < 1 || *v > 3600)
        line.error("--timeout: '" + a.value + "' is not a number of seconds from 1 to 3600");
      else
        r.timeout = static_cast<int>(*v);
    }
  }
  // Assigned only if given, so that the Request's own default stays otherwise.
  if (out) r.out_dir = *out;
  if (!r.files.empty()) {
    // Has to be asked before the source is set to kFiles below, which would hide that --datamart
    // was given.
    if (r.source == Source::kDatamart)
      line.error("--files: given with --datamart; give one or the other");
    if (r.url) line.error("--url: given with --files (which downloads nothing)");
    r.source = Source::kFiles;
  }
  if (r.rules && !r.stations.empty())
    line.error("--rules: given with station identifiers; give one or the other");
  if (r.from && r.to && *r.from > *r.to) line.error("--from " + *from + " is after --to " + *to);
  // Asking for help or the version wins over mistakes elsewhere on the line, so "--help --timeout
  // 0" still gets an answer.
  if (c.help || c.version) line.clear_error();
  p.error = line.first_error();
  return p;
}

int main_entry(int argc, char** argv) {
  const cli::Program program{kProgram, ZARVO_VERSION, kUsage, kUsage};
  // The actual run is passed on as a callable, next to the help, version and error results, so
  // answer_command has them all in hand before run() starts. p lives in this lambda for the whole
  // call, which keeps the Request that Run refers to alive.
  return cli::program_main(program, argc, argv, [&](const std::vector<std::string>& args) {
    const Parsed p = parse_command(args);
    return cli::answer_command(program, p.command.help, p.command.version, p.error,
                               [&] { return run(p.command.request); });
  });
}

}  // namespace zarvo::realtime
