// The free-form texts of reals, kept for values that come again.
//
// The daily flows of a station repeat (a dry month holds the same low flow
// for weeks, and recorded values have few digits): a log of millions of
// stored values formats far fewer distinct ones. FreeRealTexts keeps the
// text of the last value seen in each of its places, found by the value's
// bits, and formats only a value it does not hold. The text is always that
// of format_free_real, byte for byte; the bits, not the value, are the key,
// so 0 and -0 and every not-a-number keep their own text. F12_3Texts does
// the same for the F12.3 fields of the release files.
#ifndef ZARVO_TEXTIO_FREE_REAL_TEXTS_H_
#define ZARVO_TEXTIO_FREE_REAL_TEXTS_H_

#include <array>
#include <cstdint>
#include <cstring>

#include "textio/numbers.h"

namespace zarvo::textio {

/// One owner's texts (not shared between threads): about 80 KiB.
class FreeRealTexts {
 public:
  FreeRealTexts();

  /// Writes the 15 columns of format_free_real(value) at `out`.
  void format(char* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Place& p = places_[(bits * 0x9E3779B1u) >> (32 - kPlaceBits)];
    if (p.bits != bits) {
      format_free_real(p.text, value);
      p.bits = bits;
    }
    std::memcpy(out, p.text, kFreeRealWidth);
  }

 private:
  static constexpr int kPlaceBits = 12;
  struct Place {
    uint32_t bits;
    char text[kFreeRealWidth + 1];
  };
  std::array<Place, std::size_t{1} << kPlaceBits> places_;
};

/// The F12.3 texts of one owner (not shared between threads): 256 KiB.
class F12_3Texts {
 public:
  F12_3Texts();

  /// Writes the 12 columns of format_f(value, 12, 3) at `out`.
  void format(char* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Place& p = places_[(bits * 0x9E3779B1u) >> (32 - kPlaceBits)];
    if (p.bits != bits) {
      format_f(p.text, value, kWidth, 3);
      p.bits = bits;
    }
    std::memcpy(out, p.text, kWidth);
  }

 private:
  static constexpr int kWidth = 12;
  static constexpr int kPlaceBits = 14;
  struct Place {
    uint32_t bits;
    char text[kWidth];
  };
  std::array<Place, std::size_t{1} << kPlaceBits> places_;
};

}  // namespace zarvo::textio

#endif  // ZARVO_TEXTIO_FREE_REAL_TEXTS_H_
