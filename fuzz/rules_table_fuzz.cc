// The lake-rules table: counted, the lake table created, read and echoed,
// the coordinate system settled (a not-lat-long table is answered "UTM") and
// the daily series created, as a run does it. Input: the table file.
#include <cstdlib>

#include "base/run_end.h"
#include "driver/dialogue.h"
#include "driver/transcript.h"
#include "fuzz_support.h"
#include "io/console.h"
#include "io/file_units.h"
#include "io/records.h"
#include "lakes/coordinates.h"
#include "lakes/lake_table.h"
#include "lakes/rules_table.h"
#include "series/daily_series.h"

using namespace zarvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::enter_project_tree();
  fuzz::put_file("lake_rules.csv", std::string_view(reinterpret_cast<const char*>(data), size));
  io::Out con;
  io::TextRecord answer("UTM", "console input");
  io::Console console(con, answer);
  io::FileUnits units;
  units.open_discarding(io::kUnitLog, "Zarvo_info.txt");
  units.FLN(1) = "lake_rules.csv";
  try {
    if (units.open_old(io::kUnitRules, "lake_rules.csv") != 0) std::abort();
    Line LINE;
    driver::Transcript transcript(console, units, LINE);
    const lakes::RowCount rows = transcript.count_lakes();
    lakes::LakeTable table = lakes::create_lake_table(rows.lakes);
    transcript.read_sub_basin_list(table);
    transcript.read_lake_table(table, 1, rows);
    lakes::CoordSys COORDSYS_TEMP("LatLong");
    driver::settle_coordinate_system(table, console, std::nullopt, COORDSYS_TEMP);
    series::DailySeries OUTARRAY;
    series::create_daily_series(OUTARRAY, 2, table.lakes);
    lakes::fill_column_texts(table);
    if (table.lake_count != table.lakes || OUTARRAY.lakes() != table.lakes) std::abort();
    units.close_all();
  } catch (const RunEnd& end) {
    // Stops (a row that cannot be read) and read errors (a table without a
    // record) are the table's own endings; nothing else may end it.
    if (end.status != kExitStop && end.status != kExitError) std::abort();
    units.abandon_all();
  }
  return 0;
}
