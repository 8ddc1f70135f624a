// The output positions of a run, fixed once the station files are read:
// position j (1 .. count()) takes lake NEW_LAKE(j). The writers read the lake
// table's columns and the daily series through this view; neither is ever
// reordered, so every other reader keeps them in lake order.
#ifndef ZARVO_ENSIM_OUTPUT_ORDER_H_
#define ZARVO_ENSIM_OUTPUT_ORDER_H_

#include <cstddef>
#include <cstdint>

#include "lakes/lake_table.h"

namespace zarvo::ensim {

class OutputOrder {
 public:
  explicit OutputOrder(const lakes::LakeTable& table) : table_(&table) {}

  /// Output positions: the entries of the sub-basin list, or every lake.
  int32_t count() const { return table_->lake_count; }
  /// The number of the lake at output position j.
  int32_t lake(int32_t j) const { return table_->NEW_LAKE[lakes::LakeTable::at(j)]; }
  /// Where that lake's values sit in the lake table's arrays.
  std::size_t row(int32_t j) const { return lakes::LakeTable::at(lake(j)); }
  const lakes::LakeTable& table() const { return *table_; }

 private:
  const lakes::LakeTable* table_;
};

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_OUTPUT_ORDER_H_
