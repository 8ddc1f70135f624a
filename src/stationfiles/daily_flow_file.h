// The station files zarvo reads, in one place for the programs that write
// them and the reader that relies on their lines' shapes:
//
//  - the daily-flow export file, <ID>_Daily_Flow_ts.csv, in the layout of
//    the survey's downloads: a title line naming the station, the header
//    line " ID,PARAM,Date,Flow,SYM", then one line "ID,1,YYYY/MM/DD,value,
//    symbol" per day (and, with the water levels, one line "ID,2,YYYY/MM/DD,
//    level,symbol" per day after them), CR LF line ends;
//  - the supplementary file, Flow_<ID>.csv: lines "ID,YYYY-MM-DD,value".
//
// The reader's fast path (flows/station_lines.h) takes the day lines of
// every value the survey keeps without a second look
// (flows/station_file_shapes_test.cc); doc/formats.md has the layouts.
#ifndef ZARVO_STATIONFILES_DAILY_FLOW_FILE_H_
#define ZARVO_STATIONFILES_DAILY_FLOW_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/out.h"
#include "stationfiles/station_list.h"

namespace zarvo::stationfiles {

inline constexpr std::string_view kDailyFlowHeader = " ID,PARAM,Date,Flow,SYM";
/// The PARAM column of a line: a flow, a water level.
inline constexpr char kFlowParam = '1';
inline constexpr char kLevelParam = '2';

/// The parts of the two names around the station identifier.
inline constexpr std::string_view kDailyFlowSuffix = "_Daily_Flow_ts.csv";
inline constexpr std::string_view kSupplementaryPrefix = "Flow_";
inline constexpr std::string_view kSupplementarySuffix = ".csv";

/// The file name of a station: the identifier and "_Daily_Flow_ts.csv". An
/// identifier that is not letters and digits ends the run (status 2).
std::string daily_flow_file_name(std::string_view id);

inline constexpr int kMaxDays = 31;

/// A station's days of one month, as a station file's lines give them: the
/// days 1 .. NO_DAYS of MONTH of YEAR; FLOW holds the day's value (a flow,
/// or a water level). A day without a value has has_flow false; a day
/// without a symbol has an empty SYMBOL. The members are named after the
/// columns of the survey's daily tables, which fill them (hydat/hydat_db.h).
struct MonthDays {
  int YEAR = 0;
  int MONTH = 0;
  int NO_DAYS = 0;
  std::array<float, kMaxDays> FLOW{};
  std::array<bool, kMaxDays> has_flow{};
  std::array<std::string_view, kMaxDays> SYMBOL{};
};

/// Room a flow value can take (see format_flow).
inline constexpr std::size_t kFlowChars = 64;

/// Writes `value` in the shortest fixed form (no exponent) that reads back
/// to the same single-precision number: 1.02, 0.873, 15200. Returns the end.
char* format_flow(char* out, float value);

/// The texts of the flows written last, each made once: the survey keeps
/// three significant digits, so that a station's century of days holds only
/// a few thousand values, and making the shortest text of a float takes
/// longer than finding it again.
class FlowTexts {
 public:
  FlowTexts();
  /// As format_flow.
  char* format(char* out, float value);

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
/// without " - NAME" for a station without a name, then `more`. Control
/// bytes in the name and in `more` become blanks, so that the title stays
/// one line.
std::string daily_flow_title(std::string_view id, std::string_view name,
                             std::string_view more = {});

/// The title line and the header line.
void write_daily_flow_header(io::Out& out, std::string_view id, std::string_view name,
                             std::string_view more = {});

/// One line per day 1 .. NO_DAYS of the month: a day without a value has
/// an empty value, a day without a symbol an empty symbol. Returns the
/// lines. With `texts`, the values' texts are found there. `param` is the
/// PARAM column: kFlowParam or kLevelParam.
int write_daily_flow_month(io::Out& out, std::string_view id, const MonthDays& month,
                           FlowTexts* texts = nullptr, char param = kFlowParam);

}  // namespace zarvo::stationfiles

#endif  // ZARVO_STATIONFILES_DAILY_FLOW_FILE_H_
