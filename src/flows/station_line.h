// Decoding one data line of a station file.
//
// Daily-flow export files (first pass) have lines such as
//   05AB001,1,1985/07/14,12.5,B
// and supplementary files (second pass) lines such as
//   05AB001,1985-07-14,12.5
// The date separator ("/" in the first pass, "-" in the second) is turned
// into a comma, then the line is read as one free-form record into the
// decoded fields: station, (first pass) a 20-character text, year, month,
// day and flow. The fields are run-wide: a field that a line does not set
// keeps its value from the last line that set it.
//
// Most lines have one plain shape; a fast path decodes those directly and
// every other line goes through the general free-form reader. Both give the
// same fields for every line.
#ifndef ZARVO_FLOWS_STATION_LINE_H_
#define ZARVO_FLOWS_STATION_LINE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "textio/free_form_in.h"
#include "textio/text.h"

namespace zarvo::flows {

enum class Pass { kFirst, kSecond };

/// The character each pass turns into a comma before decoding.
constexpr char date_separator(Pass pass) { return pass == Pass::kFirst ? '/' : '-'; }

/// Characters of a line that are read; the rest of a longer line is ignored.
inline constexpr std::size_t kLineChars = 512;

/// The decoded fields of the last line, kept across lines, files and passes.
struct StationFields {
  Text<7> station;  // holds no characters (zero bytes) until a line sets it
  Text<20> text;    // first pass: the PARAM column
  int16_t YEAR = INT16_MIN;
  int16_t MONTH = 1;
  int16_t DAY = 1;
  float FLOW = -1.0f;
};

/// Decodes a line as read, or with its separator already turned into commas
/// (at most 512 characters; blanks past its end count as the rest of the
/// record): the pass's separator is turned into commas, then the line is
/// read as one free-form record. Returns the status of the read: 0, or the
/// failure with its cause; the fields read before a failure keep this
/// line's values.
textio::ReadResult decode_line(std::string_view line, Pass pass, StationFields& f);

/// The pass's separator turned into commas: the first 512 characters of
/// `line` copied into `out` (room for 512). Returns the characters copied.
std::size_t replace_separator(std::string_view line, Pass pass, char* out);

/// The general path alone, on a line whose separator is already replaced.
textio::ReadResult decode_general(std::string_view line, Pass pass, StationFields& f);

/// The fast path alone (StationLines below, for the station that the line's
/// first seven characters name), on a line as read or with its separator
/// already replaced: true when it decoded the line, with the fields
/// decode_general gives; false, the fields untouched, when the line needs
/// the general path.
bool decode_fast(std::string_view line, Pass pass, StationFields& f);

/// The lines of one station's file in one pass: which of them belong to the
/// station, and a fast decoder for the shape nearly all of them have,
///   ID,P,YYYY/MM/DD,FLOW...   (first pass; P one digit)
///   ID,YYYY-MM-DD,FLOW...     (second pass)
/// with the identifier at its full seven characters, the flow written as
/// [-]digits[.digits] or left empty; the separator may already be a comma.
/// Every other line of the station goes to decode_line. Both give the same
/// fields for every line.
class StationLines {
 public:
  StationLines(const Text<7>& id, Pass pass);

  enum class Line { kOther, kDecoded, kGeneral };

  /// kOther: not a line of the station (its first seven characters, the
  /// separator read as a comma and blanks past its end, differ from the
  /// identifier); the fields are untouched. kDecoded: decoded into the
  /// fields. kGeneral: a line of the station that decode_line must read;
  /// the fields are untouched.
  Line fast(std::string_view line, StationFields& f) const {
    if (head_ok_ && line.size() >= min_size_) {
      uint64_t head;
      std::memcpy(&head, line.data(), 8);
      if (head == head_) return common_shape(line, f) ? Line::kDecoded : Line::kGeneral;
    }
    return same_station(line) ? Line::kGeneral : Line::kOther;
  }

  bool same_station(std::string_view line) const;

 private:
  static bool digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }
  bool comma(char c) const { return c == ',' || c == sep_; }

  // The line after the identifier and its comma, in the common shape.
  bool common_shape(std::string_view line, StationFields& f) const {
    const char* p = line.data() + 8;
    const char* end = line.data() + line.size();
    char text = 0;
    if (pass_ == Pass::kFirst) {
      if (!digit(p[0]) || !comma(p[1])) return false;
      text = p[0];
      p += 2;
    }
    // YYYY-MM-DD, (or with slashes, or commas): eight bytes at once, then
    // three. The separators' places are set to '0', then every byte must be
    // a digit.
    if (!comma(p[4]) || !comma(p[7]) || !digit(p[8]) || !digit(p[9]) || p[10] != ',') return false;
    uint64_t w;
    std::memcpy(&w, p, 8);
    constexpr uint64_t kZeros = 0x3030303030303030ull;
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    const uint64_t digits = (w & ~kSepMask) | (kZeros & kSepMask);
    if ((digits & kHigh) != kZeros || ((digits + 0x0606060606060606ull) & kHigh) != kZeros)
      return false;
    const uint64_t v = digits - kZeros;  // byte k holds the value of digit k
    const int year = static_cast<int>((v & 0xFF) * 1000 + ((v >> 8) & 0xFF) * 100 +
                                      ((v >> 16) & 0xFF) * 10 + ((v >> 24) & 0xFF));
    const int month = static_cast<int>(((v >> 40) & 0xFF) * 10 + ((v >> 48) & 0xFF));
    const int day = (p[8] - '0') * 10 + (p[9] - '0');
    p += 11;
    float flow = f.FLOW;
    if (p == end) return false;  // the record ends where a value is due
    if (!comma(*p)) {
      // [-]digits[.digits] with at most seven digits
      const bool neg = *p == '-';
      p += neg ? 1 : 0;
      uint32_t m = 0;
      int n = 0, decimals = 0;
      while (p < end && digit(*p) && n < 7) m = m * 10 + static_cast<uint32_t>(*p++ - '0'), ++n;
      if (p < end && *p == '.') {
        ++p;
        while (p < end && digit(*p) && n < 7) {
          m = m * 10 + static_cast<uint32_t>(*p++ - '0');
          ++n;
          ++decimals;
        }
      }
      if (n == 0 || (p < end && !comma(*p) && *p != ' ' && *p != '/')) return false;
      // m (below 2^24) and 10^decimals are floats exactly, so the quotient
      // is the correctly rounded value, as std::from_chars gives it.
      flow = static_cast<float>(m) / kPow10f[decimals];
      if (neg) flow = -flow;
    }
    std::memcpy(f.station.data(), id_.data(), 7);
    if (pass_ == Pass::kFirst) f.text = std::string_view(&text, 1);
    f.YEAR = static_cast<int16_t>(year);
    f.MONTH = static_cast<int16_t>(month);
    f.DAY = static_cast<int16_t>(day);
    f.FLOW = flow;
    return true;
  }

  static constexpr uint64_t kSepMask = 0xFF0000FF00000000ull;  // bytes 4 and 7
  static constexpr float kPow10f[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

  Text<7> id_;
  Pass pass_;
  char sep_;
  bool head_ok_ = false;     // the identifier is a plain value: the common shape applies
  uint64_t head_ = 0;        // the identifier and a comma, as eight bytes
  std::size_t min_size_ = 0;  // the shortest line of the common shape
};

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_STATION_LINE_H_
