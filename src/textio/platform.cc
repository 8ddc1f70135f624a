// The parts of the platform that read the same on every system.
#include "textio/platform.h"

#include <cstdio>

namespace zarvo::textio {

ClockReading read_clock() {
  os::LocalTime t = os::local_time();
  char day[64], time[64];
  std::snprintf(day, sizeof day, "%04d%02d%02d", t.year, t.month, t.day);
  std::snprintf(time, sizeof time, "%02d%02d%02d.%03d", t.hour, t.minute, t.second,
                t.millisecond);
  return {day, time};
}

}  // namespace zarvo::textio
