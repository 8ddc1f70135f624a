// The yearly reservoir-release file, YYYY0101_rel.tb0: an EnSim tb0 time
// series with one column per lake and one row per day. doc/formats.md shows
// the file byte by byte.
#ifndef ZARVO_ENSIM_TB0_WRITER_H_
#define ZARVO_ENSIM_TB0_WRITER_H_

#include <cstdint>

#include "ensim/header.h"
#include "ensim/yearly_file.h"
#include "io/console.h"
#include "io/file_units.h"
#include "lakes/lake_table.h"
#include "series/daily_series.h"

namespace zarvo::ensim {

/// Writes the release file of the year under ..\..\resrl\ (or resrl_mrbhm,
/// resrl_natural by CHOICE): the 27 header lines with the column metadata,
/// then one row per day unless the run uses natural flows or no valid flow
/// was found. A file that cannot be opened ends the run after its report.
void write_rel_tb0(const Year& year, const HeaderTexts& texts, int32_t CHOICE, bool natural,
                   bool valid_flow, const lakes::LakeTable& table,
                   const series::DailySeries& OUTARRAY, io::FileUnits& units, io::Console& console,
                   Line& LINE);

/// The day rows alone: 20 blanks, then OUTARRAY(iy, d, j) as F12.3 for
/// every output position j.
void write_day_rows(io::Out& out, const Year& year, const series::DailySeries& OUTARRAY);

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_TB0_WRITER_H_
