// The day values of a lake's plot (its flows, its water levels) as the part
// files carry them: every float32 exactly, most of them in one byte. A value
// is a whole number m times 10^-scale (scale 0 to 7), when one gives it back
// exactly (the survey's values are short decimals), and is then written as
// the difference from the day before's m; other values are written as their
// four bytes, and days without a value (NaN) as runs.
//
// The codes, each an unsigned LEB128 number c (seven bits a byte, the low
// ones first, the high bit set on every byte but the last):
//   c even        the next day is (m + zigzag⁻¹(c / 2)) × 10^-scale, m the
//                 last day's whole number, which this one becomes
//   c = 2e + 1    e from 0 to 7: the scale becomes e; a number z follows,
//                 and the next day is zigzag⁻¹(z) × 10^-e (m becomes it)
//   c = 17        four bytes follow: the next day's float32, little-endian
//   c = 19        a number n follows: the next n days are NaN
// zigzag⁻¹(z) is z / 2 for an even z, -(z + 1) / 2 for an odd one. 10^-e
// is the double nearest it (the literal 1e-2, say), the product that of
// doubles, rounded once to float32. At the start the scale and m are 0.
// doc/formats.md describes the same codes.
#ifndef ZARVO_COVERAGE_DAY_VALUES_H_
#define ZARVO_COVERAGE_DAY_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace zarvo::coverage {

class DayValues {
 public:
  static constexpr int kMaxScale = 7;
  static constexpr uint64_t kRawCode = 17;
  static constexpr uint64_t kNanRunCode = 19;

  /// The next n days.
  void add(const float* days, std::size_t n);
  /// The codes of every day added.
  const std::string& finish();

 private:
  // Each writes at p and returns where its codes end.
  char* put(char* p, float v);
  char* end_nan_run(char* p);

  std::string bytes_;
  int scale_ = 0;
  int64_t m_ = 0;
  uint64_t nans_ = 0;  // days of the NaN run under way
};

}  // namespace zarvo::coverage

#endif  // ZARVO_COVERAGE_DAY_VALUES_H_
