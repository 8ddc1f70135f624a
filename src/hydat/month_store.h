// The months of the stations of an export, gathered from one read of
// DLY_FLOWS so that each station's file can then be written in turn, in the
// order the stations were asked for.
//
// The national file holds the rows in no order that helps (the published
// one by year, so that a station's rows are spread through all of it): the
// store keeps every month of the years asked for, of every station asked
// for, and orders them by station, year and month when the read is done.
// A month takes 172 bytes (the flows as single-precision numbers, one-byte
// symbols), so the store holds what the files will hold and nothing of the
// stations not asked for (360 months, 62 kB, per station of 30 years).
//
// The table may be read in parts at the same time, each part by one thread:
// each part takes its rows into its own blocks, and finish() puts the parts
// together.
#ifndef ZARVO_HYDAT_MONTH_STORE_H_
#define ZARVO_HYDAT_MONTH_STORE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hydat/hydat_db.h"

namespace zarvo::hydat {

class MonthStore {
 public:
  /// A store for `stations` stations (their places in a StationIndex), taking
  /// rows from `parts` parts of the table.
  explicit MonthStore(std::size_t stations, int parts = 1);
  ~MonthStore();
  MonthStore(const MonthStore&) = delete;
  MonthStore& operator=(const MonthStore&) = delete;

  /// Takes one row of a pass over DLY_FLOWS. Rows of different parts may
  /// come from different threads at the same time.
  void take(int part, const FlowRow& row);
  /// Puts the parts together and orders the months, once every row is taken.
  void finish();

  /// The spellings of the station's identifier that DLY_FLOWS holds rows
  /// of (in any years), in the order first met.
  std::vector<std::string> spellings(std::size_t station) const;
  /// True when the months of the station under this spelling can be
  /// written from the store: every row in the years reads as a month and
  /// no month has two rows. Otherwise a station query reads them again, in
  /// its order and with its checks, so that the run ends as it would then.
  bool complete(std::size_t station, std::string_view spelling) const;
  /// Calls `take` with every month of the station under this spelling, in
  /// order of year and month (only when complete). The row lives until
  /// `take` returns.
  void months(std::size_t station, std::string_view spelling,
              const std::function<void(const MonthRow&)>& take) const;

 private:
  struct Month;
  struct Spelling {
    std::string text;
    bool complete = true;
  };
  // What one part of the table gave.
  struct Part {
    std::vector<std::vector<Spelling>> spellings;  // per station
    // The months in the order taken, in blocks that are never moved; the
    // last one has `in_last` months.
    std::vector<std::unique_ptr<Month[]>> blocks;
    uint32_t in_last = 0;
    // The symbols of months that have one longer than a byte, each month's
    // 31 symbols joined by zero bytes (a symbol never holds one).
    std::vector<std::string> long_symbols;
  };
  Month& add(Part& part);
  void put_together();
  const Month& at(uint32_t i) const;
  int spelling_of(std::size_t station, std::string_view spelling) const;

  std::vector<Part> parts_;
  // After finish: the parts' spellings, blocks and long symbols one after
  // the other (a month is known by its block and its place in it); the
  // months by station, spelling, year and month, first_[s] .. first_[s + 1]
  // being station s's.
  std::vector<std::vector<Spelling>> spellings_;
  std::vector<std::unique_ptr<Month[]>> blocks_;
  std::vector<uint32_t> in_block_;
  std::vector<std::string> long_symbols_;
  std::vector<uint32_t> order_;
  std::vector<uint32_t> first_;
};

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_MONTH_STORE_H_
