// The header lines of the yearly files: the fixed texts the run sets once,
// the lines both files share and the projection blocks.
//
// Every line is a fixed-field record ended by CR LF; doc/formats.md shows
// both headers line by line.
#ifndef ZARVO_ENSIM_HEADER_H_
#define ZARVO_ENSIM_HEADER_H_

#include <string_view>

#include "base/text.h"
#include "io/out.h"
#include "lakes/coordinates.h"
#include "textio/fixed_field.h"

namespace zarvo::ensim {

/// The fixed texts that the headers carry, set once by the run.
struct HeaderTexts {
  Text<40> written_by{"Zarvo.exe"};
  Text<30> source_file{"WSC flow_data"};
  Text<40> series_name{"ReservoirReleases"};
  Text<10> ellipsoid{"WGS84"};
  /// Assigned from "00:00:00.00": ten characters keep one decimal of seconds.
  Text<10> start_time{"00:00:00.00"};
  /// Never set by the run; written as ten blanks after ":Zone".
  Text<10> zone{""};
  /// "LatLong", or the system the user named for a table that is not.
  lakes::CoordSys COORDSYS_TEMP{"LatLong"};
};

/// Writes a literal header line (A40) or any text as it stands.
void put_line(io::Out& out, std::string_view text);

/// ":CreationDate       " and the local date and time, read now.
void creation_date_line(io::Out& out);

/// Header lines 1 to 13, which both files share but for their file-type
/// (line 2) and data-type (line 4) literals.
void header_start(io::Out& out, const HeaderTexts& texts, std::string_view file_type,
                  std::string_view data_type);

/// Field lists the headers use.
const textio::FieldList& a20_a10();
const textio::FieldList& a20_a40();

/// The release file's projection block, chosen by the start of
/// COORDSYS_TEMP: "LatLong" gives the ellipsoid line, "UTM" the ellipsoid
/// and zone lines, "PS" the ellipsoid line, anything else nothing.
void projection_block_by_prefix(io::Out& out, const HeaderTexts& texts);

/// The level file's projection block, chosen by the whole ten characters of
/// COORDSYS_TEMP: "LATLONG" in capitals gives the ellipsoid line, "UTM" the
/// ellipsoid and zone lines, anything else (the default "LatLong", "PS")
/// nothing.
void projection_block_by_whole_text(io::Out& out, const HeaderTexts& texts);

/// True when COORDSYS_TEMP starts with "LatLong": coordinates are written
/// with four decimals, else with none.
bool lat_long_coordinates(const HeaderTexts& texts);

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_HEADER_H_
