#include "lakes/coordinates.h"

#include <cmath>

#include "answers/answers.h"
#include "base/run_end.h"
#include "textio/free_form_in.h"
#include "textio/free_form_out.h"

namespace zarvo::lakes {

void settle_coordinate_system(const LakeTable& t, io::Console& console,
                              const std::optional<std::string>& given, CoordSys& COORDSYS_TEMP) {
  if (t.lakes < 1) return;
  float y = t.YSTA[0];
  if (!(std::fabs(y) > 90.0f)) return;
  io::Out& con = console.out();
  console.checkpoint();
  textio::free_form(con, "ysta(1) = ", y);
  textio::free_form(con, "Coors system = not LatLong");
  textio::free_form(con, "So what is it?  UTM/PS/CART/LC");
  static const io::Asked asked{"the coordinate system (UTM, PS, CART or LC)", "--coord-system"};
  answers::read_answer(console, given, {COORDSYS_TEMP}, asked);
  // The answer goes into the yearly files' headers as it stands: a typed one
  // with a control character (an escape, a carriage return) is refused, as
  // the option is.
  for (char c : COORDSYS_TEMP.view()) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) continue;
    fail(place(console.in().name(), console.in().line()),
         "the coordinate system '" + std::string(COORDSYS_TEMP.trimmed()) +
             "' holds a control character",
         "the coordinate system is a name in plain letters, such as UTM, PS, CART or LC; type it "
         "again, or give --coord-system NAME");
  }
}

void fill_column_texts(LakeTable& t) {
  for (int32_t k = 1; k <= t.lakes; ++k) {
    t.COLUMNUNITS[LakeTable::at(k)] = "        m3/s";
    t.COLUMNTYPE[LakeTable::at(k)] = "       float";
  }
}

}  // namespace zarvo::lakes
