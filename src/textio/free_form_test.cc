/*
 * Checks free-form output by comparing whole records, and free-form input by reading short texts
 * into items. For output, ff gathers one write into a string, line ends included. For input, read
 * gives each text a source of its own, while Lines hands out several records in turn for reads
 * that cross them. Items start at -7, a value no input holds, so an item left alone can be told
 * from one that was filled.
 */
#include <gtest/gtest.h>

#include "textio/free_form_in.h"
#include "textio/free_form_out.h"

namespace zarvo::textio {
namespace {

template <typename... Items>
std::string ff(const Items&... items) {
  io::Out out;
  free_form(out, items...);
  return std::string(out.contents());
}

TEST(FreeFormOut, ItemsAndSeparators) {
  EXPECT_EQ(ff("year_now=", int32_t{1990}), " year_now=        1990\r\n");
  EXPECT_EQ(ff("ios=", int32_t{29}), " ios=          29\r\n");
  // Two blanks stand before Filename: one separates a text from the number before it, the other is
  // the text's own. The x joins directly, as text follows text.
  EXPECT_EQ(ff("Closed unit ", int32_t{900}, " Filename=  ", "x"),
            " Closed unit          900  Filename=  x\r\n");
  EXPECT_EQ(ff("a", "b"), " ab\r\n");
  EXPECT_EQ(ff(int16_t{1999}), "   1999\r\n");
  EXPECT_EQ(ff(true, false), " T F\r\n");
  EXPECT_EQ(ff(), "\r\n");
}

TEST(FreeFormOut, WrapsAtEightyColumnsWithoutSplittingAnItem) {
  // The echo of a rules row: two reals, an integer, a 7-character text and
  // eight more reals take three lines of 80, 75 and 15 columns.
  io::Out out;
  FreeForm f(out);
  f.real(-115.5721f).real(51.1784f).i4(1).text("05AB001");
  // The first four items take 15 + 15 + 12 + 8 = 50 columns, so two of these reals fill the line
  // to 80, five make 75 and the last stands alone.
  for (int k = 0; k < 8; ++k) f.real(1.0f);
  f.end();
  std::string s(out.contents());
  std::vector<std::size_t> lengths;
  for (std::size_t start = 0; start < s.size();) {
    std::size_t end = s.find("\r\n", start);
    lengths.push_back(end - start);
    start = end + 2;
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{80, 75, 15}));
  EXPECT_EQ(s.substr(0, 50), "  -115.5721       51.17840               1 05AB001");
  // A text that does not fit begins the next line with its blank.
  EXPECT_EQ(ff("Error opening ", std::string(60, 'n'), " on unit=", int32_t{900}),
            " Error opening " + std::string(60, 'n') + "\r\n  on unit=         900\r\n");
}

struct Items {
  int32_t i4 = -7;
  int16_t i2 = -7;
  float r = -7.0f;
  Text<7> t{"XXXXXXX"};
};

ReadResult read(std::string_view input, std::initializer_list<ReadItem> items) {
  io::TextRecord rec(input);
  return read_free(rec, items);
}

TEST(FreeFormIn, SeparatorsNullsAndSlash) {
  Items v;
  ASSERT_TRUE(read("1990,1995", {v.i4}).ok());
  EXPECT_EQ(v.i4, 1990);
  ASSERT_TRUE(read("  12 , 3.5 ,abc", {v.i4, v.r, v.t}).ok());
  EXPECT_EQ(v.i4, 12);
  EXPECT_EQ(v.r, 3.5f);
  EXPECT_EQ(v.t.view(), "abc    ");

  Items n;
  ReadResult r = read("/", {n.i4});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(n.i4, -7);  // a slash leaves the item as it was
  ASSERT_TRUE(read(",5", {n.i4, n.i2}).ok());
  EXPECT_EQ(n.i4, -7);  // a comma first: a null value
  EXPECT_EQ(n.i2, 5);
  ASSERT_TRUE(read("1,,3", {n.i4, n.r, n.i2}).ok());
  EXPECT_EQ(n.r, -7.0f);
  EXPECT_EQ(n.i2, 3);
  // The three reads into i2 overwrite one another. The two commas leave r alone, and B, which is
  // no real, is never converted because the items are already used up.
  ASSERT_TRUE(read("05AB001,1,1985,07,14,,B", {n.t, n.i4, n.i2, n.i2, n.i2, n.r}).ok());
  EXPECT_EQ(n.r, -7.0f);
}

TEST(FreeFormIn, RepeatCounts) {
  Items a, b, c;
  ASSERT_TRUE(read("3*5", {a.i4, b.i4, c.i4}).ok());
  EXPECT_EQ(a.i4 + b.i4 + c.i4, 15);
  Items d, e;
  // The comma after 2* only separates: it adds no third null value, so 9 reaches the third item.
  ASSERT_TRUE(read("2*,9", {d.i4, e.i4, a.i2}).ok());
  EXPECT_EQ(d.i4, -7);
  EXPECT_EQ(e.i4, -7);
  EXPECT_EQ(a.i2, 9);
}

TEST(FreeFormIn, Texts) {
  Items v;
  ASSERT_TRUE(read("05AB0012", {v.t}).ok());
  EXPECT_EQ(v.t.view(), "05AB001");
  // Inside quotes the comma and the blank are data; with the doubled quote taken as one, the text
  // is exactly 7 characters.
  ASSERT_TRUE(read("'it''s, x'", {v.t}).ok());
  EXPECT_EQ(v.t.view(), "it's, x");
  ASSERT_TRUE(read("\"a \"\"b\"", {v.t}).ok());
  EXPECT_EQ(v.t.view(), "a \"b   ");
  Text<1> answer;
  ASSERT_TRUE(read("yes", {answer}).ok());
  EXPECT_EQ(answer.view(), "y");
}

TEST(FreeFormIn, NumbersInEveryAcceptedForm) {
  struct Case {
    const char* text;
    float want;
  };
  // 1e-50 is too small for a float and is accepted as zero. 16777217 is 2^24 + 1, halfway between
  // two floats, and goes to the even one.
  const Case cases[] = {{"66", 66.0f},    {"66.000", 66.0f}, {"6.6E1", 66.0f},
                        {"6.6d1", 66.0f}, {"+.5", 0.5f},     {"-5.", -5.0f},
                        {"1e-50", 0.0f},  {"0.1", 0.1f},     {"16777217", 16777216.0f}};
  for (const Case& c : cases) {
    float f = 99.0f;
    ASSERT_TRUE(read(c.text, {f}).ok()) << c.text;
    EXPECT_EQ(f, c.want) << c.text;
  }
  // 1e39 is beyond the largest float, yet it counts as a bad value: kOutOfRange is kept for whole
  // numbers. The 99 shows that a failed conversion leaves its item untouched.
  for (const char* bad : {"12.5B", "1e", "inf", "nan", ".", "-", "1.2.3", "0x10", "1e39", "'5'"}) {
    float f = 99.0f;
    ReadResult r = read(bad, {f});
    EXPECT_EQ(r.outcome, ReadOutcome::kBadValue) << bad;
    EXPECT_EQ(f, 99.0f) << bad;
  }
}

TEST(FreeFormIn, IntegerRanges) {
  Items v;
  EXPECT_TRUE(read("32767", {v.i2}).ok());
  EXPECT_EQ(read("32768", {v.i2}).outcome, ReadOutcome::kOutOfRange);
  EXPECT_EQ(read("-32769", {v.i2}).outcome, ReadOutcome::kOutOfRange);
  EXPECT_TRUE(read("-2147483648", {v.i4}).ok());
  EXPECT_EQ(read("2147483648", {v.i4}).outcome, ReadOutcome::kOutOfRange);
  // Too long even for 64 bits, but still a number out of range, not a malformed one.
  EXPECT_EQ(read("99999999999999999999999", {v.i4}).outcome, ReadOutcome::kOutOfRange);
  EXPECT_EQ(read("1990.0", {v.i4}).outcome, ReadOutcome::kBadValue);
  // Still the value of the last good read: none of the three failures after it stored anything.
  EXPECT_EQ(v.i4, -2147483648);
}

TEST(FreeFormIn, FailedReadKeepsTheItemsBeforeTheFailure) {
  Items v;
  ReadResult r = read("42,abc,1", {v.i4, v.i2, v.r});
  EXPECT_EQ(r.outcome, ReadOutcome::kBadValue);
  // Only the 42 counts as done; the item that failed does not.
  EXPECT_EQ(r.done, 1u);
  EXPECT_EQ(v.i4, 42);
  EXPECT_EQ(v.i2, -7);
}

TEST(FreeFormIn, ATextRecordEndsTheRead) {
  Items v;
  // A single comma after the last value: the record ends where a value is due.
  EXPECT_EQ(read("14,", {v.i4, v.r}).outcome, ReadOutcome::kEnd);
  EXPECT_EQ(read("", {v.i4}).outcome, ReadOutcome::kEnd);
}

// Records of a stream, as a file or the console gives them.
class Lines : public io::RecordSource {
 public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  int next(std::string_view& rec) override {
    // The position stays at the end, so each further call reports the end again.
    if (at_ == lines_.size()) return io::kStatusEnd;
    // The view points into lines_, which must not change while a reader holds it.
    rec = lines_[at_++];
    return io::kStatusOk;
  }
  // The position has already moved on, so this is the 1-based number of the record last given, or
  // 0 before the first.
  long line() const override { return static_cast<long>(at_); }
  const std::string& name() const override { return name_; }

 private:
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
  std::string name_ = "lines";
};

TEST(FreeFormIn, StreamsPassOverBlankRecordsAndGoOnToTheNextRecord) {
  // The first read takes the third record and drops its 1995, the second takes 2001, and the third
  // needs both "7," and "8".
  Lines src({"", "   ", "1990 1995", "2001", "7,", "8", "x"});
  int32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(read_free(src, {a}).ok());
  EXPECT_EQ(a, 1990);  // blank records passed over, the rest of the record too
  ASSERT_TRUE(read_free(src, {b}).ok());
  EXPECT_EQ(b, 2001);
  ASSERT_TRUE(read_free(src, {a, b}).ok());  // a read goes on into the next record
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_TRUE(read_free(src, {}).ok());  // no items: passes one record
  // The end, not a bad value, proves that the read without items used up the x.
  EXPECT_EQ(read_free(src, {c}).outcome, ReadOutcome::kEnd);
}

}  // namespace
}  // namespace zarvo::textio
