/*
 * Turns a field list into a flat row of atoms and then lays out items as records by walking that
 * row. The parser unrolls repeats and groups as it reads, so write_fixed() needs no nesting, only
 * the index where a restart begins. Data atoms take one item each through data_field(), while
 * skips and literals take none. Malformed lists and mismatched items end in fail().
 */
#include "textio/fixed_field.h"

#include <cctype>
#include <cstring>

#include "base/run_end.h"
#include "textio/numbers.h"

namespace zarvo::textio {
namespace {

// A recursive descent over the list text: list() reads a parenthesised list and item() one entry,
// which may be a list again. All share the place `pos_`.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Appends the atoms of a parenthesised list; top-level calls record where
  // the last top-level group starts.
  void list(std::vector<FieldList::Atom>& out, std::size_t* reversion) {
    expect('(');
    skip_blanks();
    if (peek() == ')') {
      ++pos_;
      return;
    }
    for (;;) {
      item(out, reversion);
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect(')');
      return;
    }
  }

  void finish() {
    skip_blanks();
    if (pos_ != s_.size()) error("text after the list");
  }

 private:
  void item(std::vector<FieldList::Atom>& out, std::size_t* reversion) {
    skip_blanks();
    char c = peek();
    if (c == '"' || c == '\'') {
      out.push_back({FieldList::Op::kLiteral, 0, 0, literal(c)});
      return;
    }
    // -1 means that no count was written, which keeps it apart from a written 0.
    int repeat = number_or(-1);
    skip_blanks();
    if (peek() == '(') {
      std::size_t start = out.size();
      std::size_t save = pos_;
      int times = repeat < 0 ? 1 : repeat;
      // The group's text is parsed again for each repeat, from its opening parenthesis, so 2(I3)
      // appends two I3 atoms. Passing a null `reversion` keeps inner groups from moving the
      // restart point.
      for (int k = 0; k < times; ++k) {
        pos_ = save;
        list(out, nullptr);
      }
      if (times == 0) {  // a zero repeat still has to be parsed
        std::vector<FieldList::Atom> dummy;
        pos_ = save;
        list(dummy, nullptr);
      }
      // Points before the first copy, so a restart runs all repeats again: (A2, 2(I3)) gives 1. A
      // later top-level group overwrites it, leaving the last one.
      if (reversion) *reversion = start;
      return;
    }
    char d = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    ++pos_;
    FieldList::Atom a{};
    switch (d) {
      case 'X':
        a.op = FieldList::Op::kX;
        // The count is the skip's width here, so 20X is one atom of width 20 and must not reach
        // the repeat loop below.
        a.w = repeat < 0 ? 1 : repeat;
        out.push_back(a);
        return;
      case 'A':
        a.op = FieldList::Op::kA;
        a.w = number_or(0);
        break;
      case 'I':
        a.op = FieldList::Op::kI;
        a.w = number_or(-1);
        break;
      case 'F':
      case 'E':
        a.op = d == 'F' ? FieldList::Op::kF : FieldList::Op::kE;
        a.w = number_or(-1);
        expect('.');
        a.d = number_or(-1);
        if (a.d < 0) error("missing decimals");
        break;
      default:
        error("unknown descriptor");
    }
    // Catches I, F and E without a width; A falls back to 0 and passes.
    if (a.w < 0) error("missing width");
    int times = repeat < 0 ? 1 : repeat;
    for (int k = 0; k < times; ++k) out.push_back(a);
  }

  std::string literal(char quote) {
    ++pos_;
    std::string text;
    for (;;) {
      if (pos_ >= s_.size()) error("unterminated literal");
      char c = s_[pos_++];
      if (c == quote) {
        // A doubled quote is one character of the text; a single one ends it.
        if (peek() == quote) {
          text += quote;
          ++pos_;
          continue;
        }
        return text;
      }
      text += c;
    }
  }

  int number_or(int fallback) {
    skip_blanks();
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return fallback;
    int v = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) v = v * 10 + (s_[pos_++] - '0');
    return v;
  }

  // Gives a null character past the end, so callers can test for a character without checking the
  // length first.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  void skip_blanks() {
    while (peek() == ' ') ++pos_;
  }
  void expect(char c) {
    skip_blanks();
    if (peek() != c) error(std::string("expected '") + c + "'");
    ++pos_;
  }
  [[noreturn]] void error(const std::string& what) const {
    fail("field list " + std::string(s_), what);
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// A field list used in a way the program never means to (a programming
// error): it ends the run like any other error.
[[noreturn]] void misused(const char* what) { fail("fixed-field record", what); }

// Renders one data field into out.
void data_field(io::Out& out, const FieldList::Atom& a, const Field& item) {
  using Op = FieldList::Op;
  if (a.op == Op::kA) {
    if (item.kind != Field::Kind::kText) misused("A field given a number");
    std::string_view s = item.s;
    std::size_t w = a.w == 0 ? s.size() : static_cast<std::size_t>(a.w);
    // A longer text keeps its first w characters, a shorter one is set to the right: seven
    // characters in A12 get five blanks in front.
    if (s.size() >= w) {
      out.put(s.substr(0, w));
    } else {
      char* p = out.reserve(w);
      std::memset(p, ' ', w - s.size());
      std::memcpy(p + (w - s.size()), s.data(), s.size());
      out.commit(w);
    }
    return;
  }
  if (item.kind == Field::Kind::kText) misused("number field given a text");
  std::size_t w = static_cast<std::size_t>(a.w);
  char* p = out.reserve(w);
  if (a.op == Op::kI) {
    format_i(p, item.kind == Field::Kind::kInt ? item.i : static_cast<int64_t>(item.f), a.w);
  } else {
    // Whole numbers pass through float, which is exact up to 16777216; 16777217 would come out as
    // 16777216.
    float v = item.kind == Field::Kind::kReal ? item.f : static_cast<float>(item.i);
    if (a.op == Op::kF)
      format_f(p, v, a.w, a.d);
    else
      format_e(p, v, a.w, a.d);
  }
  out.commit(w);
}

bool is_data(FieldList::Op op) {
  return op == FieldList::Op::kA || op == FieldList::Op::kI || op == FieldList::Op::kF ||
         op == FieldList::Op::kE;
}

}  // namespace

FieldList::FieldList(std::string_view list) {
  Parser p(list);
  p.list(atoms_, &reversion_);
  p.finish();
}

void write_fixed(io::Out& out, const FieldList& list, std::span<const Field> items) {
  const auto& atoms = list.atoms();
  std::size_t next = 0;  // next item
  std::size_t pos = 0;   // next atom
  // Blanks of X fields are held back until a literal or a data field follows, so a record does not
  // end in skipped columns.
  std::size_t pending_blanks = 0;
  bool any_data = false;
  for (;;) {
    if (pos == atoms.size()) {
      if (next == items.size()) break;
      // A pass that took no item would be repeated without end, so it is refused. The flag is
      // reset at each restart because the part from the reversion point must take items by itself.
      if (!any_data) misused("field list takes no items");
      out.end_record();  // the list runs out: a new record, from the reversion point
      pending_blanks = 0;
      pos = list.reversion();
      any_data = false;
      continue;
    }
    const FieldList::Atom& a = atoms[pos++];
    if (is_data(a.op)) {
      // Tested before the held blanks are written, so a skip ahead of an unfilled field leaves
      // nothing behind.
      if (next == items.size()) break;  // the items run out
      if (pending_blanks) {
        std::memset(out.reserve(pending_blanks), ' ', pending_blanks);
        out.commit(pending_blanks);
        pending_blanks = 0;
      }
      data_field(out, a, items[next++]);
      any_data = true;
    } else if (a.op == FieldList::Op::kX) {
      pending_blanks += static_cast<std::size_t>(a.w);
    } else {
      if (pending_blanks) {
        std::memset(out.reserve(pending_blanks), ' ', pending_blanks);
        out.commit(pending_blanks);
        pending_blanks = 0;
      }
      out.put(a.literal);
    }
  }
  out.end_record();
}

// Builds the record in memory with write_fixed(), then cuts it to `length` or pads it with blanks.
void write_fixed_text(char* text, std::size_t length, const FieldList& list,
                      std::span<const Field> items) {
  io::Out mem;
  write_fixed(mem, list, items);
  std::string_view s = mem.contents();
  // write_fixed() ends its last record on each normal return, so the two characters "\r\n" are
  // there to remove.
  s.remove_suffix(2);  // the record end
  // A line end still inside means that the list started again, or that an item brought one along.
  if (s.find("\r\n") != std::string_view::npos) misused("a text variable holds one record");
  std::size_t n = s.size() < length ? s.size() : length;
  std::memcpy(text, s.data(), n);
  std::memset(text + n, ' ', length - n);
}

}  // namespace zarvo::textio
