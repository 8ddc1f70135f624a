/*
 * Keeps the months read from a daily table in memory, packed in fixed blocks, and hands them out
 * by station and spelling in order of year and month. Each reading thread fills its own part
 * through take, so no lock is needed. After the last take, finish must run once: it joins the
 * parts, sorts the months and looks for months given twice. The look-ups read only what finish
 * builds. A spelling that complete refuses may have just some of its months here, so its rows have
 * to be read on their own.
 */
#include "hydat/month_store.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace zarvo::hydat {
namespace {

// Months per block of the store (704 KiB).
constexpr uint32_t kBlock = 4096;
// A month knows its spelling by a byte; a station spelled in more ways
// (which HYDAT never does) is read again on its own.
constexpr std::size_t kMaxSpellings = 255;

}  // namespace

// The order of the fields leaves no padding: 16 bytes up to long_symbols, 32 for the spelling and
// the symbols, 124 for the flows, 172 in all.
struct MonthStore::Month {
  uint32_t station;
  int16_t YEAR;
  uint8_t MONTH, NO_DAYS;
  uint32_t has_flow;      // bit d: day d + 1 has a flow
  uint32_t long_symbols;  // 0, or 1 + the place of the month's symbols in long_symbols_
  uint8_t spelling;       // the place of its spelling in the station's list
  char symbol[kMaxDays];  // one-byte symbols; 0 for none
  float FLOW[kMaxDays];
};

MonthStore::MonthStore(std::size_t stations, int parts) : parts_(static_cast<std::size_t>(parts)) {
  static_assert(sizeof(Month) == 172, "the size the header tells");
  for (Part& p : parts_) p.spellings.resize(stations);
}

MonthStore::~MonthStore() = default;

MonthStore::Month& MonthStore::add(Part& part) {
  if (part.blocks.empty() || part.in_last == kBlock) {
    // The new months are not initialized, so take has to set every field; FLOW past NO_DAYS stays
    // unset and must not be read.
    part.blocks.emplace_back(new Month[kBlock]);
    part.in_last = 0;
  }
  return part.blocks.back()[part.in_last++];
}

const MonthStore::Month& MonthStore::at(uint32_t i) const {
  // A place counts a whole kBlock for every block before it, even one partly filled: after a
  // single block of 10 months, the next part's first month has place 4096, not 10.
  return blocks_[i / kBlock][i % kBlock];
}

void MonthStore::take(int part_number, const FlowRow& row) {
  if (row.station < 0) return;
  Part& part = parts_[static_cast<std::size_t>(part_number)];
  std::vector<Spelling>& list = part.spellings[static_cast<std::size_t>(row.station)];
  std::size_t s = 0;
  while (s < list.size() && list[s].text != row.STATION_NUMBER) ++s;
  // Listed before the years are checked, so that a station with rows only outside them is still
  // known, as complete and without months.
  if (s == list.size()) list.push_back({std::string(row.STATION_NUMBER)});
  if (!row.in_years || !list[s].complete) return;
  if (!row.month_read || s >= kMaxSpellings) {
    // One row that can't be kept spoils the whole spelling: its later rows are skipped, and the
    // months already stored stay but no longer count as complete.
    list[s].complete = false;
    return;
  }
  const MonthRow& r = *row.month;
  Month& m = add(part);
  m.station = static_cast<uint32_t>(row.station);
  m.YEAR = static_cast<int16_t>(r.YEAR);
  m.MONTH = static_cast<uint8_t>(r.MONTH);
  m.NO_DAYS = static_cast<uint8_t>(r.NO_DAYS);
  m.spelling = static_cast<uint8_t>(s);
  m.has_flow = 0;
  m.long_symbols = 0;
  std::memset(m.symbol, 0, sizeof m.symbol);
  bool long_symbol = false;
  for (int d = 0; d < r.NO_DAYS; ++d) {
    if (r.has_flow[d]) m.has_flow |= 1u << d;
    m.FLOW[d] = r.FLOW[d];
    if (r.SYMBOL[d].size() == 1) m.symbol[d] = r.SYMBOL[d][0];
    long_symbol = long_symbol || r.SYMBOL[d].size() > 1;
  }
  if (long_symbol) {
    // One symbol longer than a byte moves the whole month here, its empty and one-byte symbols
    // too, so that the n-th piece is always day n.
    std::string joined;
    for (int d = 0; d < r.NO_DAYS; ++d) {
      if (d > 0) joined += '\0';
      joined += r.SYMBOL[d];
    }
    part.long_symbols.push_back(std::move(joined));
    m.long_symbols = static_cast<uint32_t>(part.long_symbols.size());
  }
}

void MonthStore::put_together() {
  spellings_.resize(parts_.front().spellings.size());
  for (Part& part : parts_) {
    // The part's spellings among those of the parts before: a spelling
    // read whole in every part is read whole.
    std::vector<std::vector<uint8_t>> place(part.spellings.size());
    for (std::size_t st = 0; st < part.spellings.size(); ++st) {
      std::vector<Spelling>& all = spellings_[st];
      for (const Spelling& sp : part.spellings[st]) {
        std::size_t k = 0;
        while (k < all.size() && all[k].text != sp.text) ++k;
        if (k == all.size()) all.push_back({sp.text});
        // A part that lacks the spelling leaves the flag as it is; one that failed on it clears it
        // for good.
        all[k].complete = all[k].complete && sp.complete && k < kMaxSpellings;
        // Places from 255 up all become 255, a mark that several spellings may share; none of them
        // is complete.
        place[st].push_back(static_cast<uint8_t>(std::min(k, kMaxSpellings)));
      }
    }
    const uint32_t long_before = static_cast<uint32_t>(long_symbols_.size());
    for (std::size_t b = 0; b < part.blocks.size(); ++b) {
      const uint32_t n = b + 1 == part.blocks.size() ? part.in_last : kBlock;
      for (uint32_t k = 0; k < n; ++k) {
        Month& m = part.blocks[b][k];
        m.spelling = place[m.station][m.spelling];
        // The place counted within the part becomes one in the joined list: with 3 texts from the
        // part before, 1 becomes 4, which is long_symbols_[3].
        if (m.long_symbols) m.long_symbols += long_before;
      }
      blocks_.push_back(std::move(part.blocks[b]));
      in_block_.push_back(n);
    }
    for (std::string& s : part.long_symbols) long_symbols_.push_back(std::move(s));
    // Frees what the part still holds, its spelling lists included, so take can't be called
    // afterwards.
    part = Part();
  }
}

void MonthStore::finish() {
  put_together();
  // The months by station (counting), then each station's by spelling, year
  // and month; the order taken breaks ties.
  first_.assign(spellings_.size() + 1, 0);
  auto each_month = [this](auto&& f) {
    for (uint32_t b = 0; b < blocks_.size(); ++b)
      for (uint32_t k = 0; k < in_block_[b]; ++k) f(b * kBlock + k);
  };
  // Counted one place further on, so that the sums below give each station's start: 2, 0 and 3
  // months give 0, 2, 2, 5, and station 1 has the empty range from 2 to 2.
  each_month([this](uint32_t i) { ++first_[at(i).station + 1]; });
  for (std::size_t s = 0; s < spellings_.size(); ++s) first_[s + 1] += first_[s];
  order_.resize(first_.back());
  {
    std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
    each_month([this, &next](uint32_t i) { order_[next[at(i).station]++] = i; });
  }
  auto key = [this](uint32_t i) {
    const Month& m = at(i);
    return std::make_tuple(m.spelling, m.YEAR, m.MONTH, i);
  };
  for (std::size_t s = 0; s < spellings_.size(); ++s) {
    auto begin = order_.begin() + first_[s], end = order_.begin() + first_[s + 1];
    std::sort(begin, end, [&key](uint32_t a, uint32_t b) { return key(a) < key(b); });
    // Sorting has put equal months side by side, so comparing neighbours finds a month given twice
    // even when its rows came from different parts.
    for (auto it = begin; it != end && it + 1 != end; ++it) {
      const Month &a = at(*it), &b = at(*(it + 1));
      if (a.spelling == b.spelling && a.YEAR == b.YEAR && a.MONTH == b.MONTH &&
          a.spelling < kMaxSpellings)
        spellings_[s][a.spelling].complete = false;
    }
  }
}

int MonthStore::spelling_of(std::size_t station, std::string_view spelling) const {
  const std::vector<Spelling>& list = spellings_[station];
  for (std::size_t s = 0; s < list.size(); ++s)
    if (list[s].text == spelling) return static_cast<int>(s);
  return -1;
}

std::vector<std::string> MonthStore::spellings(std::size_t station) const {
  std::vector<std::string> texts;
  for (const Spelling& s : spellings_[station]) texts.push_back(s.text);
  return texts;
}

bool MonthStore::complete(std::size_t station, std::string_view spelling) const {
  int s = spelling_of(station, spelling);
  // An unknown spelling gives false, just as an incomplete one does.
  return s >= 0 && spellings_[station][static_cast<std::size_t>(s)].complete;
}

void MonthStore::months(std::size_t station, std::string_view spelling,
                        const std::function<void(const MonthRow&)>& take) const {
  const int s = spelling_of(station, spelling);
  // Reused for every month, so days past NO_DAYS may still hold an earlier month's values. The
  // symbols point into the store, not into this row.
  MonthRow row;
  for (uint32_t k = first_[station]; k < first_[station + 1]; ++k) {
    const Month& m = at(order_[k]);
    if (m.spelling != s) continue;
    row.YEAR = m.YEAR;
    row.MONTH = m.MONTH;
    row.NO_DAYS = m.NO_DAYS;
    std::string_view joined;
    if (m.long_symbols) joined = long_symbols_[m.long_symbols - 1];
    for (int d = 0; d < m.NO_DAYS; ++d) {
      row.FLOW[d] = m.FLOW[d];
      row.has_flow[d] = (m.has_flow >> d) & 1u;
      if (m.long_symbols) {
        // The last piece has no NUL after it, so find gives npos and the size is taken instead.
        // "A", "" and "BE" are stored as A, NUL, NUL, BE: the ends are 1, 0 and 2, and the last
        // step removes 2 characters, not 3.
        std::size_t end = std::min(joined.find('\0'), joined.size());
        row.SYMBOL[d] = joined.substr(0, end);
        joined.remove_prefix(std::min(end + 1, joined.size()));
      } else {
        row.SYMBOL[d] = m.symbol[d] ? std::string_view(&m.symbol[d], 1) : std::string_view();
      }
    }
    take(row);
  }
}

}  // namespace zarvo::hydat
