#include "coverage/plot_data.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/run_end.h"
#include "base/threads.h"
#include "coverage/day_values.h"
#include "coverage/report_text.h"
#include "port/platform.h"

namespace zarvo::coverage {
namespace {

constexpr std::size_t kDayPlaces = 366;
// Two days share a byte, which makes 183 bytes a year.
constexpr std::size_t kSymbolBytes = kDayPlaces / 2;

// Day values in their compact codes (coverage/day_values.h), in base64.
void put_day_values(io::Out& o, DayValues& values) {
  const std::string& codes = values.finish();
  put_base64(o, reinterpret_cast<const unsigned char*>(codes.data()), codes.size());
}

// Whether lake k has a level on a day of a year of the run.
bool any_level(const series::LevelDays& levels, const CoverageTable& t, int32_t lake) {
  // A year may have no levels kept (null), or be kept with NaN on every day; neither counts as
  // having a level.
  for (int64_t iy = 1; iy <= t.years(); ++iy) {
    const float* days = levels.year_levels(lake, static_cast<int32_t>(t.START_YEAR + iy - 1));
    if (days && std::any_of(days, days + kDayPlaces, [](float v) { return !std::isnan(v); }))
      return true;
  }
  return false;
}

// The level each year's level file took, as [date, level] (with a third
// element 1 when it came from the lake's Level_<ID>.csv) or 0 (none).
void put_initial_levels(io::Out& o, const CoverageTable& t, const TakenLevels& taken,
                        std::size_t u) {
  o.put(",i:[");
  for (int64_t iy = 1; iy <= t.years(); ++iy) {
    if (iy > 1) o.put(',');
    const std::optional<series::InitialLevel>& l = taken.at(u, iy);
    if (!l) {
      o.put('0');
      continue;
    }
    o.put("[\"");
    put_date(o, l->year, l->month, l->day);
    o.put("\",\"");
    put_float(o, l->level);
    // 1 after it: from the lake's supplementary level file.
    o.put(l->supplementary ? "\",1]" : "\"]");
  }
  o.put(']');
}

bool any_symbol(const flows::SymbolDays& symbols, const CoverageTable& t, int32_t lake) {
  for (int64_t iy = 1; iy <= t.years(); ++iy) {
    const uint8_t* year = symbols.year(iy, lake);
    for (std::size_t b = 0; b < kSymbolBytes; ++b)
      if (year[b] != 0) return true;
  }
  return false;
}

// The plot data of the table's lake u.
void put_lake(io::Out& o, const CoverageTable& t, std::size_t u, const PlotSeries& s) {
  const LakeRow& row = t.lakes[u];
  o.put("{n:");
  put_int(o, row.lake);
  o.put(",v:\"");
  {
    DayValues flows;
    float days[series::DailySeries::kDenseDays];
    for (int64_t iy = 1; iy <= t.years(); ++iy) {
      s.flows.copy_days(iy, row.lake, days);
      flows.add(days, kDayPlaces);
    }
    put_day_values(o, flows);
  }
  o.put('"');
  if (s.symbols && any_symbol(*s.symbols, t, row.lake)) {
    o.put(",s:\"");
    for (int64_t iy = 1; iy <= t.years(); ++iy)
      put_base64(o, s.symbols->year(iy, row.lake), kSymbolBytes);
    o.put('"');
  }
  if (s.levels && row.lake >= 1 && row.lake <= s.levels->lakes()) {
    if (any_level(*s.levels, t, row.lake)) {
      o.put(",l:\"");
      static const std::vector<float> none(kDayPlaces, std::nanf(""));
      DayValues levels;
      for (int64_t iy = 1; iy <= t.years(); ++iy) {
        const float* days =
            s.levels->year_levels(row.lake, static_cast<int32_t>(t.START_YEAR + iy - 1));
        levels.add(days ? days : none.data(), kDayPlaces);
      }
      put_day_values(o, levels);
      o.put('"');
    }
    if (s.taken) {
      put_initial_levels(o, t, *s.taken, u);
      // What the level file holds in the years without a recorded level.
      o.put(",c:\"");
      o.put(f12_3(row.coeff6));
      o.put('"');
    }
  }
  o.put('}');
}

}  // namespace

// The entries start empty, and a lake outside the level data keeps them so.
TakenLevels::TakenLevels(const CoverageTable& t, const series::LevelDays& levels)
    : years_(t.years()), taken_(t.lakes.size() * static_cast<std::size_t>(t.years())) {
  for (std::size_t u = 0; u < t.lakes.size(); ++u) {
    const int32_t lake = t.lakes[u].lake;
    if (lake < 1 || lake > levels.lakes()) continue;
    for (int64_t iy = 1; iy <= years_; ++iy) {
      std::optional<series::InitialLevel>& l =
          taken_[u * static_cast<std::size_t>(years_) + static_cast<std::size_t>(iy - 1)];
      // The index must stay the one that at() computes: all years of a lake together, lakes in
      // table order.
      l = levels.initial_level(lake, static_cast<int32_t>(t.START_YEAR + iy - 1));
      if (l) ++recorded_;
    }
  }
}

// For 30 years a lake takes 30 * 366 = 10980 places, and 1048576 / 10980 gives 95 lakes a part:
// indexes 0 to 94 go to part 1, 95 to part 2. The lower bounds of 1 avoid a division by zero for a
// run without years and give a lake longer than a part a file of its own.
std::vector<int32_t> part_of_lakes(const CoverageTable& t) {
  const int64_t per_lake = std::max<int64_t>(1, t.years() * static_cast<int64_t>(kDayPlaces));
  const int64_t per_part = std::max<int64_t>(1, kPartDayPlaces / per_lake);
  std::vector<int32_t> part(t.lakes.size());
  for (std::size_t u = 0; u < part.size(); ++u)
    part[u] = static_cast<int32_t>(static_cast<int64_t>(u) / per_part + 1);
  return part;
}

std::string part_file_name(int32_t part) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "part-%03d.js", part);
  return buf;
}

void write_plot_data(const std::string& folder, const CoverageTable& t, const PlotSeries& series,
                     io::ReplacementSet& set) {
  const std::vector<int32_t> part = part_of_lakes(t);
  if (part.empty()) return;
  // Where each part's lakes begin in the table.
  std::vector<std::size_t> first(static_cast<std::size_t>(part.back()) + 2, part.size());
  for (std::size_t u = part.size(); u-- > 0;) first[static_cast<std::size_t>(part[u])] = u;
  // The run and a helper thread each take the next part file in turn; a
  // file is opened and handed to the set under the lock (neither may be done
  // by two threads at once), and written outside it.
  std::mutex mutex;
  std::atomic<int32_t> next{1};
  std::atomic<bool> stop{false};
  auto write_part = [&](int32_t p) {
    const std::string path = port::join_path(folder, part_file_name(p));
    std::unique_ptr<io::OutFile> file;
    {
      std::lock_guard<std::mutex> lock(mutex);
      file = create_report_file(path);
    }
    io::Out& o = file->out();
    o.put("zarvoPart(");
    put_int(o, p);
    o.put(",[\n");
    for (std::size_t u = first[static_cast<std::size_t>(p)];
         u < first[static_cast<std::size_t>(p) + 1]; ++u) {
      check_interrupt();
      if (u > first[static_cast<std::size_t>(p)]) o.put(",\n");
      put_lake(o, t, u, series);
    }
    o.put("]);\n");
    o.flush();
    std::lock_guard<std::mutex> lock(mutex);
    file->close_into(set);
  };
  // A failure on either thread stops the other at its next part.
  auto write_parts = [&] {
    try {
      for (int32_t p; !stop.load() && (p = next.fetch_add(1)) <= part.back();) write_part(p);
    } catch (...) {
      stop.store(true);
      throw;
    }
  };
  HelperThread helper("report-parts", write_parts);
  write_parts();
  helper.join();
}

}  // namespace zarvo::coverage
