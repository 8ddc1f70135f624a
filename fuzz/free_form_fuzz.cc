// The free-form record reader over a fuzzed file: records split by the
// block reader (with small blocks, so that records cross block ends), then
// read with the item lists the run uses: a console answer, a year, a
// rules-table row, a station line of either pass, the 512-character buffer,
// and a read without items. Also checks that every real the reader accepts
// is the correctly rounded single-precision value of its text.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "fuzz_support.h"
#include "io/records.h"
#include "textio/free_form_in.h"

using namespace zarvo;

namespace {

// A real the reader took must be what strtof (correctly rounded) makes of
// the same text with the exponent letter as e.
void check_real(std::string_view token) {
  std::optional<float> got = textio::parse_real(token);
  if (!got) return;
  std::string norm(token);
  for (char& c : norm)
    if (c == 'd' || c == 'D' || c == 'E') c = 'e';
  float want = std::strtof(norm.c_str(), nullptr);
  if (std::memcmp(&want, &*got, sizeof want) != 0 && !(want == 0.0f && *got == 0.0f)) {
    std::fprintf(stderr, "parse_real(\"%s\") = %a, strtof gives %a\n", norm.c_str(),
                 static_cast<double>(*got), static_cast<double>(want));
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const uint8_t b0 = in.byte();
  const uint8_t b1 = in.byte();
  const std::size_t block = (b0 & 0x80) ? 4096 : 1 + (b0 % 64);

  Text<1> answer;
  int32_t i4 = 0, sta_no = 0;
  int16_t year = 0, month = 0, day = 0;
  float x = 0, y = 0, flow = 0;
  std::array<float, 8> coeff{};
  Text<7> station;
  Text<20> text;
  Text<512> line;
  using Item = textio::ReadItem;
  std::vector<Item> items;
  switch (b1 % 7) {
    case 0:
      items = {Item(answer)};
      break;
    case 1:
      items = {Item(i4)};
      break;
    case 2:
      items = {Item(x), Item(y), Item(sta_no), Item(station)};
      for (float& c : coeff) items.emplace_back(c);
      break;
    case 3:
      items = {Item(station), Item(text), Item(year), Item(month), Item(day), Item(flow)};
      break;
    case 4:
      items = {Item(station), Item(year), Item(month), Item(day), Item(flow)};
      break;
    case 5:
      break;
    default:
      items = {Item(line)};
      break;
  }

  std::string_view rest = in.rest();
  // Every blank-separated piece of the input as a real.
  for (std::size_t p = 0; p < rest.size();) {
    std::size_t q = rest.find_first_of(" ,\n", p);
    if (q == std::string_view::npos) q = rest.size();
    if (q - p <= 64) check_real(rest.substr(p, q - p));
    p = q + 1;
  }

  io::LineReader reader(fuzz::memory_fd(in.data, in.size), "fuzz input", true, block);
  for (int reads = 0; reads < 4096; ++reads) {
    textio::ReadResult r = textio::read_free(reader, items);
    if (r.done > items.size() || r.assigned > r.done) std::abort();
    if (r.outcome == textio::ReadOutcome::kEnd) break;
    if (r.outcome == textio::ReadOutcome::kReadError)
      std::abort();  // a file in memory cannot fail to be read
  }
  return 0;
}
