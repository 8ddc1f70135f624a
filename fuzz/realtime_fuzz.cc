// zarvo-realtime's readers of outside input. The first byte picks what the
// rest is:
//   bit 0 clear: a download, read in the layout its header gives (the web
//     service's, when it is neither layout), and as a station list; the
//     daily values of station 08MF005 must be means of its values, with a
//     coverage of at most one day, and written within their rounding;
//   bit 0 set: a supplementary file, "\n####\n", then lines "YYYY-MM-DD,value"
//     to merge into it for station 05PC018: every line of the user's is in
//     the merged file, and merging again changes nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "realtime/daily.h"
#include "realtime/readings.h"
#include "stationfiles/supplementary.h"

using namespace zarvo;

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "realtime fuzz: %s\n", what);
  std::abort();
}

void download(std::string_view body, uint8_t b0) {
  realtime::Layout layout = realtime::layout_of(body);
  if (layout != realtime::Layout::kDatamart)
    layout = (b0 & 2) ? realtime::Layout::kDatamart : realtime::Layout::kWebService;
  const stationfiles::StationIndex stations({"08MF005"});
  std::vector<realtime::StationReadings> out(1);
  realtime::read_rows(body, layout, "download", 0, stations, out);
  realtime::read_station_list(body);
  const int32_t offset = (b0 >> 2) * 1800 - 14 * 3600;
  for (auto& series : out[0].series) {
    for (realtime::Reading& r : series)
      if (r.offset == realtime::kNoOffset) r.offset = offset;
    realtime::ProblemCount duplicates;
    realtime::settle(series, {"download"}, duplicates);
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const realtime::Reading& r : series) {
      low = std::min(low, r.value);
      high = std::max(high, r.value);
    }
    int64_t before = INT64_MIN;
    for (const realtime::DayMean& d : realtime::daily_means(series)) {
      check(d.day > before, "days out of order");
      before = d.day;
      check(d.coverage > 0 && d.coverage <= 1 + 1e-12, "coverage outside (0, 1]");
      const double slack = 1e-9 * std::max(std::fabs(low), std::fabs(high));
      check(d.mean >= low - slack && d.mean <= high + slack, "a mean outside the values");
      const double flow = std::strtod(realtime::three_figures(d.mean).c_str(), nullptr);
      check(std::fabs(flow - d.mean) <= 0.005 * std::fabs(d.mean) + 1e-300,
            "three figures off by more than their rounding");
      const double level = std::strtod(realtime::three_decimals(d.mean).c_str(), nullptr);
      check(std::fabs(level - d.mean) <= 0.0005 * (1 + 1e-9) + 1e-9 * std::fabs(d.mean),
            "three decimals off by more than their rounding");
    }
  }
}

void merge(std::string_view rest) {
  const std::size_t cut = rest.find("\n####\n");
  const std::string existing(rest.substr(0, cut));
  std::map<int64_t, std::string> by_day;
  if (cut != std::string_view::npos) {
    std::string_view lines = rest.substr(cut + 6);
    while (!lines.empty()) {
      const std::size_t end = lines.find('\n');
      std::string_view line = lines.substr(0, end);
      lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
      const std::optional<int64_t> day = stationfiles::parse_date(line.substr(0, 10));
      if (!day || line.size() < 11 || line[10] != ',') continue;
      std::string value(line.substr(11, 12));
      value.erase(std::remove_if(value.begin(), value.end(),
                                 [](char c) { return !((c >= '0' && c <= '9') || c == '.'); }),
                  value.end());
      by_day.emplace(*day, value.empty() ? "0" : value);
    }
  }
  std::vector<stationfiles::DayValue> values;
  for (const auto& [day, value] : by_day) values.push_back({day, value});
  stationfiles::MergeCounts counts;
  const std::optional<std::string> file =
      existing.empty() ? std::nullopt : std::optional<std::string>(existing);
  const std::string once =
      stationfiles::merge_lines(file, stationfiles::Series::kFlow, "05PC018", values, counts);
  const std::string twice =
      stationfiles::merge_lines(once, stationfiles::Series::kFlow, "05PC018", values, counts);
  check(once == twice, "a second merge of the same values changed the file");
  // Every line of the user's (without the own mark) is there, byte for byte.
  std::string_view left = existing;
  while (!left.empty()) {
    const std::size_t end = left.find('\n');
    const std::string_view line =
        left.substr(0, end == std::string_view::npos ? left.size() : end + 1);
    left.remove_prefix(line.size());
    std::string_view bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.remove_suffix(1);
    if (bare.size() >= 15 && bare.substr(bare.size() - 15) == ",zarvo-realtime") continue;
    check(once.find(line) != std::string::npos, "a line of the user's was lost");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const uint8_t b0 = in.byte();
  if (b0 & 1)
    merge(in.rest());
  else
    download(in.rest(), b0);
  return 0;
}
