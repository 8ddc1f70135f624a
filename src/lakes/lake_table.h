// The lake table: one row of the rules table per lake, held in parallel
// per-lake arrays indexed by lake number 1 .. number of lakes, and the
// output order chosen by the sub-basin lake list.
#ifndef ZARVO_LAKES_LAKE_TABLE_H_
#define ZARVO_LAKES_LAKE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/text.h"

namespace zarvo::lakes {

using StationId = Text<7>;
using ColumnText = Text<12>;

struct LakeTable {
  /// Number of lakes: the rows of the rules table; sizes every array.
  int32_t lakes = 0;

  std::vector<float> XSTA, YSTA;                              // coordinates
  std::vector<StationId> IDSTA;                               // station identifiers
  std::vector<float> COEFF1, COEFF2, COEFF3, COEFF4, COEFF5;  // release file
  std::vector<float> COEFF6, COEFF7, COEFF8;                  // initial elevation, datum, depth
  std::vector<int32_t> NEW_LAKE;  // output position j takes lake NEW_LAKE(j)
  std::vector<ColumnText> COLUMNUNITS, COLUMNTYPE;
  /// Line of the rules table on which each lake's row ended (for warnings
  /// that name it); kept in lake-number order.
  std::vector<int32_t> row_line;

  /// Output positions: the entries of the sub-basin list, or every lake.
  int32_t lake_count = 0;

  /// Coefficient c (1 to 8) of every lake.
  std::vector<float>& coeff(int c);
  const std::vector<float>& coeff(int c) const;

  /// Element access by lake number (1-based).
  static std::size_t at(int32_t k) { return static_cast<std::size_t>(k - 1); }
};

/// Whether output position j takes lake j for every position: the year
/// loop then leaves the series and the table in their order.
bool output_in_lake_order(const LakeTable& t);

/// Creates every per-lake array at its final size, elements zero and texts
/// blank; ends the run with the allocation stop when they cannot be held.
LakeTable create_lake_table(int32_t lakes);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_LAKE_TABLE_H_
