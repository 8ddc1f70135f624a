// What the run needs from the machine beyond files: how much memory it may
// take, and the local date and time.
#ifndef ZARVO_TEXTIO_PLATFORM_H_
#define ZARVO_TEXTIO_PLATFORM_H_

#include <cstdint>
#include <string>

namespace zarvo::textio {

/// Bytes the run can still take without risking the machine's memory:
/// the memory available now, bounded by the process's address-space and
/// data limits.
uint64_t memory_available();

/// The local date as ccyymmdd and the time as hhmmss.sss.
struct ClockReading {
  std::string CDAY;  // 8 characters
  std::string TIME;  // 10 characters
};
ClockReading read_clock();

}  // namespace zarvo::textio

#endif  // ZARVO_TEXTIO_PLATFORM_H_
