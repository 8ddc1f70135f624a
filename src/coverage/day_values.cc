#include "coverage/day_values.h"

#include <bit>
#include <cmath>

namespace zarvo::coverage {
namespace {

constexpr double kPow10[DayValues::kMaxScale + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

uint64_t zigzag(int64_t v) {
  return v < 0 ? (static_cast<uint64_t>(-(v + 1)) << 1) | 1 : static_cast<uint64_t>(v) << 1;
}

// Whether a whole number m (|m| below 2^31) over 10^scale gives v back,
// bit for bit; m is then set.
bool exact_at(float v, uint32_t bits, int scale, int64_t& m) {
  const double x = static_cast<double>(v) * kPow10[scale];
  if (!(std::fabs(x) < 2147483647.0)) return false;  // infinities too
  const int64_t n = static_cast<int64_t>(x < 0 ? x - 0.5 : x + 0.5);
  if (std::bit_cast<uint32_t>(static_cast<float>(static_cast<double>(n) / kPow10[scale])) != bits)
    return false;
  m = n;
  return true;
}

}  // namespace

void DayValues::add(const float* days, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) put(days[k]);
}

const std::string& DayValues::finish() {
  end_nan_run();
  return bytes_;
}

void DayValues::put(float v) {
  if (std::isnan(v)) {
    ++nans_;
    return;
  }
  end_nan_run();
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  int64_t m = 0;
  if (exact_at(v, bits, scale_, m)) {
    put_number(zigzag(m - m_) << 1);
    m_ = m;
    return;
  }
  for (int e = 0; e <= kMaxScale; ++e) {
    if (e != scale_ && exact_at(v, bits, e, m)) {
      scale_ = e;
      put_number(static_cast<uint64_t>(2 * e + 1));
      put_number(zigzag(m));
      m_ = m;
      return;
    }
  }
  put_number(kRawCode);
  for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
}

void DayValues::put_number(uint64_t v) {
  while (v >= 0x80) {
    bytes_.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<char>(v));
}

void DayValues::end_nan_run() {
  if (nans_ == 0) return;
  put_number(kNanRunCode);
  put_number(nans_);
  nans_ = 0;
}

}  // namespace zarvo::coverage
