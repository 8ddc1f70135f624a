#include "textio/free_form_in.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo::textio {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where a bare value ends.
bool ends_value(char c) { return c == ' ' || c == ',' || c == '/'; }

// The reading position: the current record and a place in it.
struct Cursor {
  io::RecordSource& src;
  std::string_view rec;
  std::size_t pos = 0;

  bool at_record_end() const { return pos >= rec.size(); }
  char peek() const { return rec[pos]; }

  // Skips blanks, going on into later records; returns the status code of
  // a record that could not be had (the end of the file or a read error).
  int skip_blanks() {
    for (;;) {
      while (pos < rec.size() && rec[pos] == ' ') ++pos;
      if (pos < rec.size()) return io::kStatusOk;
      int st = src.next(rec);
      if (st != io::kStatusOk) return st;
      pos = 0;
    }
  }
};

// A value as it stands in the record: bare text, or the content of a quoted
// one (doubled quotes already made single).
struct Value {
  std::string_view bare;
  std::string quoted;
  bool is_quoted = false;
  char quote = 0;
  std::string_view text() const { return is_quoted ? std::string_view(quoted) : bare; }
};

// Reads a quoted value starting at the quote. An unclosed quote ends at the
// end of its record.
Value quoted_value(Cursor& c) {
  Value v;
  v.is_quoted = true;
  char q = c.rec[c.pos++];
  v.quote = q;
  while (c.pos < c.rec.size()) {
    char ch = c.rec[c.pos++];
    if (ch == q) {
      if (c.pos < c.rec.size() && c.rec[c.pos] == q) {
        v.quoted += q;
        ++c.pos;
        continue;
      }
      break;
    }
    v.quoted += ch;
  }
  // Characters glued to the closing quote belong to no value: pass them.
  while (c.pos < c.rec.size() && !ends_value(c.rec[c.pos])) ++c.pos;
  return v;
}

std::string_view bare_token(Cursor& c) {
  std::size_t start = c.pos;
  while (c.pos < c.rec.size() && !ends_value(c.rec[c.pos])) ++c.pos;
  return c.rec.substr(start, c.pos - start);
}

void assign_text(const ReadItem& item, std::string_view s) {
  char* t = static_cast<char*>(item.target);
  std::size_t n = s.size() < item.length ? s.size() : item.length;
  std::memcpy(t, s.data(), n);
  std::memset(t + n, ' ', item.length - n);
}

// A value as a report quotes it: whole when it is short, else its start and
// how long it was (a console answer can be megabytes on one line).
std::string quoted(std::string_view s) {
  constexpr std::size_t kShown = 80;
  if (s.size() <= kShown) return "'" + std::string(s) + "'";
  return "'" + std::string(s.substr(0, kShown)) + "...' (" + std::to_string(s.size()) + " bytes)";
}

// Stores a value into an item; a conversion that fails gives its outcome
// and cause.
ReadOutcome store(const ReadItem& item, const Value& v, std::string& cause) {
  std::string_view s = v.text();
  switch (item.kind) {
    case ReadItem::Kind::kText:
      assign_text(item, s);
      return ReadOutcome::kOk;
    case ReadItem::Kind::kReal: {
      std::optional<float> f = v.is_quoted ? std::nullopt : parse_real(s);
      if (!f) {
        cause = quoted(s) + " is not a number";
        return ReadOutcome::kBadValue;
      }
      *static_cast<float*>(item.target) = *f;
      return ReadOutcome::kOk;
    }
    case ReadItem::Kind::kI2:
    case ReadItem::Kind::kI4: {
      std::optional<int64_t> i = v.is_quoted ? std::nullopt : parse_integer(s);
      if (!i) {
        cause = quoted(s) + " is not a whole number";
        return ReadOutcome::kBadValue;
      }
      bool two = item.kind == ReadItem::Kind::kI2;
      int64_t lo = two ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
      int64_t hi = two ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
      if (*i < lo || *i > hi) {
        cause = quoted(s) + " is out of range for a " + (two ? "2-byte" : "4-byte") + " integer";
        return ReadOutcome::kOutOfRange;
      }
      if (two)
        *static_cast<int16_t*>(item.target) = static_cast<int16_t>(*i);
      else
        *static_cast<int32_t*>(item.target) = static_cast<int32_t>(*i);
      return ReadOutcome::kOk;
    }
  }
  return ReadOutcome::kOk;
}

}  // namespace

std::optional<int64_t> parse_integer(std::string_view s) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  // Values far beyond any item's range saturate; the range check refuses them.
  const int64_t cap = int64_t{1} << 40;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return std::nullopt;
    if (v < cap) v = v * 10 + (s[i] - '0');
  }
  return neg ? -v : v;
}

std::optional<float> parse_real(std::string_view s) {
  // Check the form first: [sign] digits [. digits] [E|D [sign] digits].
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::nullopt;
  std::size_t exp_at = std::string_view::npos;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    exp_at = i++;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  // Normalise for from_chars: no leading plus, exponent letter e.
  std::string norm(s.substr(s[0] == '+' ? 1 : 0));
  if (exp_at != std::string_view::npos) norm[exp_at - (s[0] == '+' ? 1 : 0)] = 'e';
  float f = 0.0f;
  auto r = std::from_chars(norm.data(), norm.data() + norm.size(), f);
  if (r.ec == std::errc() && r.ptr == norm.data() + norm.size()) return f;
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow reads as the nearest tiny value or zero; overflow fails.
    errno = 0;
    float g = std::strtof(norm.c_str(), nullptr);
    if (std::isinf(g)) return std::nullopt;
    return g;
  }
  return std::nullopt;
}

namespace {

// A record that could not be had: the end of the file or a read error.
void missing_record(ReadResult& res, int status_code) {
  if (status_code == io::kStatusEnd) {
    res.outcome = ReadOutcome::kEnd;
    res.cause = "end of file";
  } else {
    res.outcome = ReadOutcome::kReadError;
    res.error = status_code;
    res.cause = "read failed: " + port::error_text(status_code);
  }
}

// The line a read ended on: the last record's, or for a read error the
// line that could not be read.
long ending_line(const ReadResult& res, const io::RecordSource& src) {
  return res.outcome == ReadOutcome::kReadError ? src.line() + 1 : src.line();
}

}  // namespace

ReadResult read_free(io::RecordSource& src, std::span<const ReadItem> items) {
  ReadResult res;
  Cursor c{src, {}};
  int st = src.next(c.rec);
  if (st != io::kStatusOk) {
    missing_record(res, st);
    res.line = ending_line(res, src);
    return res;
  }
  std::size_t idx = 0;
  bool after_value = false;  // a value was just read: a comma here separates
  while (idx < items.size()) {
    st = c.skip_blanks();
    if (st != io::kStatusOk) {
      missing_record(res, st);
      break;
    }
    char ch = c.peek();
    if (ch == '/') break;
    if (ch == ',') {
      ++c.pos;
      if (after_value)
        after_value = false;
      else
        ++idx;  // a null value
      continue;
    }
    Value v;
    std::size_t repeat = 1;
    bool null_repeat = false;
    if (ch == '\'' || ch == '"') {
      v = quoted_value(c);
    } else {
      std::size_t start = c.pos;
      std::size_t k = start;
      while (k < c.rec.size() && is_digit(c.rec[k])) ++k;
      if (k > start && k < c.rec.size() && c.rec[k] == '*') {
        // r*c or r*: a repeat count.
        std::optional<int64_t> r = parse_integer(c.rec.substr(start, k - start));
        if (!r || *r <= 0) {
          res.outcome = ReadOutcome::kBadValue;
          res.cause = "bad repeat count";
          break;
        }
        repeat = static_cast<std::size_t>(*r);
        c.pos = k + 1;
        if (c.pos >= c.rec.size() || ends_value(c.peek()))
          null_repeat = true;
        else if (c.peek() == '\'' || c.peek() == '"')
          v = quoted_value(c);
        else
          v.bare = bare_token(c);
      } else {
        v.bare = bare_token(c);
      }
    }
    for (std::size_t r = 0; r < repeat && idx < items.size(); ++r, ++idx) {
      if (null_repeat) continue;
      ReadOutcome stored = store(items[idx], v, res.cause);
      if (stored != ReadOutcome::kOk) {
        res.outcome = stored;
        res.value = v.text();
        res.quote = v.quote;
        break;
      }
      ++res.assigned;
    }
    if (!res.ok()) break;
    after_value = true;
  }
  res.done = idx;
  res.line = ending_line(res, src);
  return res;
}

void read_free_or_fail(io::RecordSource& src, std::initializer_list<ReadItem> items) {
  ReadResult r = read_free(src, items);
  if (!r.ok()) fail(place(src.name(), r.line), r.cause);
}

}  // namespace zarvo::textio
