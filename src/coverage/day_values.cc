#include "coverage/day_values.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zarvo::coverage {
namespace {

constexpr double kPow10[DayValues::kMaxScale + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
// The doubles nearest 10^-scale, by which a whole number is multiplied (a
// product is as exact on every machine as a quotient, and far quicker).
constexpr double kTenths[DayValues::kMaxScale + 1] = {1e0,  1e-1, 1e-2, 1e-3,
                                                      1e-4, 1e-5, 1e-6, 1e-7};

// The largest whole number written.
constexpr double kLargest = 2147483520.0;

// The most bytes one day's codes take: the end of a NaN run (one byte and
// a number of up to ten), then a change of scale (one byte and a number of
// up to five).
constexpr std::size_t kMostBytesADay = 11 + 6;

// 0, -1, 1, -2, 2, ... as 0, 1, 2, 3, 4, ... (without a branch: the sign
// of a day's difference is a coin toss).
uint64_t zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

// Whether a whole number m (|m| below 2^31) times 10^-scale gives v back,
// bit for bit; m is then set.
bool exact_at(float v, uint32_t bits, int scale, int64_t& m) {
  const double x = static_cast<double>(v) * kPow10[scale];
  if (!(std::fabs(x) < 2147483647.0)) return false;  // infinities too
  const int64_t n = static_cast<int64_t>(x < 0 ? x - 0.5 : x + 0.5);
  if (std::bit_cast<uint32_t>(static_cast<float>(static_cast<double>(n) * kTenths[scale])) != bits)
    return false;
  m = n;
  return true;
}

char* put_number(char* p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

}  // namespace

void DayValues::add(const float* days, std::size_t n) {
  // A piece at a time: first each day's whole number at the scale of the
  // day before and whether it gives the day back (a loop without branches,
  // which the compiler can vectorise), then the codes, written into a
  // buffer of the worst case with the state in locals (the bytes written
  // could be the members, for all the compiler knows).
  constexpr std::size_t kPiece = 256;
  char buffer[kPiece * kMostBytesADay];
  int32_t whole[kPiece];
  bool exact[kPiece];
  for (std::size_t at = 0; at < n; at += kPiece) {
    const std::size_t count = std::min(n - at, kPiece);
    const float* piece = days + at;
    const double up = kPow10[scale_], down = kTenths[scale_];
    for (std::size_t k = 0; k < count; ++k) {
      // Held within the whole numbers written (a NaN becomes the lower
      // end), rounded half away from zero.
      double x = static_cast<double>(piece[k]) * up;
      x = x < kLargest ? x : kLargest;
      x = x > -kLargest ? x : -kLargest;
      const auto w = static_cast<int32_t>(x + std::copysign(0.5, x));
      whole[k] = w;
      exact[k] = std::bit_cast<uint32_t>(static_cast<float>(static_cast<double>(w) * down)) ==
                 std::bit_cast<uint32_t>(piece[k]);
    }
    char* p = buffer;
    int64_t m_before = m_;
    std::size_t k = 0;
    // The common days, while no NaN run is under way and the scale holds.
    for (; k < count && exact[k] && nans_ == 0; ++k) {
      const uint64_t c = zigzag(whole[k] - m_before) << 1;
      if (c < 0x80)
        *p++ = static_cast<char>(c);
      else
        p = put_number(p, c);
      m_before = whole[k];
    }
    m_ = m_before;
    // The others, and the rest of the piece once one was not common.
    for (; k < count; ++k) p = put(p, piece[k]);
    bytes_.append(buffer, static_cast<std::size_t>(p - buffer));
  }
}

const std::string& DayValues::finish() {
  char buffer[kMostBytesADay];
  bytes_.append(buffer, static_cast<std::size_t>(end_nan_run(buffer) - buffer));
  return bytes_;
}

char* DayValues::put(char* p, float v) {
  if (std::isnan(v)) {
    ++nans_;
    return p;
  }
  p = end_nan_run(p);
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  int64_t m = 0;
  if (exact_at(v, bits, scale_, m)) {
    p = put_number(p, zigzag(m - m_) << 1);
    m_ = m;
    return p;
  }
  for (int e = 0; e <= kMaxScale; ++e) {
    if (e != scale_ && exact_at(v, bits, e, m)) {
      scale_ = e;
      p = put_number(p, static_cast<uint64_t>(2 * e + 1));
      p = put_number(p, zigzag(m));
      m_ = m;
      return p;
    }
  }
  p = put_number(p, kRawCode);
  for (int k = 0; k < 4; ++k) *p++ = static_cast<char>((bits >> (8 * k)) & 0xFF);
  return p;
}

char* DayValues::end_nan_run(char* p) {
  if (nans_ == 0) return p;
  p = put_number(p, kNanRunCode);
  p = put_number(p, nans_);
  nans_ = 0;
  return p;
}

}  // namespace zarvo::coverage
