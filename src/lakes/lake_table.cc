/*
 * Builds the parallel per-lake arrays at one common size and gives access to the eight coefficient
 * arrays by number.
 */
#include "lakes/lake_table.h"

#include <new>

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo::lakes {

std::vector<float>& LakeTable::coeff(int c) {
  std::vector<float>* all[] = {&COEFF1, &COEFF2, &COEFF3, &COEFF4,
                               &COEFF5, &COEFF6, &COEFF7, &COEFF8};
  // No range check: c must be 1 to 8.
  return *all[c - 1];
}

const std::vector<float>& LakeTable::coeff(int c) const {
  return const_cast<LakeTable*>(this)->coeff(c);
}

bool output_in_lake_order(const LakeTable& t) {
  // With lake_count still 0 the loop does not run and the answer is true.
  for (int32_t j = 1; j <= t.lake_count; ++j)
    if (t.NEW_LAKE[LakeTable::at(j)] != j) return false;
  return true;
}

LakeTable create_lake_table(int32_t lakes) {
  const char* kStop = "Warning: error with allocation of area12a arrays in spl9";
  std::size_t n = lakes > 0 ? static_cast<std::size_t>(lakes) : 0;
  // Ten floats are x, y and eight coefficients; the two integers are NEW_LAKE and row_line.
  const uint64_t per_lake =
      10 * sizeof(float) + sizeof(StationId) + 2 * sizeof(int32_t) + 2 * sizeof(ColumnText);
  // Tested before anything is allocated; the catch below handles an allocation that fails all the
  // same.
  if (n * per_lake > port::memory_available()) stop(kStop);
  LakeTable t;
  try {
    t.lakes = static_cast<int32_t>(n);
    t.XSTA.assign(n, 0.0f);
    t.YSTA.assign(n, 0.0f);
    t.IDSTA.assign(n, StationId(""));
    for (int c = 1; c <= 8; ++c) t.coeff(c).assign(n, 0.0f);
    t.NEW_LAKE.assign(n, 0);
    t.COLUMNUNITS.assign(n, ColumnText(""));
    t.COLUMNTYPE.assign(n, ColumnText(""));
    t.row_line.assign(n, 0);
  } catch (const std::bad_alloc&) {
    stop(kStop);
  }
  return t;
}

}  // namespace zarvo::lakes
