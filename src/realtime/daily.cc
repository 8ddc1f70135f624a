#include "realtime/daily.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace zarvo::realtime {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kLongestWeight = 3600;

int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Digits rounded half away from zero to their first `keep` (the digits are
// exact, so the first one dropped decides): true when a carry ran out of
// the front (the digits are then "1000...").
bool round_digits(std::string& digits, std::size_t keep) {
  const bool up = digits.size() > keep && digits[keep] >= '5';
  digits.resize(keep, '0');
  if (!up) return false;
  for (std::size_t k = keep; k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  digits.insert(digits.begin(), '1');
  digits.pop_back();
  return true;
}

}  // namespace

void settle(std::vector<Reading>& series, const std::vector<std::string>& names,
            ProblemCount& duplicates) {
  std::stable_sort(series.begin(), series.end(), [](const Reading& a, const Reading& b) {
    return a.utc != b.utc ? a.utc < b.utc : a.rank > b.rank;
  });
  std::size_t kept = 0;
  Reading before;  // the value before in time order, kept or not
  for (std::size_t k = 0; k < series.size(); ++k) {
    const Reading r = series[k];
    if (k > 0 && before.utc == r.utc) {
      if (r.rank == before.rank && duplicates.count++ == 0)
        duplicates.first = names[static_cast<std::size_t>(r.rank)] + ", line " +
                           std::to_string(r.line) + " (a second value at the time of line " +
                           std::to_string(before.line) + ")";
    } else {
      series[kept++] = r;
    }
    before = r;
  }
  series.resize(kept);
}

std::vector<DayMean> daily_means(const std::vector<Reading>& series) {
  // By day: the weighted sum and the weights (rows of one station that give
  // different offsets may place later values on earlier days).
  std::map<int64_t, std::pair<double, double>> sums;
  for (std::size_t k = 0; k < series.size(); ++k) {
    const int64_t t = series[k].utc + series[k].offset;
    const int64_t day = floor_div(t, kDay);
    int64_t w = std::min(kLongestWeight, (day + 1) * kDay - t);
    // The time to the next value, whatever offset its row gives.
    if (k + 1 < series.size()) w = std::min(w, series[k + 1].utc - series[k].utc);
    if (w <= 0) continue;
    auto& [weighted, weights] = sums[day];
    weighted += static_cast<double>(w) * series[k].value;
    weights += static_cast<double>(w);
  }
  std::vector<DayMean> days;
  days.reserve(sums.size());
  // A day whose values all weigh nothing has no value at all.
  for (const auto& [day, s] : sums)
    days.push_back({day, s.first / s.second, std::min(1.0, s.second / static_cast<double>(kDay))});
  return days;
}

std::string three_figures(double v) {
  if (v == 0 || !std::isfinite(v)) return "0";
  // The exact decimal value: a double has at most 767 significant digits.
  char buf[1024];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 770);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = text.find('e');
  std::string digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  if (round_digits(digits, 3)) ++exponent;
  // d1 d2 d3 times 10^(exponent - 2), in fixed form.
  std::string out = v < 0 ? "-" : "";
  if (exponent >= 2) {
    out += digits + std::string(static_cast<std::size_t>(exponent - 2), '0');
  } else if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent + 1);
    out += digits.substr(0, whole) + "." + digits.substr(whole);
  } else {
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // As the survey writes its daily flows: no trailing zeros after the point.
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

std::string three_decimals(double v) {
  if (!std::isfinite(v)) return "0.000";
  // The exact decimal value: a double has at most 1074 digits after the
  // point.
  char buf[1500];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, 1100);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t point = text.find('.');
  std::string digits = std::string(text.substr(0, point)) + std::string(text.substr(point + 1));
  std::size_t whole = point;
  if (round_digits(digits, whole + 3)) {
    digits.push_back('0');
    ++whole;
  }
  std::string out = digits.substr(0, whole) + "." + digits.substr(whole, 3);
  if (v < 0 && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
  return out;
}

}  // namespace zarvo::realtime
