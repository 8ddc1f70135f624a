// The daily series OUTARRAY: one 4-byte value per year of the run, day place
// and lake, each -1.0 (a day without data) until a value is stored.
//
// The day dimension has 8784 places, but only days 1 to 366 can ever be
// written out. Those are held densely; day places past 366 (reachable by
// dates such as 1985/12/40) are kept sparse, holding only what was stored.
// Every read and write behaves as if the whole array existed.
//
// The dense part is one block of memory straight from the system, in large
// pages where the system offers them. Each value is held as its bits XOR
// the bits of -1.0, so that the block as the system gives it (all zero)
// reads as -1.0 everywhere: nothing passes over it before the values come
// in, and each page is first touched (and faulted in, one fault per 2 MiB
// rather than per 4 KiB) by whoever stores the first value in it.
#ifndef ZARVO_SERIES_DAILY_SERIES_H_
#define ZARVO_SERIES_DAILY_SERIES_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace zarvo::series {

/// How a dense place holds its value: the value's bits XOR those of -1.0,
/// so that a place of zero bits holds -1.0.
inline constexpr uint32_t kMissingBits = 0xBF800000u;  // -1.0f
inline uint32_t held_bits(float v) { return std::bit_cast<uint32_t>(v) ^ kMissingBits; }
inline float held_value(uint32_t held) { return std::bit_cast<float>(held ^ kMissingBits); }

/// Days 1 to 366 of one lake in one year, read (and written) by index 0 to
/// 365.
class ConstDays {
 public:
  explicit ConstDays(const uint32_t* places) : places_(places) {}
  float operator[](std::size_t d) const { return held_value(places_[d]); }
  /// Where they are held (for telling two views of one memory apart).
  const void* memory() const { return places_; }

 private:
  const uint32_t* places_;
};

class Days {
 public:
  explicit Days(uint32_t* places) : places_(places) {}
  float operator[](std::size_t d) const { return held_value(places_[d]); }
  void set(std::size_t d, float v) { places_[d] = held_bits(v); }
  /// Every day back to -1.0.
  void clear();
  operator ConstDays() const { return ConstDays(places_); }
  const void* memory() const { return places_; }

 private:
  uint32_t* places_;
};

class DailySeries {
 public:
  static constexpr int kDayPlaces = 8784;
  static constexpr int kDenseDays = 366;
  static constexpr float kMissing = -1.0f;

  DailySeries() = default;
  ~DailySeries();
  DailySeries(const DailySeries&) = delete;
  DailySeries& operator=(const DailySeries&) = delete;
  /// The moved-from series is left empty (no year, no lake).
  DailySeries(DailySeries&& other) noexcept;
  DailySeries& operator=(DailySeries&& other) noexcept;

  /// Memory left for the rest of the run (buffers, the lake table) beside
  /// the dense part.
  static constexpr uint64_t kRoomForTheRest = uint64_t{48} << 20;

  /// Bytes the dense part of a series of this size takes (saturating).
  static uint64_t dense_bytes(int64_t years, int32_t lakes);

  /// Creates years x 8784 x lakes places, each -1.0; a size below 1
  /// gives an empty dimension. Returns false when it cannot be held.
  bool create(int64_t years, int32_t lakes);

  int64_t years() const { return years_; }
  int32_t lakes() const { return lakes_; }

  /// OUTARRAY(iy, d, k), all 1-based; an index out of range ends the run
  /// with an index-range report that names OUTARRAY.
  float get(int64_t iy, int d, int32_t k) const {
    check(iy, d, k);
    if (d <= kDenseDays) return held_value(dense_[offset(iy, k) + static_cast<std::size_t>(d - 1)]);
    auto it = sparse_.find(key(iy, d, k));
    return it == sparse_.end() ? kMissing : it->second;
  }
  void set(int64_t iy, int d, int32_t k, float v) {
    check(iy, d, k);
    if (d <= kDenseDays)
      dense_[offset(iy, k) + static_cast<std::size_t>(d - 1)] = held_bits(v);
    else
      sparse_[key(iy, d, k)] = v;
  }

  /// Days 1..366 of lake k in year iy, contiguous.
  Days days(int64_t iy, int32_t k) {
    check(iy, 1, k);
    return Days(dense_ + offset(iy, k));
  }
  ConstDays days(int64_t iy, int32_t k) const {
    check(iy, 1, k);
    return ConstDays(dense_ + offset(iy, k));
  }
  /// The same days, as values, into `out` (366 of them).
  void copy_days(int64_t iy, int32_t k, float* out) const;

  /// Day places held densely: 366 per year and lake.
  std::size_t dense_places() const { return dense_places_; }
  /// Day places past 366 that hold a stored value.
  std::size_t sparse_places() const { return sparse_.size(); }

 private:
  void check(int64_t iy, int d, int32_t k) const {
    if (iy < 1 || iy > years_ || d < 1 || d > kDayPlaces || k < 1 || k > lakes_)
      out_of_range(iy, d, k);
  }
  [[noreturn]] void out_of_range(int64_t iy, int d, int32_t k) const;
  void free_dense();
  std::size_t offset(int64_t iy, int32_t k) const {
    return (static_cast<std::size_t>(iy - 1) * static_cast<std::size_t>(lakes_) +
            static_cast<std::size_t>(k - 1)) *
           kDenseDays;
  }
  static uint64_t key(int64_t iy, int d, int32_t k) {
    return (static_cast<uint64_t>(iy) << 32) ^ (static_cast<uint64_t>(k) << 14) ^
           static_cast<uint64_t>(d);
  }

  int64_t years_ = 0;
  int32_t lakes_ = 0;
  uint32_t* dense_ = nullptr;  // dense_places_ values as held, from the system
  std::size_t dense_places_ = 0;
  std::unordered_map<uint64_t, float> sparse_;
};

/// Creates OUTARRAY for the run's years and lakes, every place -1.0; one that
/// cannot be held ends the run with the allocation stop.
void create_daily_series(DailySeries& OUTARRAY, int64_t year_count, int32_t lakes);

}  // namespace zarvo::series

#endif  // ZARVO_SERIES_DAILY_SERIES_H_
