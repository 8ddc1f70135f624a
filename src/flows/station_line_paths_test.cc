// The fast path of the station-line decoder against the general free-form
// reader, on every line of the fixture files (the golden cases' inputs, the
// real survey files, the example project) and on many odd lines made from
// typical ones: for every line, both must give the same verdict and fields.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flows/facts.h"
#include "flows/station_line.h"
#include "flows/station_lines.h"
#include "support/station_fields.h"

namespace zarvo::flows {
namespace {

using test::same_fields;
using test::show;
using test::starting_fields;

namespace fs = std::filesystem;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The reference for "a line of the station": its first seven characters,
// the separator turned into a comma and blanks past its end, against the
// identifier, whatever the letter case.
bool reference_same_station(std::string_view line, const Text<7>& id, Pass pass) {
  for (std::size_t k = 0; k < 7; ++k) {
    char c = k < line.size() ? line[k] : ' ';
    if (c == date_separator(pass)) c = ',';
    if (lower(c) != lower(id[k])) return false;
  }
  return true;
}

// Tries of a line of the station (in both passes, of which only its own
// can decode it fast), and those the fast path decoded.
struct Tally {
  long lines = 0;
  long decoded_fast = 0;
  long symbols_seen = 0;  // lines whose symbol the fast path saw
  long checked = 0;       // tries of a line that a run passing it over checked alone
};

// What a run keeps of the lines: some years and no level rows, no flows
// but the level rows (water levels alone), nothing at all, and every flow
// but no level row.
const KeptLines kKeptCases[] = {{1990, 1999, false},
                                {INT_MAX, INT_MIN, true},
                                {INT_MAX, INT_MIN, false},
                                {INT_MIN, INT_MAX, false}};

// A line that the run passes over is checked alone: the verdict of the fast
// path that decodes every line, the same fields but the flow (left as it
// was) and no symbol; every other line as that fast path takes it.
void check_passed_over(std::string_view form, bool padded, Pass pass, const Text<7>& id,
                       const StationFields& start, StationLines::Kind kind,
                       const StationFields& fast, std::optional<Symbol> symbol, Tally& tally) {
  for (const KeptLines& kept : kKeptCases) {
    const StationLines lines(id, pass, kept);
    StationFields f = start;
    std::optional<Symbol> seen;
    const StationLines::Kind k = lines.fast(form, f, padded, &seen);
    StationFields want = fast;
    StationLines::Kind want_kind = kind;
    std::optional<Symbol> want_symbol = symbol;
    if (kind == StationLines::Kind::kDecoded) {
      const bool level_row = pass == Pass::kFirst && fast.text.equals("2");
      if (level_row ? !kept.level_rows
                    : fast.YEAR < kept.first_year || fast.YEAR > kept.last_year) {
        want_kind = StationLines::Kind::kChecked;
        want.FLOW = start.FLOW;
        want_symbol.reset();
        ++tally.checked;
      }
    }
    ASSERT_EQ(k, want_kind) << "[" << form << "] years " << kept.first_year << "-"
                            << kept.last_year;
    ASSERT_TRUE(same_fields(f, want))
        << "[" << form << "]\n checked " << show(f) << "\n decoded " << show(want);
    ASSERT_EQ(seen, want_symbol) << "[" << form << "]";
  }
}

// One line, one pass, one identifier: the fast path and the reference.
void check_line(std::string_view line, Pass pass, const Text<7>& id, Tally& tally) {
  const StationLines lines(id, pass);
  char replaced[kLineChars];
  std::size_t n = replace_separator(line, pass, replaced);
  const std::string_view prepared(replaced, n);
  const bool belongs = reference_same_station(line, id, pass);
  ASSERT_EQ(lines.same_station(line), belongs) << "[" << line << "]";
  for (const StationFields& start : starting_fields()) {
    StationFields general = start;
    textio::ReadResult want = decode_general(prepared, pass, general);
    StationFields whole = start;
    textio::ReadResult got = decode_line(line, pass, whole);
    ASSERT_EQ(got.outcome, want.outcome) << "[" << line << "]";
    ASSERT_TRUE(same_fields(whole, general)) << "[" << line << "]";
    // The line as read and the line with its separator replaced; each
    // also with bytes after it that would spoil a value read past its end.
    std::string padded_line = std::string(line) + "9.9999,999";
    std::string padded_prepared = std::string(prepared) + ".99999999";
    const std::pair<std::string_view, bool> forms[] = {
        {line, false},
        {prepared, false},
        {std::string_view(padded_line).substr(0, line.size()), true},
        {std::string_view(padded_prepared).substr(0, prepared.size()), true}};
    for (auto [form, padded] : forms) {
      StationFields fast = start;
      std::optional<Symbol> symbol;
      StationLines::Kind kind = lines.fast(form, fast, padded, &symbol);
      check_passed_over(form, padded, pass, id, start, kind, fast, symbol, tally);
      if (::testing::Test::HasFatalFailure()) return;
      // The symbol the fast path saw is the one the line holds.
      if (symbol) {
        ++tally.symbols_seen;
        ASSERT_EQ(*symbol, line_symbol(form, padded)) << "[" << form << "]";
        ASSERT_EQ(kind, StationLines::Kind::kDecoded) << "[" << form << "]";
      }
      if (!belongs) {
        ASSERT_EQ(kind, StationLines::Kind::kOther) << "[" << form << "]";
        ASSERT_TRUE(same_fields(fast, start)) << "[" << form << "]";
        continue;
      }
      ++tally.lines;
      ASSERT_NE(kind, StationLines::Kind::kOther) << "[" << form << "]";
      if (kind == StationLines::Kind::kDecoded) {
        ++tally.decoded_fast;
        // Only the general path warns about a value followed by digits.
        ASSERT_EQ(value_then_digits(line, pass), std::nullopt)
            << "[" << form << "] pass " << (pass == Pass::kFirst ? 1 : 2);
        ASSERT_TRUE(want.ok()) << "[" << form
                               << "] fast path took a line that fails: " << want.cause;
        ASSERT_TRUE(same_fields(fast, general))
            << "[" << form << "] pass " << (pass == Pass::kFirst ? 1 : 2) << "\n fast    "
            << show(fast) << "\n general " << show(general);
      } else {
        ASSERT_TRUE(same_fields(fast, start)) << "[" << form << "]";
      }
      // decode_fast takes the line's own first seven characters for the
      // identifier: the same decoding where they spell `id` letter for letter.
      StationFields alone = start;
      if (Text<7>(form.substr(0, 7)).view() == id.view()) {
        ASSERT_EQ(decode_fast(form, pass, alone), n >= 8 && kind == StationLines::Kind::kDecoded)
            << "[" << form << "]";
      }
    }
  }
}

// Every line against its own first seven characters (so that it belongs to
// the station) and against an identifier it does not carry.
void check_all_ways(std::string_view line, Tally& tally) {
  if (line.size() > kLineChars) line = line.substr(0, kLineChars);
  Text<7> own(line.substr(0, line.size() < 7 ? line.size() : 7));
  // The identifier as a spreadsheet may spell it, in lower case.
  Text<7> own_lower = own;
  for (std::size_t k = 0; k < 7; ++k) own_lower.data()[k] = lower(own[k]);
  for (Pass pass : {Pass::kFirst, Pass::kSecond}) {
    check_line(line, pass, own, tally);
    if (::testing::Test::HasFatalFailure()) return;
    check_line(line, pass, own_lower, tally);
    if (::testing::Test::HasFatalFailure()) return;
    check_line(line, pass, Text<7>("05AB001"), tally);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

std::vector<std::string> lines_of_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string all = ss.str();
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t nl = all.find('\n', start);
    std::size_t stop = nl == std::string::npos ? all.size() : nl;
    std::size_t len = stop - start;
    if (len > 0 && all[stop - 1] == '\r') --len;
    out.push_back(all.substr(start, len));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

std::vector<fs::path> fixture_files() {
  std::vector<fs::path> files;
  const fs::path source = ZARVO_SOURCE_DIR;
  // The shared golden cases add their inputs where they stand beside the
  // repository; the real survey files are copied into the test data.
  const fs::path roots[] = {source / "example", fs::path(ZARVO_TEST_DATA) / "wsc",
                            source / ".." / "shared" / "golden" / "cases"};
  for (const fs::path& root : roots) {
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      std::string name = e.path().filename().string();
      // The golden cases' inputs, not their expected outputs.
      if (e.path().string().find("/expected/") != std::string::npos) continue;
      if (name.size() > 4 && (name.ends_with(".csv") || name.ends_with(".txt")))
        files.push_back(e.path());
    }
  }
  return files;
}

TEST(StationLinePaths, AgreeOnEveryLineOfTheFixtureFiles) {
  Tally tally;
  std::vector<fs::path> files = fixture_files();
  ASSERT_FALSE(files.empty());
  bool realdata = false;
  for (const fs::path& f : files) {
    if (f.string().find("/wsc/") != std::string::npos) realdata = true;
    for (const std::string& line : lines_of_file(f)) {
      check_all_ways(line, tally);
      if (HasFatalFailure()) FAIL() << "in " << f;
    }
  }
  EXPECT_TRUE(realdata) << "the real survey files were not found in " << ZARVO_TEST_DATA;
  // The common lines of the real files take the fast path.
  Tally one;
  StationFields f;
  f.FLOW = -1.0f;
  EXPECT_EQ(StationLines(Text<7>("04JD005"), Pass::kFirst).fast("04JD005,1,1968/01/01,4.64,B", f),
            StationLines::Kind::kDecoded);
  EXPECT_EQ(StationLines(Text<7>("02GE007"), Pass::kFirst).fast("02GE007,1,1977/04/14,,", f),
            StationLines::Kind::kDecoded);
  EXPECT_EQ(StationLines(Text<7>("05PC018"), Pass::kSecond).fast("05PC018,2005-02-20,85.15", f),
            StationLines::Kind::kDecoded);
  // Each line is tried in both passes and decodes fast in one at most: more
  // than a quarter of the tries means more than half of the lines.
  EXPECT_GT(tally.decoded_fast, tally.lines / 4);
  EXPECT_GT(tally.symbols_seen, 0);
  EXPECT_GT(tally.checked, tally.decoded_fast);
  // The common shapes show the fast path their symbol.
  const std::pair<const char*, Symbol> shown[] = {{"04JD005,1,1968/01/01,4.64,B", kB},
                                                  {"04JD005,1,1968/01/01,4.64,", kNoSymbol},
                                                  {"04JD005,1,1968/01/01,4.64", kNoSymbol},
                                                  {"04JD005,1,1968/01/01,,E", kE},
                                                  {"04JD005,1,1968/01/01,4.64,A,x", kA}};
  for (auto [line, want] : shown) {
    std::optional<Symbol> symbol;
    StationFields g = f;
    EXPECT_EQ(StationLines(Text<7>("04JD005"), Pass::kFirst).fast(line, g, false, &symbol),
              StationLines::Kind::kDecoded);
    EXPECT_EQ(symbol, std::optional<Symbol>(want)) << line;
  }
}

// A small deterministic generator.
struct Random {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

TEST(StationLinePaths, AgreeOnOddLines) {
  const std::vector<std::string> typical = {
      "05AB001,1,1985/07/14,12.5,B",
      "05AB001,1,1985/07/14,,B",
      "05AB001,1,1985/07/14,0.873,",
      "05AB001,2,1985/07/14,254.112,",
      "05AB001,1,1900/02/29,-3,E",
      "05AB001,1,1985/12/40,1234567,A",
      "05AB001,1985-07-14,85.15",
      "05AB001,1985-07-14,-2.5",
      "05AB001,1985-07-14,",
      "05AB001,1,1985,07,14,7.",
      "05AB001,1,1985/07/14,.5",
      "05AB001,1,1985/07/14,00012.50000",
      "05AB001,1,1985/07/14,16777217",
      "05AB001,1,1985/07/14,0.1234567",
      "05AB001,1,1985/07/14,1677721.7,B",  // eight digits: not one exact division
      "05AB001,1985-07-14,33554.433",
      "05AB001,1,1985/07/14,1234.567",  // values that end at the eighth byte
      "05AB001,1,1985/07/14,-123456.7,",
      "05AB001,1985-07-14,.1234567 B",
      // A decimal comma, a thousands separator; the export's date in a
      // supplementary file, and dates in no form read.
      "05AB001,1,1985/07/14,91,8,E",
      "05AB001,1985-07-14,1,250.5",
      "05AB001,1985/07/14,12.5",
      "05AB001,1985/7/4,12.5",
      "05AB001,1/1/1985,12.5",
      "05AB001-1985/07/14,12.5",
  };
  // Characters that matter to one path or the other.
  const std::string tricky = ",/- '\"*.eEdD+0123456789Bx\t\r";
  Random r{20240611};
  Tally tally;
  for (int k = 0; k < 120000; ++k) {
    std::string line = typical[r.below(typical.size())];
    int edits = 1 + static_cast<int>(r.below(3));
    for (int e = 0; e < edits && !line.empty(); ++e) {
      std::size_t at = r.below(line.size() + 1);
      char c = tricky[r.below(tricky.size())];
      switch (r.below(4)) {
        case 0:
          if (at < line.size()) line[at] = c;
          break;
        case 1:
          line.insert(line.begin() + static_cast<long>(at), c);
          break;
        case 2:
          if (at < line.size()) line.erase(at, 1);
          break;
        default:
          line.resize(at);
          break;
      }
    }
    check_all_ways(line, tally);
    if (HasFatalFailure()) return;
  }
  // Identifiers that are not plain values: the fast path must leave their
  // lines to the general reader, or read them the same way.
  for (const char* id :
       {"05AB 01", "'5AB001", "\"5AB001", "05AB,01", "05AB/01", "05AB-01", "05AB*01", "05AB1  "}) {
    for (std::string line : typical) {
      line.replace(0, 7, id);
      for (Pass pass : {Pass::kFirst, Pass::kSecond}) {
        check_line(line, pass, Text<7>(id), tally);
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(tally.decoded_fast, 0);
  EXPECT_GT(tally.checked, 0);
}

}  // namespace
}  // namespace zarvo::flows
