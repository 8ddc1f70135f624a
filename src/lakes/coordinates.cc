/*
 * Judges the coordinates by the first lake alone and gives all lakes the same column texts.
 */
#include "lakes/coordinates.h"

#include <cmath>

namespace zarvo::lakes {

bool not_lat_long(const LakeTable& table) {
  return table.lakes >= 1 && std::fabs(table.YSTA[0]) > 90.0f;
}

void fill_column_texts(LakeTable& table) {
  for (int32_t k = 1; k <= table.lakes; ++k) {
    // Leading blanks right-align the text in ColumnText's twelve characters.
    table.COLUMNUNITS[LakeTable::at(k)] = "        m3/s";
    table.COLUMNTYPE[LakeTable::at(k)] = "       float";
  }
}

}  // namespace zarvo::lakes
