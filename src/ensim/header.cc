/*
 * Writes the header parts the yearly files have in common, one record at a time, and chooses the
 * projection lines from COORDSYS_TEMP. header_start must come first, as it holds the opening
 * lines; the file's own lines and one projection block follow. The two projection functions test
 * the same text in different ways, so one coordinate system can give different lines in the two
 * files.
 */
#include "ensim/header.h"

#include "port/platform.h"

namespace zarvo::ensim {
namespace {

void ellipsoid_line(io::Out& out, const HeaderTexts& h) {
  textio::write_fixed(out, a20_a10(), {":Ellipsoid          ", h.ellipsoid});
}

void zone_line(io::Out& out, const HeaderTexts& h) {
  textio::write_fixed(out, a20_a10(), {":Zone               ", h.zone});
}

}  // namespace

void put_line(io::Out& out, std::string_view text) {
  out.put(text);
  out.end_record();
}

const textio::FieldList& a20_a40() {
  static const textio::FieldList list("(A20, A40)");
  return list;
}

const textio::FieldList& a20_a10() {
  static const textio::FieldList list("(A20, A10)");
  return list;
}

void creation_date_line(io::Out& out) {
  static const textio::FieldList list("(A20, A4, \"-\", A2, \"-\", A2, 2X, A2, \":\", A2)");
  // CDAY and TIME below are views into clock, so it has to stay alive until the line is written.
  port::ClockReading clock = port::read_clock();
  std::string_view CDAY = clock.CDAY;
  std::string_view TIME = clock.TIME;
  textio::write_fixed(out, list,
                      {":CreationDate       ", CDAY.substr(0, 4), CDAY.substr(4, 2),
                       CDAY.substr(6, 2), TIME.substr(0, 2), TIME.substr(2, 2)});
}

void header_start(io::Out& f, const HeaderTexts& h, std::string_view file_type,
                  std::string_view data_type) {
  put_line(f, "########################################");
  put_line(f, file_type);
  put_line(f, "#                                       ");
  put_line(f, data_type);
  put_line(f, "#                                       ");
  put_line(f, ":Application             KESTRAVA       ");
  put_line(f, ":Version                 2.1.23         ");
  textio::write_fixed(f, a20_a40(), {":WrittenBy          ", h.written_by});
  creation_date_line(f);  // the clock is read after the written-by line
  put_line(f, "#                                       ");
  put_line(f, "#---------------------------------------");
  textio::write_fixed(f, a20_a40(), {":SourceFile         ", h.source_file});
  put_line(f, "#                                       ");
}

// Compares only the leading characters, case included, so "UTM 17N" counts as UTM. Without a match
// nothing is written, not even a blank record.
void projection_block_by_prefix(io::Out& out, const HeaderTexts& h) {
  std::string_view cs = h.COORDSYS_TEMP.view();
  if (cs.substr(0, 7) == "LatLong") {
    ellipsoid_line(out, h);
  } else if (cs.substr(0, 3) == "UTM") {
    ellipsoid_line(out, h);
    zone_line(out, h);
  } else if (cs.substr(0, 2) == "PS") {
    ellipsoid_line(out, h);
  }
}

// The text must match together with its padding: "UTM" filled to ten characters passes, "UTM 17N"
// does not, and "LatLong" fails on its lower-case letters.
void projection_block_by_whole_text(io::Out& out, const HeaderTexts& h) {
  if (h.COORDSYS_TEMP.equals("LATLONG   ")) {
    ellipsoid_line(out, h);
  } else if (h.COORDSYS_TEMP.equals("UTM       ")) {
    ellipsoid_line(out, h);
    zone_line(out, h);
  }
}

// The same test as the first branch of projection_block_by_prefix, case included, so "LATLONG"
// gives coordinates without decimals.
bool lat_long_coordinates(const HeaderTexts& h) { return h.COORDSYS_TEMP.first(7) == "LatLong"; }

}  // namespace zarvo::ensim
