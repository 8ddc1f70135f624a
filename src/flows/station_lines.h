// The fast decoder of station lines, for the reader's own use (its loops and
// its tests): which lines belong to a station, and the decoding of the one
// shape nearly all of them have, eight bytes at a time. Every line it does
// not take goes to decode_line (flows/station_line.h), which gives the same
// fields for the lines it takes: station_line_paths_test holds the two
// paths equal on every line of the fixture files and on odd lines, and the
// station_line fuzz target on any line.
#ifndef ZARVO_FLOWS_STATION_LINES_H_
#define ZARVO_FLOWS_STATION_LINES_H_

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "flows/facts.h"
#include "flows/station_line.h"

namespace zarvo::flows {

/// What the run keeps of the lines of a station: the flows of the years
/// first_year to last_year (none when first_year > last_year), and the
/// water-level rows (PARAM 2) of the first pass, or not.
struct KeptLines {
  int first_year = INT_MIN;
  int last_year = INT_MAX;
  bool level_rows = true;
};

/// The lines of one station's file in one pass: which of them belong to the
/// station, and a fast decoder for the shape nearly all of them have,
///   ID,P,YYYY/MM/DD,FLOW...   (first pass; P one digit)
///   ID,YYYY-MM-DD,FLOW...     (second pass)
/// with the identifier at its full seven characters (as the rules table or
/// in upper case), the flow written as
/// [-]digits[.digits] or left empty, and no digit right after the comma
/// that follows a flow; the separator may already be a comma.
/// Every other line of the station goes to decode_line. Both give the same
/// fields for every line.
///
/// A line of that shape that the run passes over (see KeptLines) is checked as
/// the decoder would read it, and its flow is not worked out.
class StationLines {
 public:
  StationLines(const Text<7>& id, Pass pass, KeptLines kept = {});

  enum class Kind { kOther, kDecoded, kChecked, kGeneral };

  /// kOther: not a line of the station (its first seven characters, the
  /// separator read as a comma and blanks past its end, differ from the
  /// identifier other than in letter case); the fields are untouched.
  /// kDecoded: decoded into the fields. kGeneral: a line of the station that decode_line must read;
  /// the fields are untouched. kChecked: a line the run passes over (a
  /// level row it keeps none of, or a flow of a year it does not keep),
  /// checked: the fields are those decode_line gives, but for the flow,
  /// which is left as it was (the reader resets it before every line).
  /// With `padded`, eight bytes after the line are
  /// readable (as after the records of a LineReader); they are looked at but
  /// change nothing. With `symbol`, a first-pass line decoded here whose
  /// shape shows its data symbol without a second look (ID,P,YYYY/MM/DD,
  /// FLOW then the end, or a comma and one byte or none) has it set there,
  /// as line_symbol gives it; otherwise it is left as it was.
  Kind fast(std::string_view line, StationFields& f, bool padded = false,
            std::optional<Symbol>* symbol = nullptr) const {
    if (head_ok_ && line.size() >= min_size_) {
      uint64_t head;
      std::memcpy(&head, line.data(), 8);
      if (head == head_ || head == head_upper_) return common_shape(line, f, padded, symbol);
    }
    return same_station(line) ? Kind::kGeneral : Kind::kOther;
  }

  bool same_station(std::string_view line) const;

 private:
  static bool digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }
  bool comma(char c) const { return c == ',' || c == sep_; }

  // The line after the identifier and its comma, in the common shape:
  // kDecoded, kChecked or kGeneral.
  Kind common_shape(std::string_view line, StationFields& f, bool padded,
                    std::optional<Symbol>* symbol) const {
    const char* p = line.data() + 8;
    const char* end = line.data() + line.size();
    char text = 0;
    // The line's commas are those of the shape, each where it stands, up to
    // the flow's end: a comma after the PARAM, the date's own separators.
    bool plain_commas = false;
    if (pass_ == Pass::kFirst) {
      if (!digit(p[0]) || !comma(p[1])) return Kind::kGeneral;
      text = p[0];
      plain_commas = p[1] == ',';
      p += 2;
    }
    // The date, YYYY-MM-DD and a comma (slashes in the first pass, commas
    // once the separator is replaced), as two overlapping eight-byte words:
    // bytes 0-7 and 3-10. In `last` the separators and the comma stand at
    // bytes 1, 4 and 7; every other byte, and bytes 0-3 of `first`, must be
    // digits (the other places are set to '0' for the test).
    uint64_t first, last;
    std::memcpy(&first, p, 8);
    std::memcpy(&last, p + 3, 8);
    const uint64_t marks = last & kMarks;
    if (marks != marks_ && marks != kCommaMarks) return Kind::kGeneral;
    plain_commas = plain_commas && marks == marks_ && marks_ != kCommaMarks;
    const uint64_t a = (first & 0xFFFFFFFFull) | (kZeros & ~0xFFFFFFFFull);
    const uint64_t b = (last & ~kMarks) | (kZeros & kMarks);
    if ((((a & kHigh) ^ kZeros) | ((b & kHigh) ^ kZeros) | (((a + kSixes) & kHigh) ^ kZeros) |
         (((b + kSixes) & kHigh) ^ kZeros)) != 0)
      return Kind::kGeneral;
    uint64_t y = first & 0x0F0F0F0Full;
    y = (y * 10 + (y >> 8)) & 0x00FF00FFull;  // the two halves of the year
    const int year = static_cast<int>((y & 0xFF) * 100 + (y >> 16));
    const int month = static_cast<int>(((last >> 16) & 0xF) * 10 + ((last >> 24) & 0xF));
    const int day = static_cast<int>(((last >> 40) & 0xF) * 10 + ((last >> 48) & 0xF));
    p += 11;
    // A line the run passes over is checked alone: its flow's value is not
    // worked out, nor its symbol.
    const bool passed_over =
        text == '2' ? !kept_.level_rows : year < kept_.first_year || year > kept_.last_year;
    float flow = f.FLOW;
    if (p == end) return Kind::kGeneral;  // the record ends where a value is due
    const char* after = p;                // the byte after the flow
    if (!comma(*p)) {
      if (!(padded ? flow_eight_bytes(p, end, !passed_over, flow, after)
                   : flow_bytewise(p, end, flow, after)))
        return Kind::kGeneral;
      // A digit in the field after the value may be a decimal comma or a
      // thousands separator, which the reader warns about.
      if (after + 1 < end && comma(*after) && digit(after[1])) return Kind::kGeneral;
    }
    if (symbol && plain_commas && !passed_over) symbol_after_flow(after, end, *symbol);
    std::memcpy(f.station.data(), line.data(), 7);  // as the line spells it
    if (pass_ == Pass::kFirst) f.text = std::string_view(&text, 1);
    f.YEAR = static_cast<int16_t>(year);
    f.MONTH = static_cast<int16_t>(month);
    f.DAY = static_cast<int16_t>(day);
    if (passed_over) return Kind::kChecked;
    f.FLOW = flow;
    return Kind::kDecoded;
  }

  // A flow value [-]digits[.digits] of one to seven digits at p, ended by
  // the end of the line, a comma, the separator, a blank or a slash: its
  // float goes to `flow`. m (below 2^24) and 10^decimals are floats exactly,
  // so one division rounds correctly, as std::from_chars does. False for
  // anything else.
  // A data symbol after the flow that needs no second look: none at the
  // line's end or after a last comma, the letter of a one-byte field.
  static void symbol_after_flow(const char* after, const char* end, std::optional<Symbol>& s) {
    if (after == end) {
      s = kNoSymbol;
    } else if (*after == ',') {
      if (after + 1 == end)
        s = kNoSymbol;
      else if (after + 2 == end || after[2] == ',')
        s = symbol_of_letter(after[1]);
    }
  }

  bool flow_bytewise(const char* p, const char* end, float& flow, const char*& flow_end) const {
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
    flow_end = p;
    flow = static_cast<float>(m) / kPow10f[decimals];
    if (neg) flow = -flow;
    return true;
  }

  // The same, on eight bytes at once (readable past the line's end): the
  // digits and the point are found by their byte patterns, the point is
  // taken out and the digits are read as one number (without `value`, the
  // value is checked alone, and `flow` left as it is).
  bool flow_eight_bytes(const char* p, const char* end, bool value, float& flow,
                        const char*& flow_end) const {
    const bool neg = *p == '-';
    p += neg ? 1 : 0;
    const auto avail = static_cast<std::size_t>(end - p);
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t t = w ^ 0x3030303030303030ull;  // a digit's byte becomes its value
    // Bit 7 of each byte set for a byte that is no digit, or past the line.
    uint64_t other = (((t & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | t) & kBit7;
    if (avail < 8) other |= kBit7 << (8 * avail);
    const int point = std::countr_zero(other) / 8;  // digits before a point
    if (point == 8) return false;                   // eight digits or more
    // With a point there: the value goes on to the next byte that is no
    // digit (the ninth when none is), and the point is taken out, the bytes
    // after it moving down one place. Both are worked out, one is kept.
    const bool has_point =
        static_cast<std::size_t>(point) < avail && ((t >> (8 * point)) & 0xFF) == ('.' ^ '0');
    const uint64_t after = other & ~kLowBytes[point + 1];
    const int stop_after = after == 0 ? 8 : std::countr_zero(after) / 8;
    const uint64_t below = kLowBytes[point];
    const int stop = has_point ? stop_after : point;  // where the value ends
    const uint64_t values = has_point ? (t & below) | ((t >> 8) & ~below) : t;
    const int n = stop - (stop != point ? 1 : 0);  // digits
    if (n == 0 || n > 7) return false;
    if (static_cast<std::size_t>(stop) < avail) {
      char c = p[stop];
      if (!comma(c) && c != ' ' && c != '/') return false;
    }
    flow_end = p + stop;
    if (!value) return true;
    // The n digit values, right-aligned in eight bytes, as one number.
    uint64_t v = values << (8 * (8 - n));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
    flow = static_cast<float>(static_cast<uint32_t>(v)) /
           kPow10f[stop != point ? stop - point - 1 : 0];
    if (neg) flow = -flow;
    return true;
  }

  static constexpr uint64_t kBit7 = 0x8080808080808080ull;
  static constexpr uint64_t kZeros = 0x3030303030303030ull;
  static constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
  static constexpr uint64_t kSixes = 0x0606060606060606ull;
  static constexpr uint64_t kMarks = 0xFF0000FF0000FF00ull;       // bytes 1, 4 and 7
  static constexpr uint64_t kCommaMarks = 0x2C00002C00002C00ull;  // commas there
  // kLowBytes[k]: the k lowest bytes.
  static constexpr uint64_t kLowBytes[9] = {0,
                                            0xFFull,
                                            0xFFFFull,
                                            0xFFFFFFull,
                                            0xFFFFFFFFull,
                                            0xFFFFFFFFFFull,
                                            0xFFFFFFFFFFFFull,
                                            0xFFFFFFFFFFFFFFull,
                                            ~uint64_t{0}};
  static constexpr float kPow10f[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

  Text<7> id_;
  Pass pass_;
  KeptLines kept_;
  char sep_;
  bool head_ok_ = false;      // the identifier is a plain value: the common shape applies
  uint64_t head_ = 0;         // the identifier and a comma, as eight bytes
  uint64_t head_upper_ = 0;   // the same in upper case, as the survey writes identifiers
  uint64_t marks_ = 0;        // the separators and the comma of a date, as in kMarks
  std::size_t min_size_ = 0;  // the shortest line of the common shape
};

}  // namespace zarvo::flows

#endif  // ZARVO_FLOWS_STATION_LINES_H_
