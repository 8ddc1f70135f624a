/*
 * Writes a point set in two steps: a header that declares four attributes, then one row per output
 * position. The rows do not name their values, so the order of the attribute lines must match the
 * fields in rows(). Both steps append to the same stream, header first.
 */
#include "ensim/pt2_writer.h"

#include "textio/fixed_field.h"

namespace zarvo::ensim {
namespace {

using textio::FieldList;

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

void rows(io::Out& f, const Pt2Year& level) {
  // The doubled quotes inside the format's literal put the name in plain quotes; a row is 10 + 10
  // + 2 + 7 + 2 + 36 = 67 characters.
  static const FieldList lat_long("(F10.4, F10.4, \" \"\"\", A7, \"\"\" \", 3F12.3)");
  static const FieldList other("(F10.0, F10.0, \" \"\"\", A7, \"\"\" \", 3F12.3)");
  const FieldList& list = lat_long_coordinates(level.texts) ? lat_long : other;
  const lakes::LakeTable& t = level.order.table();
  for (int32_t j = 1; j <= level.order.count(); ++j) {
    // k is the lake's row, j its output position: if NEW_LAKE(2) is 5, the table columns come from
    // lake 5 but the elevation from index 1.
    const std::size_t k = level.order.row(j);
    textio::write_fixed(
        f, list,
        {t.XSTA[k], t.YSTA[k], t.IDSTA[k], level.initial_elevation[lakes::LakeTable::at(j)],
         t.COEFF7[k], t.COEFF8[k]});
  }
}

}  // namespace

void write_pt2(io::Out& out, const Pt2Year& level) {
  header(out, level.texts, level.year);
  rows(out, level);
}

}  // namespace zarvo::ensim
