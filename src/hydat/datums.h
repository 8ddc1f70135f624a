// The datums of the stations' water levels: the datum HYDAT gives each
// station's levels in (STATIONS.DATUM_ID, named by DATUM_LIST) and, when
// another is asked for (--levels-datum), the conversion of the one to the
// other (STN_DATUM_CONVERSION: the level plus CONVERSION_FACTOR metres).
// Levels are never written in a datum the console line does not name.
#ifndef ZARVO_HYDAT_DATUMS_H_
#define ZARVO_HYDAT_DATUMS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hydat/hydat_db.h"
#include "stationfiles/station_list.h"

namespace zarvo::hydat {

/// Years whose levels were on another datum, which HYDAT cannot relate to
/// the station's datum (STN_DATUM_UNRELATED).
struct UnrelatedYears {
  std::optional<int64_t> datum;
  int64_t first, last;
};

/// The datum of one station's water levels as they are written.
struct LevelDatum {
  std::optional<int64_t> id;  // the datum HYDAT gives the levels in (none: not named)
  bool converted = false;     // written in the datum asked for, from `id`
  int64_t to = 0;             // that datum
  double offset = 0.0;        // added to each level
  std::string problem;        // why they cannot be written in the datum asked for
  bool bad_row = false;       // the problem is a row of STN_DATUM_CONVERSION that is wrong
  std::vector<UnrelatedYears> unrelated;

  /// The span of unrelated years that holds `year`, if any.
  const UnrelatedYears* unrelated_in(int64_t year) const {
    for (const UnrelatedYears& u : unrelated)
      if (year >= u.first && year <= u.last) return &u;
    return nullptr;
  }
};

/// The datum names of DATUM_LIST by DATUM_ID.
using DatumNames = std::map<int64_t, std::string>;

/// A conversion factor further from 0 than this (metres) is no conversion
/// of one datum to another of the same place: datums of a station differ
/// by some metres, or at most a few thousand (an assumed datum of 0 against
/// one of the sea's level).
inline constexpr double kLargestConversion = 10000.0;

/// The datum of every station of `stations` (as HYDAT spells it, or the
/// first row of its key), its years on unrelated datums, and, with `to`, its
/// conversion to that datum: none needed when the station's datum is that
/// one; otherwise the one row of STN_DATUM_CONVERSION from the station's
/// datum to `to` (a station without a datum, without such a row or with
/// rows that disagree has a problem, as has one whose row's factor is not a
/// number, not finite or further from 0 than kLargestConversion: its offset
/// is then 0).
std::vector<LevelDatum> level_datums(HydatDb& db, const StationIndex& stations,
                                     std::optional<int64_t> to, DatumNames& names);

/// "ASSUMED DATUM (datum 10)", or "datum 10" when DATUM_LIST names none.
std::string datum_text(int64_t id, const DatumNames& names);

/// The datum a station's levels are written in, for its console line: "in
/// ASSUMED DATUM (datum 10)", or "in GEODETIC SURVEY OF CANADA DATUM (datum
/// 35), converted from ASSUMED DATUM (datum 10) by +1269.974 m".
std::string datum_phrase(const LevelDatum& datum, const DatumNames& names);

}  // namespace zarvo::hydat

#endif  // ZARVO_HYDAT_DATUMS_H_
