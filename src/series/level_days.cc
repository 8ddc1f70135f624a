#include "series/level_days.h"

#include <algorithm>

#include "base/calendar.h"
#include "textio/numbers.h"

namespace zarvo::series {
namespace {

// The date as one ordered number.
int32_t date_key(int32_t year, int32_t month, int32_t day) {
  return (year * 16 + month) * 32 + day;
}
int32_t date_key(const LevelDay& d) { return date_key(d.year, d.month, d.day); }

// Days from the date to 1 January (after it or before it): the date is one
// that is kept, in December or in January.
int32_t distance(const LevelDay& d) { return d.month == 1 ? d.day - 1 : 32 - d.day; }

}  // namespace

bool LevelDay::fits() const {
  char field[12];
  textio::format_f(field, level, 12, 3);
  return field[0] != '*';
}

LevelDays::LevelDays(int32_t lakes, int32_t START_YEAR, int32_t END_YEAR, bool whole_years)
    : first_(START_YEAR),
      last_(END_YEAR),
      whole_years_(whole_years),
      lakes_(static_cast<std::size_t>(lakes > 0 ? lakes : 0)) {}

void LevelDays::keep_day_place(int32_t k, int32_t year, int32_t month, int32_t day, float level) {
  constexpr int32_t kPlaces = 366;
  Lake& l = lake(k);
  if (l.years.empty()) l.years.resize(static_cast<std::size_t>(last_ - first_ + 1));
  std::unique_ptr<float[]>& places = l.years[static_cast<std::size_t>(year - first_)];
  if (!places) {
    places = std::make_unique<float[]>(kPlaces);
    std::fill(places.get(), places.get() + kPlaces, std::nanf(""));
  }
  // Days 1 to 31 of months 1 to 12 fall on day places 1 to 366.
  const int32_t d = run_calendar::day_of_year(year, month, day);
  if (d >= 1 && d <= kPlaces) places[static_cast<std::size_t>(d - 1)] = level;
}

void LevelDays::settle() {
  auto before = [](const LevelDay& a, const LevelDay& b) { return date_key(a) < date_key(b); };
  for (Lake& lake : lakes_) {
    // The supplementary file's first line of a date stands.
    std::stable_sort(lake.supplementary.begin(), lake.supplementary.end(), before);
    lake.supplementary.erase(
        std::unique(lake.supplementary.begin(), lake.supplementary.end(), same_date),
        lake.supplementary.end());
    std::vector<LevelDay>& list = lake.days;
    if (std::adjacent_find(list.begin(), list.end(), [&](const LevelDay& a, const LevelDay& b) {
          return !before(a, b);
        }) == list.end())
      continue;  // in order, one row a date, as the files give them
    std::stable_sort(list.begin(), list.end(), before);
    // The last row of each date stands: keep it in the place of the first.
    auto out = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it + 1 != list.end() && same_date(*it, *(it + 1))) continue;
      *out++ = *it;
    }
    list.erase(out, list.end());
  }
}

std::optional<InitialLevel> LevelDays::initial_level(int32_t k, int32_t year) const {
  if (std::optional<InitialLevel> l = nearest(days(k), year)) return l;
  std::optional<InitialLevel> l =
      nearest(lakes_[static_cast<std::size_t>(k - 1)].supplementary, year);
  if (l) l->supplementary = true;
  return l;
}

std::optional<InitialLevel> LevelDays::nearest(const std::vector<LevelDay>& list, int32_t year) {
  const int32_t from = date_key(year - 1, 12, 32 - kReach);
  const int32_t to = date_key(year, 1, 1 + kReach);
  auto it = std::lower_bound(list.begin(), list.end(), from,
                             [](const LevelDay& d, int32_t key) { return date_key(d) < key; });
  const LevelDay* best = nullptr;
  for (; it != list.end() && date_key(*it) <= to; ++it) {
    // In order of date, so the earlier of two days as near is found first.
    if (it->has_level() && it->fits() && (!best || distance(*it) < distance(*best))) best = &*it;
  }
  if (!best) return std::nullopt;
  return InitialLevel{best->level, best->year, best->month, best->day};
}

}  // namespace zarvo::series
