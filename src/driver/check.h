// What a check (--check) looks at in the place of the files a run writes:
// whatever would keep the run from creating its run log or writing its
// coverage report, found without creating, writing or removing anything.
// (The lock of the working folder: io::look_at_folder_lock; the yearly
// files: Transcript::check_yearly_file.)
#ifndef ZARVO_DRIVER_CHECK_H_
#define ZARVO_DRIVER_CHECK_H_

#include <string>

namespace zarvo::driver {

/// The error number the run would meet creating its run log `name` in the
/// working folder (io::FileUnits::open_new, rewritten in place): an earlier
/// log is set aside where the folder allows it, else emptied; 0 when the
/// open would succeed.
int run_log_problem(const std::string& name);

/// Ends the check as writing the report into `dir` would end the run
/// (status 2, the folder named): a folder that cannot be created, a folder
/// (or its lakes/ folder) that cannot be written in.
void check_report_folder(const std::string& dir);

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_CHECK_H_
