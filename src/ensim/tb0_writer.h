// The yearly reservoir-release file, YYYY0101_rel.tb0: an EnSim tb0 time
// series with one column per output position and one row per day.
// doc/formats.md shows the file byte by byte.
#ifndef ZARVO_ENSIM_TB0_WRITER_H_
#define ZARVO_ENSIM_TB0_WRITER_H_

#include "ensim/header.h"
#include "ensim/output_order.h"
#include "ensim/yearly_file.h"
#include "io/out.h"
#include "series/daily_series.h"

namespace zarvo::ensim {

/// What a release file of one year is written from.
struct Tb0Year {
  const Year& year;
  const HeaderTexts& texts;
  OutputOrder order;
  /// The day rows' values; none when the run uses natural flows or found no
  /// valid flow: the file is then its header alone.
  const series::DailySeries* OUTARRAY = nullptr;
};

/// The 27 header lines with the column metadata of every output position,
/// then the day rows.
void write_tb0(io::Out& out, const Tb0Year& release);

/// The same bytes, formatted on the calling thread alone and without
/// looking for an interruption (for formatting ahead, into memory).
void write_tb0_here(io::Out& out, const Tb0Year& release);

/// The day rows alone: 20 blanks, then OUTARRAY(iy, d, NEW_LAKE(j)) as F12.3
/// for every output position j.
void write_day_rows(io::Out& out, const Year& year, const OutputOrder& order,
                    const series::DailySeries& OUTARRAY);

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_TB0_WRITER_H_
