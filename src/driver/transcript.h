// The transcript: what the run says, in the order it says it. The open and
// close records, the echoes to the console and the run log, the unit
// numbers and the FLN slots all live here, so that the modelling rooms
// (lakes/, flows/, ensim/) take data and streams and report what happens
// through small observer interfaces of their own, which this class
// implements.
#ifndef ZARVO_DRIVER_TRANSCRIPT_H_
#define ZARVO_DRIVER_TRANSCRIPT_H_

#include "base/text.h"
#include "io/console.h"
#include "io/file_units.h"

namespace zarvo::driver {

class Transcript {
 public:
  Transcript(io::Console& console, io::FileUnits& units, Line& LINE)
      : console_(console), units_(units), LINE_(LINE) {}

  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  io::Console& console() { return console_; }
  io::FileUnits& units() { return units_; }
  Line& line() { return LINE_; }

  // The rules table and the sub-basin list.
  // (driver/transcript_lakes.cc)

  // The station files.
  // (driver/transcript_flows.cc)

  // The yearly files.
  // (driver/transcript_years.cc)

 private:
  io::Console& console_;
  io::FileUnits& units_;
  Line& LINE_;
};

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_TRANSCRIPT_H_
