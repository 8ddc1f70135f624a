#include "ensim/pt2_writer.h"

#include "ensim/common.h"
#include "textio/fixed_field.h"
#include "textio/free_form_out.h"
#include "textio/interrupt.h"
#include "textio/run_end.h"

namespace zarvo::ensim {
namespace {

using lakes::LakeTable;
using textio::FieldList;

const OutputFolders kFolders{"..\\..\\level\\", "..\\..\\level_mrbhm\\",
                             "..\\..\\level_natural\\"};

// Whole-text comparison: "LATLONG" in capitals gives an ellipsoid line,
// "UTM" an ellipsoid and a zone line; there is no case for "PS".
void projection_block(textio::Out& f, const HeaderTexts& h) {
  if (h.COORDSYS_TEMP.equals("LATLONG   ")) {
    textio::write_fixed(f, a20_a10(), {":Ellipsoid          ", h.ellipsoid});
  } else if (h.COORDSYS_TEMP.equals("UTM       ")) {
    textio::write_fixed(f, a20_a10(), {":Ellipsoid          ", h.ellipsoid});
    textio::write_fixed(f, a20_a10(), {":Zone               ", h.zone});
  }
}

void header(textio::Out& f, const HeaderTexts& h, const series::Year& y) {
  header_start(f, h, ":FileType pt2  ASCII  EnSim 1.0         ",
               "# DataType               EnSim PT2 Set  ");
  put_line(f, ":Name             Initial Lake Elevation");
  put_line(f, "#                                       ");
  textio::write_fixed(f, a20_a10(), {":Projection         ", h.COORDSYS_TEMP});
  projection_block(f, h);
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

void rows(textio::Out& f, const HeaderTexts& h, const LakeTable& t, int32_t n) {
  static const FieldList lat_long("(F10.4, F10.4, \" \"\"\", A7, \"\"\" \", 3F12.3)");
  static const FieldList other("(F10.0, F10.0, \" \"\"\", A7, \"\"\" \", 3F12.3)");
  for (int32_t k = 1; k <= n; ++k) {
    std::size_t i = LakeTable::at(k);
    const FieldList& list = h.COORDSYS_TEMP.first(7) == "LatLong" ? lat_long : other;
    textio::write_fixed(f, list,
                        {t.XSTA[i], t.YSTA[i], t.IDSTA[i], t.COEFF6[i], t.COEFF7[i], t.COEFF8[i]});
  }
}

}  // namespace

void write_ill_pt2(const series::Year& y, const HeaderTexts& h, int32_t CHOICE,
                   const LakeTable& t, textio::FileUnits& units, textio::Console& console,
                   lakes::Line& LINE) {
  const int unit = textio::kUnitLevel;
  textio::Out& con = console.out();
  textio::Out& f = open_yearly_file(unit, kFolders, CHOICE, y.year, "0101_ill.pt2", nullptr, units,
                                    con, LINE);
  const textio::FileName& name = units.FLN(unit);
  header(f, h, y);
  rows(f, h, t, y.lake_count);
  textio::check_interrupt();
  units.close(unit);
  close_report(units.writer(textio::kUnitLog), con, unit, name, 30);
}

}  // namespace zarvo::ensim
