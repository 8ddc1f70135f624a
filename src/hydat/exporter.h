// The export: one daily-flow file per station, written from HYDAT.
#ifndef ZARVO_HYDAT_EXPORTER_H_
#define ZARVO_HYDAT_EXPORTER_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "hydat/hydat_db.h"

namespace zarvo::hydat {

/// Exit status when some station was not in HYDAT (the others were written).
inline constexpr int kExitMissing = 3;

struct ExportRequest {
  std::vector<std::string> stations;
  int64_t first_year = std::numeric_limits<int64_t>::min();
  int64_t last_year = std::numeric_limits<int64_t>::max();
  std::string out_dir = ".";
  bool levels = false;                  // --levels: the water levels too
  std::optional<int64_t> levels_datum;  // --levels-datum: the datum to write them in
  bool replace = false;                 // --replace: earlier files replaced whatever they hold
};

struct ExportSummary {
  int written = 0;         // station files written
  int missing = 0;         // stations without a file (HYDAT holds nothing of them to write)
  int kept = 0;            // stations not written: the file there already is kept
  int64_t days = 0;        // day lines written in all
  int64_t level_days = 0;  // of them water levels
};

/// Where a station's file goes: DIR/<ID>_Daily_Flow_ts.csv.
std::string station_file_path(const std::string& out_dir, std::string_view id);

/// Writes the file of every station HYDAT holds daily flows of, each one
/// under a temporary name renamed over the target when it is complete. A
/// station without daily flows gets a warning on standard error and no
/// file. A file already at the target is replaced only when the export
/// holds every day row of it (earlier_file.h; `replace` skips the
/// comparison) and has a day row itself; otherwise it is kept, with a
/// warning, and the station counted as kept. With `levels`, every flow row of a station's file is
/// followed by its water levels (PARAM 2 rows, from DLY_LEVELS), in the datum HYDAT gives them in
/// or converted to `levels_datum`; a station with water levels but no flows gets its file too, of
/// its levels alone. A station whose levels cannot be converted to `levels_datum` stops the export
/// before any file is written. `progress` shows a line per station, or one
/// updating line when there are many. A failure ends the run by RunEnd (the
/// file being written is removed).
ExportSummary export_stations(HydatDb& db, const ExportRequest& request, bool progress);

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_EXPORTER_H_
