/*
 * Sizes, maps, moves and releases the dense block behind the series, and ends the run with a
 * message when the block cannot be had. Creation first drops what was held, then weighs the need
 * against free memory before mapping. The block pointer and its place count change together, since
 * the count gives the size to unmap. A failed creation leaves an empty series, in which every
 * index is out of range.
 */
#include "series/daily_series.h"

#include <string>
#include <utility>

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo::series {

uint64_t DailySeries::dense_bytes(int64_t years, int32_t lakes) {
  if (years < 1 || lakes < 1) return 0;
  const uint64_t per_year = static_cast<uint64_t>(lakes) * kDenseDays * sizeof(float);
  // Dividing first finds the overflow before the product can wrap: 2^62 years of 999 lakes gives
  // UINT64_MAX, which create() refuses.
  if (static_cast<uint64_t>(years) > UINT64_MAX / per_year) return UINT64_MAX;
  return static_cast<uint64_t>(years) * per_year;
}

DailySeries::~DailySeries() { free_dense(); }

DailySeries::DailySeries(DailySeries&& other) noexcept
    : years_(std::exchange(other.years_, 0)),
      lakes_(std::exchange(other.lakes_, 0)),
      dense_(std::exchange(other.dense_, nullptr)),
      dense_places_(std::exchange(other.dense_places_, 0)),
      sparse_(std::move(other.sparse_)) {
  // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
  other.sparse_.clear();
}

DailySeries& DailySeries::operator=(DailySeries&& other) noexcept {
  // Without this, a self-move would unmap the very block it is meant to keep.
  if (this == &other) return *this;
  free_dense();
  years_ = std::exchange(other.years_, 0);
  lakes_ = std::exchange(other.lakes_, 0);
  dense_ = std::exchange(other.dense_, nullptr);
  dense_places_ = std::exchange(other.dense_places_, 0);
  sparse_ = std::move(other.sparse_);
  other.sparse_.clear();
  return *this;
}

void DailySeries::free_dense() {
  if (dense_) port::unmap_memory(dense_, dense_places_ * sizeof(uint32_t));
  dense_ = nullptr;
  dense_places_ = 0;
}

// Zero bits are held for -1.0, so a memset does it; day places past 366 are untouched.
void Days::clear() { std::memset(places_, 0, DailySeries::kDenseDays * sizeof(uint32_t)); }

void DailySeries::copy_days(int64_t iy, int32_t k, float* out) const {
  const ConstDays d = days(iy, k);
  for (std::size_t i = 0; i < kDenseDays; ++i) out[i] = d[i];
}

bool DailySeries::create(int64_t years, int32_t lakes) {
  free_dense();
  sparse_.clear();
  years_ = years > 0 ? years : 0;
  lakes_ = lakes > 0 ? lakes : 0;
  uint64_t bytes = dense_bytes(years_, lakes_);
  // Leave room for the rest of the run (buffers, the lake table).
  const uint64_t margin = kRoomForTheRest;
  uint64_t avail = port::memory_available();
  // The SIZE_MAX / 2 test comes first so that adding the margin cannot wrap: a saturated
  // UINT64_MAX plus 48 MiB would look small.
  if (bytes > 0 && (bytes > SIZE_MAX / 2 || bytes + margin > avail)) {
    years_ = lakes_ = 0;
    return false;
  }
  if (bytes == 0) return true;
  // Zero bits as the system gives them: -1.0 in every place.
  dense_ = static_cast<uint32_t*>(port::map_memory(static_cast<std::size_t>(bytes)));
  if (!dense_) {
    years_ = lakes_ = 0;
    return false;
  }
  dense_places_ = static_cast<std::size_t>(bytes / sizeof(float));
  return true;
}

void create_daily_series(DailySeries& OUTARRAY, int64_t year_count, int32_t lakes) {
  if (OUTARRAY.create(year_count, lakes)) return;
  // Worked out again from the arguments, as the failed create() has set the series' own sizes to
  // 0.
  const uint64_t bytes = DailySeries::dense_bytes(year_count, lakes);
  // Adding the remainder test avoids the overflow that adding 2^20 - 1 could cause; 87752160 bytes
  // give 84 MiB.
  const uint64_t mib =
      bytes / (uint64_t{1} << 20) + (bytes % (uint64_t{1} << 20) != 0);  // rounded up
  const uint64_t avail = port::memory_available();
  std::string figures;
  // A saturated size comes to 2^44 MiB and is left out of the message; below this limit the sum
  // with the margin cannot wrap.
  if (mib < (uint64_t{1} << 40)) {
    // The figures the decision was taken by: what the daily values and the
    // rest of the run need against what is free; or, when that fitted, the
    // system's refusal of the daily values all the same.
    const std::string free = std::to_string(avail >> 20) + " MiB free";
    if (bytes + DailySeries::kRoomForTheRest > avail)
      figures = " (" + std::to_string(mib) + " MiB for the daily values and " +
                std::to_string(DailySeries::kRoomForTheRest >> 20) +
                " MiB for the rest of the run; " + free + ")";
    else
      figures = " (the system refused the " + std::to_string(mib) +
                " MiB for the daily values, with " + free + ")";
  }
  stop("Warning: error with allocation of outarray ",
       std::to_string(year_count) + " years of " + std::to_string(lakes) +
           " lakes need more memory than this machine has free" + figures +
           ": check the years, or run fewer years at a time (each run writes its own years' "
           "files)");
}

void DailySeries::out_of_range(int64_t iy, int d, int32_t k) const {
  fail("OUTARRAY", "index (" + std::to_string(iy) + ", " + std::to_string(d) + ", " +
                       std::to_string(k) + ") is out of range (1 to " + std::to_string(years_) +
                       ", 1 to " + std::to_string(kDayPlaces) + ", 1 to " + std::to_string(lakes_) +
                       ")");
}

}  // namespace zarvo::series
