// zarvo-realtime end to end: made downloads served by a loopback HTTP server
// (127.0.0.1, a free port) or read from files, the daily values it writes
// checked against values worked out by hand, and zarvo reading them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/calendar.h"
#include "e2e/harness.h"

namespace zarvo::test {
namespace {

const std::string kRealtime = ZARVO_REALTIME_BINARY;

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// One answer of the server.
struct Answer {
  int status = 200;
  std::string body;
  std::string type = "text/csv; charset=utf-8";
  double delay = 0;
  bool cut = false;
};

// The loopback server of tests/e2e/realtime_server.py: it serves the
// answers given for each path (query included) in turn, and ends when this
// object goes (its standard input closes), or after two minutes.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::map<std::string, std::vector<Answer>>& routes) {
    std::string json = "{";
    for (const auto& [path, answers] : routes) {
      json += (json.size() > 1 ? ",\n" : "") + json_string(path) + ": [";
      for (std::size_t k = 0; k < answers.size(); ++k) {
        const Answer& a = answers[k];
        json += std::string(k ? ", " : "") + "{\"status\": " + std::to_string(a.status) +
                ", \"type\": " + json_string(a.type) + ", \"body\": " + json_string(a.body) +
                ", \"delay\": " + std::to_string(a.delay) +
                ", \"cut\": " + (a.cut ? "true" : "false") + "}";
      }
      json += "]";
    }
    folder_.write("routes.json", json + "}");
    int in[2], out[2];
    if (pipe(in) || pipe(out)) throw std::runtime_error("pipe");
    const std::string script = std::string(ZARVO_SOURCE_DIR) + "/tests/e2e/realtime_server.py";
    const std::string routes_path = (folder_ / "routes.json").string();
    const std::string log_path = (folder_ / "log.jsonl").string();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execlp("python3", "python3", script.c_str(), routes_path.c_str(), log_path.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    // The port, on the first line (within 30 s).
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
      char buf[64];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) throw std::runtime_error("the loopback server did not start");
  }
  ~LoopbackServer() {
    close(input_);
    for (int k = 0; k < 100; ++k) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  /// The requests so far, one JSON line each: {"path": ..., "query": {...},
  /// "agent": ...}.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::string log = folder_.read("log.jsonl");
    for (std::size_t at = 0; at < log.size();) {
      std::size_t end = log.find('\n', at);
      lines.push_back(log.substr(at, end - at));
      at = end == std::string::npos ? log.size() : end + 1;
    }
    return lines;
  }
  int count(const std::string& path) const {
    int n = 0;
    for (const std::string& r : requests())
      if (r.find("{\"path\": " + json_string(path) + ",") == 0) ++n;
    return n;
  }

 private:
  TempFolder folder_{"zarvo-realtime-server"};
  pid_t pid_ = -1;
  int input_ = -1;
  int port_ = 0;
};

// Seconds from 1970 of a date and a time of day.
int64_t at(int year, int month, int day, int hour = 0, int minute = 0) {
  return gregorian::days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60;
}

// "YYYY-MM-DDTHH:MM:SS" of seconds from 1970.
std::string time_text(int64_t t) {
  int64_t year;
  int month, day;
  gregorian::civil_from_days(t / 86400, year, month, day);
  const int64_t s = t % 86400;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(year), month,
                day, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return buf;
}

const std::string kWebHeader =
    "\xEF\xBB\xBF ID,Date,Parameter/Param\xC3\xA8tre,Value/Valeur,Qualifier/Qualificatif,"
    "Symbol/Symbole,Approval/Approbation,Grade/Classification,Qualifiers/Qualificatifs\n";
const std::string kDatamartHeader =
    " ID,Date,Water Level / Niveau d'eau (m),Grade,Symbol / Symbole,QA/QC,Discharge / "
    "D\xC3\xA9"
    "bit (cms),Grade,Symbol / Symbole,QA/QC\r\n";

// Web-service rows (UTC times) of a station: `value(local time)` at the
// local times from `first` by `step` seconds up to `end` (not included), in
// the standard time of `offset` hours; an empty value leaves the time out.
void web_rows(std::string& out, const std::string& id, int param, int64_t first, int64_t end,
              int64_t step, int offset, const std::function<std::string(int64_t)>& value) {
  for (int64_t t = first; t < end; t += step) {
    const std::string v = value(t);
    if (v.empty()) continue;
    out += id + "," + time_text(t - offset * 3600) + "Z," + std::to_string(param) + "," + v +
           ",,,Provisional/Provisoire,,\n";
  }
}

std::string flow_file(const std::string& id, const std::vector<std::string>& rows) {
  std::string text = "ID,Date,Flow\r\n";
  for (const std::string& r : rows) text += id + "," + r + ",zarvo-realtime\r\n";
  return text;
}

// The brackets of the query's names percent-encoded, as every client sends
// them.
const char* kWebPath = "/services/real_time_data/csv/inline?stations%5B%5D=";

std::string web_path(const std::string& id, const char* start, const char* end) {
  return std::string(kWebPath) + id +
         "&parameters%5B%5D=47&parameters%5B%5D=46&start_date=" + start +
         "%2000:00:00&end_date=" + end + "%2023:59:59";
}

testing::AssertionResult has_warning(const RunResult& r, const std::string& text) {
  for (const std::string& w : r.warnings)
    if (w == text) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no warning '" << text << "' in:\n" << r.err;
}

// Days worked out by hand, in the station's standard time (UTC-08:00), from
// the web service's UTC rows:
//   2024-02-26 23:55 (UTC 02-27 07:55): 99999, a day before --from;
//   2024-02-27, every 5 min: 10 until noon, 20 after: 15; levels 3.25;
//   2024-02-28, every 5 min, 100, but 01:00-01:55 missing and 400 at 00:55,
//     which weighs an hour (up to 02:00, at most an hour): coverage
//     (275 * 5 + 60) / 1440 = 0.9965, mean (275 * 5 * 100 + 60 * 400) / 1435
//     = 112.54: 113; levels 3.5;
//   2024-02-29, values 10 and 20 min apart (00:00 3.0, 00:10 6.0, 00:30 3.0,
//     ...): (3 * 10 + 6 * 20) / 30 = 5, not the plain mean 4.5; levels
//     3.125 and 3.75: 3.542;
//   2024-03-01, every 5 min up to 19:55, the last value weighing an hour:
//     coverage (239 * 5 + 60) / 1440 = 0.87, a gap.
TEST(Realtime, WebServiceDailyMeansOnTheStationsOwnDay) {
  std::string body = kWebHeader;
  const int off = -8;
  body += "08MF005," + time_text(at(2024, 2, 27, 7, 55)) + "Z,47,99999,,,,,\n";
  web_rows(body, "08MF005", 47, at(2024, 2, 27), at(2024, 2, 28), 300, off,
           [](int64_t t) { return t < at(2024, 2, 27, 12) ? "10" : "20.0"; });
  web_rows(body, "08MF005", 46, at(2024, 2, 27), at(2024, 2, 28), 300, off,
           [](int64_t) { return "3.250"; });
  web_rows(body, "08MF005", 47, at(2024, 2, 28), at(2024, 2, 29), 300, off, [](int64_t t) {
    if (t == at(2024, 2, 28, 0, 55)) return std::string("400");
    return t >= at(2024, 2, 28, 1) && t < at(2024, 2, 28, 2) ? std::string() : "100";
  });
  web_rows(body, "08MF005", 46, at(2024, 2, 28), at(2024, 2, 29), 300, off,
           [](int64_t) { return "3.500"; });
  for (int64_t t = at(2024, 2, 29); t < at(2024, 3, 1); t += 1800) {
    web_rows(body, "08MF005", 47, t, t + 1, 1, off, [](int64_t) { return "3.0"; });
    web_rows(body, "08MF005", 46, t, t + 1, 1, off, [](int64_t) { return "3.125"; });
    web_rows(body, "08MF005", 47, t + 600, t + 601, 1, off, [](int64_t) { return "6.0"; });
    web_rows(body, "08MF005", 46, t + 600, t + 601, 1, off, [](int64_t) { return "3.75"; });
  }
  web_rows(body, "08MF005", 47, at(2024, 3, 1), at(2024, 3, 1, 20), 300, off,
           [](int64_t) { return "50"; });
  // Rows left out, each kind named once with its first row: a malformed
  // time (twice), a parameter of another kind, a second value at a time
  // (2024-02-27 00:00 local); then a row of another station.
  const auto line = [&body] {
    return std::to_string(std::count(body.begin(), body.end(), '\n') + 1);
  };
  const std::string bad_time = line();
  body += "08MF005,2024-02-27T8:00:00Z,47,1,,,,,\n08MF005,2024-02-27,47,1,,,,,\n";
  const std::string bad_parameter = line();
  body += "08MF005,2024-02-27T08:00:00Z,5,1,,,,,\n";
  const std::string twice = line();
  body += "08MF005,2024-02-27T08:00:00Z,47,500,,,,,\n01AA001,2024-02-27T08:00:00Z,47,500,,,,,\n";
  const std::string path = web_path("08MF005", "2024-02-27", "2024-03-02");
  LoopbackServer server({{path, {Answer{200, body}}}});
  TempFolder out;
  setenv("ZARVO_REALTIME_WAIT_SCALE", "0", 1);
  RunResult r = run_program({kRealtime, "--url", server.url(), "--utc-offset", "-08:00", "--from",
                             "2024-02-27", "--to", "2024-03-01", "--levels", "08MF005"},
                            out.path(), "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(out.read("Flow_08MF005.csv"),
            flow_file("08MF005", {"2024-02-27,15", "2024-02-28,113", "2024-02-29,5"}));
  EXPECT_EQ(out.read("Level_08MF005.csv"),
            "ID,Date,Level\r\n"
            "08MF005,2024-02-27,3.250,zarvo-realtime\r\n"
            "08MF005,2024-02-28,3.500,zarvo-realtime\r\n"
            "08MF005,2024-02-29,3.542,zarvo-realtime\r\n");
  EXPECT_TRUE(has_warning(r,
                          "station 08MF005: 1 day of flows covered by less than 90% of the day "
                          "stay gaps (2024-03-01)"));
  const std::string u = server.url() + path;
  EXPECT_TRUE(
      has_warning(r, "station 08MF005: 2 rows with a malformed time left out (the first: " + u +
                         ", line " + bad_time + ": '08MF005,2024-02-27T8:00:00Z,47,1,,,,,')"));
  EXPECT_TRUE(has_warning(r,
                          "station 08MF005: 1 row with a parameter other than 46 and 47 left out "
                          "(the first: " +
                              u + ", line " + bad_parameter +
                              ": '08MF005,2024-02-27T08:00:00Z,5,1,,,,,')"));
  EXPECT_TRUE(
      has_warning(r, "station 08MF005: 1 row with a time given twice left out (the first: " + u +
                         ", line " + twice + " (a second value at the time of line 3))"));
  // One request, its query as the service takes it, decoded.
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u) << r.err;
  EXPECT_EQ(requests[0], "{\"path\": " + json_string(path) +
                             ", \"query\": {\"stations[]\": [\"08MF005\"], \"parameters[]\": "
                             "[\"47\", \"46\"], \"start_date\": [\"2024-02-27 00:00:00\"], "
                             "\"end_date\": [\"2024-03-02 23:59:59\"]}, \"agent\": "
                             "\"zarvo-realtime/" ZARVO_VERSION_TEXT "\"}");
}

// The datamart: the station list once, then each station's daily and hourly
// files (the hourly values hold where they overlap). 10AA001 in UTC-08:00:
// 2023-05-27 "930." all day: 930; 2023-05-28 1530 in the daily file all
// day, 1600 in the hourly file from noon: exactly 1565, 1570 half away from
// zero.
TEST(Realtime, DatamartFilesOfTheStationList) {
  std::string daily = kDatamartHeader, hourly = kDatamartHeader;
  for (int64_t t = at(2023, 5, 27); t < at(2023, 5, 29); t += 300) {
    const std::string v = t < at(2023, 5, 28) ? "930." : "1530";
    daily += "10AA001," + time_text(t) + "-08:00,5.068,,,1," + v + ",,,1\r\n";
    if (t >= at(2023, 5, 28, 12))
      hourly += "10AA001," + time_text(t) + "-08:00,5.1,,,1,1600,,,1\r\n";
  }
  const std::string list =
      "ID,Name / Nom,Latitude,Longitude,Prov/Terr,Timezone / Fuseau horaire\n"
      "01AD003,\"ST. FRANCIS RIVER AT OUTLET OF GLASIER LAKE\",47.206610,-68.956940,NB,"
      "UTC-04:00\n"
      "10AA001,\"LIARD RIVER AT UPPER CROSSING\",60.05,-128.9,YT,UTC-08:00\n"
      "02AB003,\"A RIVER, SOMEWHERE\",48.1,-89.1,ON,UTC-05:00\n";
  const std::string list_path = "/today/hydrometric/doc/hydrometric_StationList.csv";
  LoopbackServer server({
      {list_path, {Answer{200, list}}},
      {"/today/hydrometric/csv/YT/daily/YT_10AA001_daily_hydrometric.csv", {Answer{200, daily}}},
      {"/today/hydrometric/csv/YT/hourly/YT_10AA001_hourly_hydrometric.csv", {Answer{200, hourly}}},
  });
  TempFolder out;
  setenv("ZARVO_REALTIME_WAIT_SCALE", "0", 1);
  RunResult r = run_program({kRealtime, "--datamart", "--url", server.url() + "/", "--from",
                             "2023-05-27", "--to", "2023-05-28", "10aa001", "01ZZ999", "02AB003"},
                            out.path(), "");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(out.read("Flow_10AA001.csv"),
            flow_file("10AA001", {"2023-05-27,930", "2023-05-28,1570"}));
  EXPECT_TRUE(has_warning(r,
                          "station 01ZZ999 is unknown to the source (the datamart's station list "
                          "does not list it); no file written for it"));
  EXPECT_TRUE(has_warning(r, "station 02AB003 is unknown to the source (" + server.url() +
                                 "/today/hydrometric/csv/ON/daily/"
                                 "ON_02AB003_daily_hydrometric.csv answered 404 (not found)); "
                                 "no file written for it"));
  EXPECT_EQ(server.count(list_path), 1);
  ASSERT_FALSE(r.warnings.empty());
  EXPECT_EQ(r.warnings[0].substr(0, 57),
            "the datamart keeps the last 30 days of real-time data (fr");
  EXPECT_NE(r.warnings[0].find("the days asked for before it (from 2023-05-27) stay gaps"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(out / "Flow_01ZZ999.csv"));
  EXPECT_FALSE(fs::exists(out / "Flow_02AB003.csv"));
}

// Each station's failure is its own: a 500 then a good answer (tried again),
// a 404, an empty answer, an HTML page, a cut answer, an answer slower than
// the time-out (tried three times). The user's files stay as they were.
TEST(Realtime, FailuresAreTheStationsOwnAndLoseNothing) {
  auto day_of = [](const std::string& id, const char* value) {
    std::string body = kWebHeader;
    web_rows(body, id, 47, at(2024, 1, 10), at(2024, 1, 11), 300, 0,
             [value](int64_t) { return value; });
    return body;
  };
  const char* d = "2024-01-10";
  LoopbackServer server({
      {web_path("01AA001", d, d),
       {Answer{500, "<html>busy</html>", "text/html"}, Answer{200, day_of("01AA001", "7.5")}}},
      {web_path("01AA003", d, d),
       {Answer{200, "<!DOCTYPE html>\n<html><body>Service down</body></html>", "text/html"}}},
      {web_path("01AA004", d, d), {Answer{200, day_of("01AA004", "8"), "text/csv", 0, true}}},
      {web_path("01AA005", d, d), {Answer{200, day_of("01AA005", "9"), "text/csv", 3}}},
      {web_path("01AA006", d, d), {Answer{200, kWebHeader}}},
  });
  TempFolder out;
  const std::string mine = "ID,Date,Flow\n01AA003,2024-01-09,1.5\n";
  out.write("Flow_01AA003.csv", mine);
  out.write("Flow_01AA004.csv", mine);
  setenv("ZARVO_REALTIME_WAIT_SCALE", "0", 1);
  RunResult r = run_program(
      {kRealtime, "--url", server.url(), "--utc-offset", "+00:00", "--from", d, "--to", d,
       "--timeout", "1", "01AA001", "01AA002", "01AA003", "01AA004", "01AA005", "01AA006"},
      out.path(), "");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(out.read("Flow_01AA001.csv"), flow_file("01AA001", {"2024-01-10,7.5"}));
  EXPECT_EQ(server.count(web_path("01AA001", d, d)), 2);
  EXPECT_EQ(server.count(web_path("01AA005", d, d)), 3);
  const std::string u = server.url();
  EXPECT_TRUE(has_warning(r, "station 01AA002 is unknown to the source (" + u +
                                 web_path("01AA002", d, d) +
                                 " answered 404 (not found)); no file written for it"));
  EXPECT_TRUE(has_warning(r, "station 01AA003: refused: " + u + web_path("01AA003", d, d) +
                                 " gave an HTML page, not the real-time web service's CSV: "
                                 "'<!DOCTYPE html>'; nothing written for it"));
  EXPECT_TRUE(has_warning(r, "station 01AA006 is unknown to the source (" + u +
                                 web_path("01AA006", d, d) +
                                 " holds no rows of it); no file written for it"));
  bool cut = false, slow = false;
  for (const std::string& w : r.warnings) {
    cut = cut || (w.find("station 01AA004: refused: " + u) == 0 &&
                  w.find("the answer was cut off") != std::string::npos);
    slow = slow || (w.find("station 01AA005: refused: " + u) == 0 &&
                    w.find("(after 3 tries)") != std::string::npos);
  }
  EXPECT_TRUE(cut) << r.err;
  EXPECT_TRUE(slow) << r.err;
  EXPECT_EQ(out.read("Flow_01AA003.csv"), mine);
  EXPECT_EQ(out.read("Flow_01AA004.csv"), mine);
  EXPECT_FALSE(fs::exists(out / "Flow_01AA005.csv"));
  EXPECT_FALSE(fs::exists(out / "Flow_01AA002.csv"));
}

// The bytes of a base64 text.
std::string base64_bytes(std::string_view text) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int have = 0;
  for (char c : text) {
    const std::size_t v = kDigits.find(c);
    if (v == std::string::npos) break;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    have += 6;
    if (have >= 8) {
      have -= 8;
      out += static_cast<char>((bits >> have) & 0xFF);
    }
  }
  return out;
}

// Value of output position j on day d of a release file.
std::string cell(const std::string& tb0, int d, int j) {
  std::vector<std::string> lines = lines_of(tb0);
  std::size_t row = 0;
  while (row < lines.size() && lines[row].rfind(":endHeader", 0) != 0) ++row;
  return lines.at(row + static_cast<std::size_t>(d))
      .substr(20 + 12 * static_cast<std::size_t>(j - 1), 12);
}

// Downloads on disk: the days after the export's last flow (--from by
// default), merged twice into a Flow_ file the user wrote rows in (the same
// bytes both times), then read by zarvo, which fills the export's gaps from
// it. 01AA001 in UTC-05:00; the export ends on 2004-01-05 (2004-01-03
// empty), the user's row fills 2004-01-03; the downloads give 2004-01-05 to
// 2004-01-08 (the web service's layout, then a datamart file whose values
// hold on 2004-01-08).
TEST(Realtime, FilesMergedTwiceThenZarvoFillsItsGaps) {
  Project p;
  p.write("lake_rules.csv", rules_table({"-70.1,45.1,1,01AA001,0,0,1,1,1,10,9,1"}));
  p.write("01AA001_Daily_Flow_ts.csv",
          crlf({" ID,PARAM,Date,Flow,SYM", "01AA001,1,2004/01/01,10,", "01AA001,1,2004/01/02,11,",
                "01AA001,1,2004/01/03,,", "01AA001,1,2004/01/04,13,", "01AA001,1,2004/01/05,14,"}));
  const std::string users = "ID,Date,Flow\r\n# typed by hand\r\n01AA001,2004-01-03,33\r\n";
  p.write("Flow_01AA001.csv", users);
  std::string web = kWebHeader;
  web_rows(web, "01AA001", 47, at(2004, 1, 5), at(2004, 1, 9), 900, -5, [](int64_t t) {
    return t < at(2004, 1, 6) ? "99" : t < at(2004, 1, 7) ? "20.04" : "21";
  });
  std::string dm = kDatamartHeader;
  for (int64_t t = at(2004, 1, 8); t < at(2004, 1, 9); t += 900)
    dm += "01AA001," + time_text(t) + "-05:00,,,,,0.8734,,,\r\n";
  p.write("ws.csv", web);
  p.write("dm.csv", dm);
  const std::string merged = users.substr(0, users.size()) +
                             "01AA001,2004-01-06,20,zarvo-realtime\r\n"
                             "01AA001,2004-01-07,21,zarvo-realtime\r\n"
                             "01AA001,2004-01-08,0.873,zarvo-realtime\r\n";
  for (int run = 0; run < 2; ++run) {
    RunResult r = run_program({kRealtime, "--files", "ws.csv", "--files", "dm.csv", "--utc-offset",
                               "-05:00", "--to", "2004-01-08"},
                              p.wsc(), "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.read("Flow_01AA001.csv"), merged) << "run " << run + 1;
  }
  // On a terminal (of this system: another's console adds its own
  // bytes), a line for the station; the file stays as it is.
  if (realtime_under_test() == kRealtime) {
    RunOptions terminal;
    terminal.stderr_terminal = true;
    RunResult shown = run_program({kRealtime, "--files", "ws.csv", "--files", "dm.csv",
                                   "--utc-offset", "-05:00", "--to", "2004-01-08"},
                                  p.wsc(), "", terminal);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "[1/1] 01AA001: 3 days of flows -> Flow_01AA001.csv\n");
    EXPECT_EQ(p.read("Flow_01AA001.csv"), merged);
  }

  const fs::path report = p.root() / "report";
  RunResult z =
      run_program({ZARVO_BINARY, "--report", report.string()}, p.wsc(), answers(2004, 2004));
  ASSERT_EQ(z.status, 0) << z.specified_err;
  // The report counts the days the Flow_ file filled, and marks them (P, 6
  // in the plot data's half-byte symbols): 3 (the user's), 6, 7 and 8.
  EXPECT_NE(
      read_file(report / "index.html")
          .find("<dt>Lake-days from the supplementary files</dt><dd id=\"supplementary\">4 ("),
      std::string::npos);
  const std::string part = read_file(report / "lakes" / "part-001.js");
  const std::size_t s = part.find(",s:\"");
  ASSERT_NE(s, std::string::npos) << part.substr(0, 200);
  const std::string symbols = base64_bytes(part.substr(s + 4, part.find('"', s + 4) - s - 4));
  auto symbol = [&symbols](int d) {
    const auto b = static_cast<unsigned char>(symbols.at(static_cast<std::size_t>((d - 1) / 2)));
    return d % 2 == 0 ? b >> 4 : b & 15;
  };
  for (int d = 1; d <= 9; ++d)
    EXPECT_EQ(symbol(d), d == 3 || (d >= 6 && d <= 8) ? 6 : 0) << "day " << d;
  const std::string tb0 = p.read(p.root() / "resrl" / "20040101_rel.tb0");
  const char* days[] = {"10.000", "11.000", "33.000", "13.000", "14.000",
                        "20.000", "21.000", "0.873",  "-1.000"};
  for (int d = 1; d <= 9; ++d)
    EXPECT_EQ(cell(tb0, d, 1), std::string(12 - std::string(days[d - 1]).size(), ' ') + days[d - 1])
        << "day " << d;
}

// Levels: zarvo-realtime --levels writes Level_<ID>.csv; zarvo
// --initial-levels recorded takes a year's 1 January level from it where the
// export's water-level rows give none within 15 days, and says so in the run
// log. 01AA001's export gives 3.1 on 2020-01-01 (which stands, over its
// Level_ file's 5.5), none near 2021 (its Level_ file's 4.5 of 2021-01-01);
// 01AA002 has no export, its Level_ file 6.75 on 2021-01-02 (nothing near
// 2020: coefficient 6).
// Names outside ASCII (and, on Windows, outside the ANSI code page): the
// download is read and the file written where they are named, never in a
// folder of the name the code page makes of them.
TEST(Realtime, NamesOutsideAsciiNameTheFilesAndFoldersMeant) {
  TempFolder scratch{"zarvo-test"};
  const fs::path top = scratch.path();
  const fs::path from = top /
                        "\xC5\x81\xC3\xB3"
                        "d\xC5\xBA";                                       // Łódź
  const fs::path out = top / "\xC5\x81ukasz";                              // Łukasz
  const fs::path japanese = top / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
  for (const fs::path& f : {from, out, japanese, top / "Lukasz", top / "Lodz"})
    fs::create_directories(f);
  std::string web = kWebHeader;
  web_rows(web, "01AA001", 47, at(2004, 1, 5), at(2004, 1, 7), 900, -5,
           [](int64_t) { return "12.5"; });
  {
    std::FILE* f = std::fopen((from / "ws.csv").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(web.data(), 1, web.size(), f);
    std::fclose(f);
  }
  for (const fs::path& dir : {out, japanese}) {
    RunResult r = run_program({kRealtime, "--files", (from / "ws.csv").string(), "--utc-offset",
                               "-05:00", "--to", "2004-01-06", "--out", dir.string(), "01AA001"},
                              top, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "Flow_01AA001.csv")) << dir;
  }
  EXPECT_TRUE(fs::is_empty(top / "Lukasz"));
  EXPECT_TRUE(fs::is_empty(top / "Lodz"));
  for (const fs::directory_entry& e : fs::directory_iterator(top))
    EXPECT_EQ(e.path().filename().string().find('?'), std::string::npos) << e.path();
}

TEST(Realtime, LevelFilesGiveTheFirstOfJanuaryWhereTheExportGivesNone) {
  Project p;
  p.write("lake_rules.csv", rules_table({"-70.1,45.1,1,01AA001,0,0,0,0,0,9.999,0,1",
                                         "-70.2,45.2,2,01AA002,0,0,0,0,0,8.888,0,1"}));
  p.write("01AA001_Daily_Flow_ts.csv", crlf({" ID,PARAM,Date,Flow,SYM", "01AA001,1,2020/12/31,5,",
                                             "01AA001,2,2020/01/01,3.1,"}));
  std::string dm = kDatamartHeader;
  auto hours = [&dm](const std::string& id, int64_t day_start, const char* level) {
    for (int64_t t = day_start; t < day_start + 86400; t += 3600)
      dm += id + "," + time_text(t) + "-05:00," + level + ",,,,,,,\r\n";
  };
  hours("01AA001", at(2019, 12, 31), "5.5");
  hours("01AA001", at(2020, 1, 1), "5.5");
  hours("01AA001", at(2021, 1, 1), "4.5");
  hours("01AA002", at(2021, 1, 2), "6.75");
  p.write("dm.csv", dm);
  RunResult r = run_program(
      {kRealtime, "--files", "dm.csv", "--levels", "--from", "2019-12-31", "--to", "2021-01-02"},
      p.wsc(), "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.read("Level_01AA001.csv"),
            "ID,Date,Level\r\n"
            "01AA001,2019-12-31,5.500,zarvo-realtime\r\n"
            "01AA001,2020-01-01,5.500,zarvo-realtime\r\n"
            "01AA001,2021-01-01,4.500,zarvo-realtime\r\n");
  EXPECT_EQ(p.read("Level_01AA002.csv"),
            "ID,Date,Level\r\n01AA002,2021-01-02,6.750,zarvo-realtime\r\n");

  RunResult z =
      run_program({ZARVO_BINARY, "--initial-levels", "recorded"}, p.wsc(), answers(2020, 2021));
  ASSERT_EQ(z.status, 0) << z.specified_err;
  auto level_of = [&p](int year, const std::string& id) {
    const std::string pt2 = p.read(p.root() / "level" / (std::to_string(year) + "0101_ill.pt2"));
    for (const std::string& line : lines_of(pt2)) {
      const std::size_t at = line.find("\"" + id + "\"");
      if (at != std::string::npos) return line.substr(at + 9, 13);
    }
    return std::string("(no row)");
  };
  EXPECT_EQ(level_of(2020, "01AA001"), "        3.100");
  EXPECT_EQ(level_of(2020, "01AA002"), "        8.888");
  EXPECT_EQ(level_of(2021, "01AA001"), "        4.500");
  EXPECT_EQ(level_of(2021, "01AA002"), "        6.750");
  const std::vector<std::string> log = lines_of(p.read("Zarvo_info.txt"));
  // Each record and the line after it (the file it came from, when that is
  // the Level_ file: past the 80 columns of a record).
  std::vector<std::pair<std::string, std::string>> recorded;
  for (std::size_t k = 0; k + 1 < log.size(); ++k)
    if (log[k].rfind(" Recorded level", 0) == 0) recorded.emplace_back(log[k], log[k + 1]);
  ASSERT_EQ(recorded.size(), 3u) << p.read("Zarvo_info.txt");
  EXPECT_EQ(recorded[0].first,
            " Recorded level of lake           1 01AA001 on 2020/01/01   3.100000    ");
  EXPECT_EQ(recorded[0].second.find("Level_"), std::string::npos);
  EXPECT_EQ(recorded[1].first,
            " Recorded level of lake           1 01AA001 on 2021/01/01   4.500000    ");
  EXPECT_EQ(recorded[1].second, " from Level_01AA001.csv");
  EXPECT_EQ(recorded[2].first,
            " Recorded level of lake           2 01AA002 on 2021/01/02   6.750000    ");
  EXPECT_EQ(recorded[2].second, " from Level_01AA002.csv");
}

// Ctrl-C while a download waits ends the run at once (status 130): the
// station written before keeps its file, the one being fetched gets none.
TEST(Realtime, AnInterruptionEndsAWaitingDownload) {
  if (realtime_under_test() != kRealtime) GTEST_SKIP() << "a terminal of this system only";
  std::string body = kWebHeader;
  web_rows(body, "01AA001", 47, at(2024, 1, 10), at(2024, 1, 11), 300, 0,
           [](int64_t) { return "2"; });
  const char* d = "2024-01-10";
  LoopbackServer server({{web_path("01AA001", d, d), {Answer{200, body}}},
                         {web_path("01AA002", d, d), {Answer{200, body, "text/csv", 60}}}});
  TempFolder out;
  setenv("ZARVO_REALTIME_WAIT_SCALE", "0", 1);
  RunOptions o;
  o.stderr_terminal = true;
  o.signal_when = "[1/2] 01AA001";
  o.signal = SIGINT;
  RunResult r = run_program({kRealtime, "--url", server.url(), "--utc-offset", "+00:00", "--from",
                             d, "--to", d, "01AA001", "01AA002"},
                            out.path(), "", o);
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(out.read("Flow_01AA001.csv"), flow_file("01AA001", {"2024-01-10,2"}));
  EXPECT_FALSE(fs::exists(out / "Flow_01AA002.csv"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"Flow_01AA001.csv"});
}

}  // namespace
}  // namespace zarvo::test
