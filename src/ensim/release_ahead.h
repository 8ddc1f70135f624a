// The release files of the run's years, formatted ahead of the year loop.
//
// A few helper threads format the files of the years to come, in order,
// into blocks of the run's pool, each file byte for byte as write_tb0
// writes it; the loop puts each year's bytes in its file in its turn (the
// blocks go to the writer uncopied), so that formatting one year's rows
// overlaps writing another's. Nothing but memory is touched ahead: every
// file is opened, written and closed by the loop, in order, as before.
#ifndef ZARVO_ENSIM_RELEASE_AHEAD_H_
#define ZARVO_ENSIM_RELEASE_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ensim/header.h"
#include "ensim/output_order.h"
#include "ensim/yearly_file.h"
#include "io/out.h"
#include "series/daily_series.h"

namespace zarvo::ensim {

class ReleaseFilesAhead {
 public:
  /// The files of `years` (the loop's, in order), from the day values of
  /// OUTARRAY. `workers`: the helper threads to start; fewer when the
  /// system refuses some, down to none (write() then formats each file
  /// itself). At most one file more than the threads is held at a time.
  ReleaseFilesAhead(std::vector<Year> years, const HeaderTexts& texts, const OutputOrder& order,
                    const series::DailySeries& OUTARRAY, int workers);
  ~ReleaseFilesAhead();
  ReleaseFilesAhead(const ReleaseFilesAhead&) = delete;
  ReleaseFilesAhead& operator=(const ReleaseFilesAhead&) = delete;

  /// The file of years[k] into `out`, the loop's years taken in order: its
  /// bytes formatted ahead (waited for), or formatted now when no thread
  /// has begun it. A formatting that ran out of memory throws that again
  /// here.
  void write(std::size_t k, io::Out& out);

 private:
  struct Slot {
    std::unique_ptr<io::Out> bytes;
    bool done = false;
    std::exception_ptr error;
  };

  bool claimable() const { return next_ < years_.size() && next_ < taken_ + most_held_; }
  void run();

  const std::vector<Year> years_;
  const HeaderTexts& texts_;
  const OutputOrder& order_;
  const series::DailySeries& OUTARRAY_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t next_ = 0;   // the first year nobody has claimed
  std::size_t taken_ = 0;  // years the loop has taken
  std::size_t most_held_ = 1;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_RELEASE_AHEAD_H_
