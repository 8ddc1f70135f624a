// The fixed texts that the headers of the yearly files carry, set once by
// the run and read by both writers.
#ifndef ZARVO_ENSIM_HEADER_TEXTS_H_
#define ZARVO_ENSIM_HEADER_TEXTS_H_

#include "lakes/coordinates.h"
#include "textio/text.h"

namespace zarvo::ensim {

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

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_HEADER_TEXTS_H_
