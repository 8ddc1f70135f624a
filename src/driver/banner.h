// The banner box shown at the start and at the end of a run.
#ifndef ZARVO_DRIVER_BANNER_H_
#define ZARVO_DRIVER_BANNER_H_

#include "io/out.h"

namespace zarvo::driver {

/// 19 rows of 56 characters and an empty record. The closing banner names
/// the pt2 files in row 12 where the opening one says tb0.
void write_banner(io::Out& console, bool closing);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_BANNER_H_
