// Fixed-length, blank-padded texts.
//
// Every text value of a run has a fixed length. Assigning a value copies its
// first N characters and pads a shorter value with blanks on the right;
// comparing texts of different lengths pads the shorter one with blanks.
#ifndef ZARVO_BASE_TEXT_H_
#define ZARVO_BASE_TEXT_H_

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zarvo {

/// Blank-padded text of exactly N characters.
template <std::size_t N>
class Text {
 public:
  static constexpr std::size_t kLength = N;

  /// A text that holds no characters yet: N zero bytes. A zero byte is not a
  /// blank, so such a text compares equal to no blank-padded value.
  Text() { c_.fill('\0'); }
  explicit Text(std::string_view value) { assign(value); }

  /// Text assignment rule: the first N characters, blanks after a shorter one.
  void assign(std::string_view value) {
    if (value.size() >= N) {
      std::memcpy(c_.data(), value.data(), N);
      return;
    }
    c_.fill(' ');
    for (std::size_t i = 0; i < value.size(); ++i) c_[i] = value[i];
  }
  Text& operator=(std::string_view value) {
    assign(value);
    return *this;
  }

  std::string_view view() const { return {c_.data(), N}; }
  /// The first n characters (all of them when n >= N).
  std::string_view first(std::size_t n) const { return view().substr(0, n); }
  /// The value without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && c_[n - 1] == ' ') --n;
    return {c_.data(), n};
  }
  /// The value up to, not including, its first blank.
  std::string_view up_to_blank() const {
    std::string_view v = view();
    return v.substr(0, v.find(' '));
  }
  bool all_blank() const { return trimmed().empty(); }

  char* data() { return c_.data(); }
  const char* data() const { return c_.data(); }
  char& operator[](std::size_t i) { return c_[i]; }
  char operator[](std::size_t i) const { return c_[i]; }

  /// Text comparison rule: the shorter operand is padded with blanks.
  bool equals(std::string_view other) const { return text_equal(view(), other); }

  static bool text_equal(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    if (a.substr(0, b.size()) != b) return false;
    for (std::size_t i = b.size(); i < a.size(); ++i)
      if (a[i] != ' ') return false;
    return true;
  }

 private:
  std::array<char, N> c_;
};

/// The run's 512-character text buffer, LINE, in which file names and
/// other texts are composed.
using Line = Text<512>;

/// Text comparison rule on plain views (blank padding of the shorter one).
inline bool text_equal(std::string_view a, std::string_view b) { return Text<1>::text_equal(a, b); }

/// A std::string of exactly n characters by the text assignment rule.
inline std::string padded(std::string_view value, std::size_t n) {
  std::string s(value.substr(0, n));
  s.resize(n, ' ');
  return s;
}

}  // namespace zarvo

#endif  // ZARVO_BASE_TEXT_H_
