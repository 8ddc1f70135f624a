/*
 * Writes one year's initial lake levels as a header followed by one row per lake. write_ill_pt2
 * opens the file, passes the same writer to header and rows, closes the unit and then reports the
 * close. The lake table and the elevations must already be in output order, since rows reads both
 * at the same index.
 */
#include "ensim/pt2_writer.h"

#include "base/interrupt.h"
#include "base/run_end.h"
#include "ensim/header.h"
#include "ensim/yearly_file.h"
#include "textio/fixed_field.h"
#include "textio/free_form_out.h"

namespace zarvo::ensim {
namespace {

using lakes::LakeTable;
using textio::FieldList;

// Gives 28 lines with no projection block, 29 for "LATLONG" and 30 for "UTM". The four attributes
// are declared in the order in which rows writes its values after the coordinates.
void header(io::Out& f, const HeaderTexts& h, const Year& y) {
  header_start(f, h, ":FileType pt2  ASCII  EnSim 1.0         ",
               "# DataType               EnSim PT2 Set  ");
  put_line(f, ":Name             Initial Lake Elevation");
  put_line(f, "#                                       ");
  textio::write_fixed(f, a20_a10(), {":Projection         ", h.COORDSYS_TEMP});
  projection_block_by_whole_text(f, h);
  put_line(f, "#                                       ");
  static const FieldList sample("(A20, A10, 2X, A10)");
  textio::write_fixed(f, sample, {":SampleTime        ", y.start_date, h.start_time});
  put_line(f, "#                                       ");
  put_line(f, ":AttributeName 1     StationName        ");
  put_line(f, ":AttributeType 1     text               ");
  put_line(f, ":AttributeName 2     InitialElevation   ");
  put_line(f, ":AttributeType 2     float              ");
  put_line(f, ":AttributeName 3     Datum              ");
  put_line(f, ":AttributeType 3     float              ");
  put_line(f, ":AttributeName 4     Depth              ");
  put_line(f, ":AttributeType 4     float              ");
  put_line(f, ":endHeader                              ");
}

void rows(io::Out& f, const HeaderTexts& h, const LakeTable& t, std::span<const float> elevation,
          int32_t n) {
  // Doubled quotes inside a literal print one quote, so the name stands in quotes. Both lists give
  // 67 characters: 10 + 10 + 2 + 7 + 2 + 36.
  static const FieldList lat_long("(F10.4, F10.4, \" \"\"\", A7, \"\"\" \", 3F12.3)");
  static const FieldList other("(F10.0, F10.0, \" \"\"\", A7, \"\"\" \", 3F12.3)");
  for (int32_t k = 1; k <= n; ++k) {
    std::size_t i = LakeTable::at(k);
    const FieldList& list = lat_long_coordinates(h) ? lat_long : other;
    // The elevation comes from the caller's span, which needs at least n values; datum and depth
    // are coefficients 7 and 8.
    textio::write_fixed(f, list,
                        {t.XSTA[i], t.YSTA[i], t.IDSTA[i], elevation[i], t.COEFF7[i], t.COEFF8[i]});
  }
}

}  // namespace

void write_ill_pt2(const Year& y, const HeaderTexts& h, int32_t CHOICE, const LakeTable& t,
                   std::span<const float> initial_elevation, io::FileUnits& units,
                   io::Console& console, Line& LINE) {
  const int unit = io::kUnitLevel;
  io::Out& con = console.out();
  io::Out& f = open_yearly_file(unit, kLevelFolders, CHOICE, y.year, "0101_ill.pt2", nullptr, units,
                                con, LINE);
  const io::FileName& name = units.FLN(unit);
  header(f, h, y);
  rows(f, h, t, initial_elevation, y.lake_count);
  // Checked while the file is still open, before the close and its report.
  check_interrupt();
  units.close(unit);
  close_report(units.writer(io::kUnitLog), con, unit, name, 30);
}

}  // namespace zarvo::ensim
