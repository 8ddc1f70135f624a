// The station's daily-flow export file, <ID>_Daily_Flow_ts.csv, in the
// layout of the survey's downloads, which zarvo reads: a title line naming
// the station, the header line " ID,PARAM,Date,Flow,SYM", then one line
// "ID,1,YYYY/MM/DD,value,symbol" per day (and, with the water levels, one
// line "ID,2,YYYY/MM/DD,level,symbol" per day after them), CR LF line ends
// (doc/formats.md).
#ifndef ZARVO_HYDAT_DAILY_FLOW_FILE_H_
#define ZARVO_HYDAT_DAILY_FLOW_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hydat/hydat_db.h"
#include "io/out.h"
#include "stationfiles/station_list.h"

namespace zarvo::hydat {

inline constexpr std::string_view kDailyFlowHeader = " ID,PARAM,Date,Flow,SYM";

using stationfiles::is_station_id;
using stationfiles::not_a_station_id;

/// The file name of a station: the identifier and "_Daily_Flow_ts.csv". An
/// identifier that is not letters and digits ends the run (status 2).
std::string daily_flow_file_name(std::string_view id);

/// Room a flow value can take (see format_flow).
inline constexpr std::size_t kFlowChars = 64;

/// Writes v in the shortest fixed form (no exponent) that reads back to the
/// same single-precision number: 1.02, 0.873, 15200. Returns the end.
char* format_flow(char* out, float v);

/// The texts of the flows written last, each made once: HYDAT keeps three
/// significant digits, so that a station's century of days holds only a few
/// thousand values, and making the shortest text of a float takes longer
/// than finding it again.
class FlowTexts {
 public:
  FlowTexts();
  /// As format_flow.
  char* format(char* out, float v);

 private:
  static constexpr std::size_t kSlots = 4096, kLongest = 15;
  struct Slot {
    uint32_t bits;
    uint8_t size;
    char text[kLongest];
  };
  std::unique_ptr<Slot[]> slots_;
};

/// The title line: "Daily Discharge (m3/s) (PARAM = 1) - ID - NAME", or
/// without " - NAME" for a station HYDAT gives no name, then `more` (see
/// title_more). Control bytes in the name and in `more` become blanks, so
/// that the title stays one line.
std::string daily_flow_title(std::string_view id, std::string_view name,
                             std::string_view more = {});

/// What the title says after the station: with water levels, the datum
/// they are in ("; water levels in GEODETIC SURVEY OF CANADA DATUM (datum
/// 35)", or "; water levels in an unknown datum" when `levels_datum` is
/// empty), then the release of HYDAT the file comes from ("; HYDAT 1.0 of
/// 2022-07-21": the Version and the first ten characters of the Date of its
/// VERSION table; "; HYDAT of unknown release" without one).
std::string title_more(bool levels, std::string_view levels_datum,
                       const std::optional<HydatRelease>& release);

/// The title line and the header line.
void write_daily_flow_header(io::Out& out, std::string_view id, std::string_view name,
                             std::string_view more = {});

/// One line per day 1 .. NO_DAYS of the month: a day without a flow has an
/// empty value, a day without a symbol an empty symbol. Returns the lines.
/// With `texts`, the flows' texts are found there. `param` is the PARAM
/// column: '1' for a flow, '2' for a water level.
int write_daily_flow_month(io::Out& out, std::string_view id, const MonthRow& row,
                           FlowTexts* texts = nullptr, char param = '1');

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_DAILY_FLOW_FILE_H_
