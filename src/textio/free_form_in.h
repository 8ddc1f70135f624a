// Free-form input: values separated by commas, blanks or record ends.
//
// A read starts at the next record and goes on into later records until its
// items are filled; blank records are passed over. A slash ends the read; a
// null value (two commas, or a comma first) leaves its item as it was; r*c is
// r copies of c and r* is r null values. Texts are bare (ending at a blank,
// comma, slash or record end) or quoted with ' or ", a doubled quote standing
// for one. When the items are filled, the rest of the record is passed over.
#ifndef ZARVO_TEXTIO_FREE_FORM_IN_H_
#define ZARVO_TEXTIO_FREE_FORM_IN_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text.h"
#include "io/records.h"

namespace zarvo::textio {

/// One item to fill: a 2- or 4-byte integer, a 4-byte real or a text.
struct ReadItem {
  enum class Kind { kI2, kI4, kReal, kText };
  Kind kind;
  void* target;
  std::size_t length = 0;

  ReadItem(int16_t& v) : kind(Kind::kI2), target(&v) {}
  ReadItem(int32_t& v) : kind(Kind::kI4), target(&v) {}
  ReadItem(float& v) : kind(Kind::kReal), target(&v) {}
  template <std::size_t N>
  ReadItem(Text<N>& t) : kind(Kind::kText), target(t.data()), length(N) {}
  ReadItem(char* text, std::size_t n) : kind(Kind::kText), target(text), length(n) {}
};

/// How a free-form read ended.
enum class ReadOutcome {
  kOk,          // every item taken (or the read ended at a slash)
  kEnd,         // the end of the source before the items were filled
  kBadValue,    // a value that does not convert to its item
  kOutOfRange,  // a whole number beyond its item's range
  kReadError,   // a record could not be read (error holds the errno)
};

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::kOk;
  int error = 0;             // the system's error number of a read error
  std::size_t done = 0;      // items taken (filled or null) before the read ended
  std::size_t assigned = 0;  // items that received a value
  long line = 0;             // line of the record where the read ended (for a
                             // read error, of the line that could not be read)
  std::string cause;         // what went wrong, when the read is not ok
  std::string value;         // the value that did not convert (without its quotes)
  char quote = 0;            // the quote it stood in, or 0 for a bare value
  bool ok() const { return outcome == ReadOutcome::kOk; }
};

/// One free-form read. With no items it passes over exactly one record.
ReadResult read_free(io::RecordSource& src, std::span<const ReadItem> items);
inline ReadResult read_free(io::RecordSource& src, std::initializer_list<ReadItem> items) {
  return read_free(src, std::span<const ReadItem>(items.begin(), items.size()));
}

/// A read that takes no status code: any failure ends the run with a report
/// naming the source, its line and the cause (status 2).
void read_free_or_fail(io::RecordSource& src, std::initializer_list<ReadItem> items);

/// Conversions of one value, as free-form input takes them.
std::optional<int64_t> parse_integer(std::string_view token);
/// A real: optional sign, digits with or without a point, optional exponent
/// (E or D, optional sign, digits); correctly rounded to single precision.
std::optional<float> parse_real(std::string_view token);

}  // namespace zarvo::textio

#endif  // ZARVO_TEXTIO_FREE_FORM_IN_H_
