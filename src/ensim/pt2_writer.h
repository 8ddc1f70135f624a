// The yearly initial-lake-level file, YYYY0101_ill.pt2: an EnSim pt2 point
// set with one row per output position (position, station name, initial
// elevation, datum and depth). doc/formats.md shows the file byte by byte.
#ifndef ZARVO_ENSIM_PT2_WRITER_H_
#define ZARVO_ENSIM_PT2_WRITER_H_

#include <span>

#include "ensim/header.h"
#include "ensim/output_order.h"
#include "ensim/yearly_file.h"
#include "io/out.h"

namespace zarvo::ensim {

/// What a level file of one year is written from.
struct Pt2Year {
  const Year& year;
  const HeaderTexts& texts;
  OutputOrder order;
  /// InitialElevation by output position (index j - 1): coefficient 6, or
  /// a recorded level.
  std::span<const float> initial_elevation;
};

/// 29 header lines, then one 67-character row per output position.
void write_pt2(io::Out& out, const Pt2Year& level);

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_PT2_WRITER_H_
