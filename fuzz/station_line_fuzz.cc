// The station-line decoder of each pass. The first byte picks the pass and
// the fields the line starts from (they are run-wide, so a line that sets
// fewer of them keeps earlier values); the rest is one line as the reader
// hands it over, the pass's date separator already turned into commas. The
// fast path must give exactly the fields and status of the general
// free-form path whenever it takes a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flows/station_line.h"
#include "fuzz_support.h"

using namespace zarvo;

namespace {

bool same(const flows::StationFields& a, const flows::StationFields& b) {
  return a.station.view() == b.station.view() && a.text.view() == b.text.view() &&
         a.YEAR == b.YEAR && a.MONTH == b.MONTH && a.DAY == b.DAY &&
         std::memcmp(&a.FLOW, &b.FLOW, sizeof a.FLOW) == 0;
}

void show(const char* label, const flows::StationFields& f) {
  std::fprintf(stderr, "%s: [%.7s] [%.20s] %d %d %d %a\n", label, f.station.data(), f.text.data(),
               f.YEAR, f.MONTH, f.DAY, static_cast<double>(f.FLOW));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const uint8_t b0 = in.byte();
  const flows::Pass pass = (b0 & 1) ? flows::Pass::kSecond : flows::Pass::kFirst;
  std::string line(in.rest().substr(0, 512));
  // The reader turns the pass's separator into commas before decoding.
  for (char& c : line)
    if (c == flows::date_separator(pass)) c = ',';

  flows::StationFields start;
  if (b0 & 2) {  // fields left by an earlier line
    start.station = "05AB001";
    start.text = "1";
    start.YEAR = 1985;
    start.MONTH = 7;
    start.DAY = 14;
  }
  start.FLOW = -1.0f;  // set before every line

  flows::StationFields general = start;
  textio::ReadResult want = flows::decode_general(line, pass, general);
  flows::StationFields fast = start;
  if (flows::decode_fast(line, pass, fast)) {
    if (!want.ok() || !same(fast, general)) {
      std::fprintf(stderr, "pass %d, line [%s]: general status %d (%s)\n",
                   pass == flows::Pass::kFirst ? 1 : 2, line.c_str(),
                   static_cast<int>(want.outcome), want.cause.c_str());
      show("fast   ", fast);
      show("general", general);
      std::abort();
    }
  } else if (!same(fast, start)) {
    std::abort();  // a line the fast path refuses leaves the fields untouched
  }
  flows::StationFields both = start;
  textio::ReadResult got = flows::decode_line(line, pass, both);
  if (got.outcome != want.outcome || !same(both, general)) std::abort();
  return 0;
}
