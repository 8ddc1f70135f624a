// The station-line decoder of each pass. The first byte picks the pass and
// the fields the line starts from (they are run-wide, so a line that sets
// fewer of them keeps earlier values); the rest is one line as the reader
// hands it over, the pass's date separator already turned into commas. The
// fast path must give exactly the fields and status of the general
// free-form path whenever it takes a line, and check alone (the same
// fields but the flow) a line that the run passes over.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "flows/facts.h"
#include "flows/station_line.h"
#include "flows/station_lines.h"
#include "fuzz_support.h"
#include "support/station_fields.h"

using namespace zarvo;

namespace {

void show(const char* label, const flows::StationFields& f) {
  std::fprintf(stderr, "%s: %s\n", label, test::show(f).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const uint8_t b0 = in.byte();
  const flows::Pass pass = (b0 & 1) ? flows::Pass::kSecond : flows::Pass::kFirst;
  std::string line(in.rest().substr(0, 512));
  // A data symbol the fast path sees on the line as read is the one the
  // line holds.
  if (line.size() >= 8) {
    const flows::StationLines lines(Text<7>(std::string_view(line).substr(0, 7)), pass);
    flows::StationFields f = test::starting_fields()[0];
    std::optional<flows::Symbol> symbol;
    lines.fast(line, f, false, &symbol);
    if (symbol && *symbol != flows::line_symbol(line)) {
      std::fprintf(stderr, "line [%s]: symbol %d seen, %d held\n", line.c_str(),
                   static_cast<int>(*symbol), static_cast<int>(flows::line_symbol(line)));
      std::abort();
    }
  }
  // The reader turns the pass's separator (and the slashes of a
  // supplementary date written YYYY/MM/DD) into commas before decoding.
  char replaced[flows::kLineChars];
  line.assign(replaced, flows::replace_separator(line, pass, replaced));

  const flows::StationFields start = test::starting_fields()[(b0 & 2) ? 1 : 0];

  flows::StationFields general = start;
  textio::ReadResult want = flows::decode_general(line, pass, general);
  flows::StationFields fast = start;
  if (flows::decode_fast(line, pass, fast)) {
    if (!want.ok() || !test::same_fields(fast, general)) {
      std::fprintf(stderr, "pass %d, line [%s]: general status %d (%s)\n",
                   pass == flows::Pass::kFirst ? 1 : 2, line.c_str(),
                   static_cast<int>(want.outcome), want.cause.c_str());
      show("fast   ", fast);
      show("general", general);
      std::abort();
    }
  } else if (!test::same_fields(fast, start)) {
    std::abort();  // a line the fast path refuses leaves the fields untouched
  }
  // A run that keeps no line checks the lines the fast path takes, with
  // the same fields but the flow, which stays as it was.
  if (line.size() >= 8) {
    const flows::StationLines none(Text<7>(std::string_view(line).substr(0, 7)), pass,
                                   {INT_MAX, INT_MIN, false});
    flows::StationFields checked = start;
    const flows::StationLines::Kind kind = none.fast(line, checked);
    flows::StationFields decoded = start;
    const bool taken = flows::decode_fast(line, pass, decoded);
    decoded.FLOW = start.FLOW;
    if ((kind == flows::StationLines::Kind::kChecked) != taken ||
        !test::same_fields(checked, taken ? decoded : start)) {
      show("checked", checked);
      show("decoded", decoded);
      std::abort();
    }
  }
  flows::StationFields both = start;
  textio::ReadResult got = flows::decode_line(line, pass, both);
  if (got.outcome != want.outcome || !test::same_fields(both, general)) std::abort();
  // A line the fast path takes has no value followed by a field of digits
  // alone, which only the general path warns about.
  flows::StationFields taken = start;
  if (flows::decode_fast(line, pass, taken) && flows::value_then_digits(line, pass)) std::abort();
  return 0;
}
