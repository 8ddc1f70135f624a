// The yearly initial-lake-level file, YYYY0101_ill.pt2: an EnSim pt2 point
// set with one row per lake (position, station name, initial elevation,
// datum and depth). doc/formats.md shows the file byte by byte.
#ifndef ZARVO_ENSIM_PT2_WRITER_H_
#define ZARVO_ENSIM_PT2_WRITER_H_

#include <cstdint>
#include <span>

#include "ensim/header.h"
#include "ensim/yearly_file.h"
#include "io/console.h"
#include "io/file_units.h"
#include "lakes/lake_table.h"

namespace zarvo::ensim {

/// Writes the level file of the year under ..\..\level\ (or level_mrbhm,
/// level_natural by CHOICE): 29 header lines, then one 67-character row per
/// lake, whose InitialElevation is `initial_elevation[j - 1]` at output
/// position j (coefficient 6, or a recorded level). A file that cannot be
/// opened ends the run after its report.
void write_ill_pt2(const Year& year, const HeaderTexts& texts, int32_t CHOICE,
                   const lakes::LakeTable& table, std::span<const float> initial_elevation,
                   io::FileUnits& units, io::Console& console, Line& LINE);

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_PT2_WRITER_H_
