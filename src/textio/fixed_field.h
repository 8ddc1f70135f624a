// Fixed-field records: explicit field lists such as (A20, I4, A12) or
// (20X, 9999(F12.3)).
//
// Descriptors: A w, I w, F w.d, E w.d, n X, literal text in double quotes
// (a doubled quote stands for one), a repeat count r before a descriptor and
// groups r( ... ). Fields take the items in order. When the items run out,
// processing stops at the first A, I, F or E field without an item (literals
// and X before it still act). When the list runs out while items remain, the
// record ends and the list starts again from its last top-level group (or
// from its beginning when it has none).
#ifndef ZARVO_TEXTIO_FIXED_FIELD_H_
#define ZARVO_TEXTIO_FIXED_FIELD_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "io/out.h"

namespace zarvo::textio {

/// One item of a fixed-field write: a whole number, a real or a text.
struct Field {
  enum class Kind { kInt, kReal, kText };
  Kind kind;
  int64_t i = 0;
  float f = 0.0f;
  std::string_view s;

  Field(int32_t v) : kind(Kind::kInt), i(v) {}
  Field(int16_t v) : kind(Kind::kInt), i(v) {}
  Field(int64_t v) : kind(Kind::kInt), i(v) {}
  Field(float v) : kind(Kind::kReal), f(v) {}
  Field(std::string_view v) : kind(Kind::kText), s(v) {}
  Field(const char* v) : kind(Kind::kText), s(v) {}
  Field(const std::string& v) : kind(Kind::kText), s(v) {}
  template <std::size_t N>
  Field(const Text<N>& t) : kind(Kind::kText), s(t.view()) {}
};

/// A parsed field list. Parse once, use for many records.
class FieldList {
 public:
  /// Parses a list such as "(A20, I4, A12)"; a malformed list is a
  /// programming error and ends the run (RunEnd, status 2).
  explicit FieldList(std::string_view list);

  enum class Op { kA, kI, kF, kE, kX, kLiteral };
  struct Atom {
    Op op;
    int w = 0;  // width (A without a width: 0, the item's own length)
    int d = 0;
    std::string literal;
  };

  const std::vector<Atom>& atoms() const { return atoms_; }
  std::size_t reversion() const { return reversion_; }

 private:
  std::vector<Atom> atoms_;
  std::size_t reversion_ = 0;
};

/// Writes the items by the list to `out`, ending every record it makes.
void write_fixed(io::Out& out, const FieldList& list, std::span<const Field> items);
inline void write_fixed(io::Out& out, const FieldList& list, std::initializer_list<Field> items) {
  write_fixed(out, list, std::span<const Field>(items.begin(), items.size()));
}

/// Writes the items into a text variable as one record: the characters fill
/// it from its first position and every position after them is a blank.
void write_fixed_text(char* text, std::size_t length, const FieldList& list,
                      std::span<const Field> items);
template <std::size_t N>
void write_fixed(Text<N>& text, const FieldList& list, std::initializer_list<Field> items) {
  write_fixed_text(text.data(), N, list, std::span<const Field>(items.begin(), items.size()));
}

}  // namespace zarvo::textio

#endif  // ZARVO_TEXTIO_FIXED_FIELD_H_
