/*
 * Finds out in which datum each station's levels are given and how they get into the one asked
 * for. level_datums reads the names, the stations' datums and the unrelated years, then, if a
 * target is given, gathers the conversion rows and judges them station by station once they are
 * all read. The results stand at the stations' positions in the StationIndex. datum_text and
 * datum_phrase put them into words.
 */
#include "hydat/datums.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zarvo::hydat {

// An ID without an entry and one whose name is empty both come out as the bare number.
std::string datum_text(int64_t id, const DatumNames& names) {
  auto it = names.find(id);
  const std::string number = "datum " + std::to_string(id);
  return it == names.end() || it->second.empty() ? number : it->second + " (" + number + ")";
}

std::string datum_phrase(const LevelDatum& d, const DatumNames& names) {
  if (!d.id) return "in a datum HYDAT does not name (STATIONS gives no DATUM_ID)";
  if (!d.converted) return "in " + datum_text(*d.id, names);
  char offset[32];
  std::snprintf(offset, sizeof offset, "%+.3f", d.offset);
  return "in " + datum_text(d.to, names) + ", converted from " + datum_text(*d.id, names) + " by " +
         offset + " m";
}

std::vector<LevelDatum> level_datums(HydatDb& db, const StationIndex& stations,
                                     std::optional<int64_t> to, DatumNames& names) {
  // The names come first because the problem texts below use them. emplace keeps the first name
  // when an ID occurs twice.
  db.read_datum_names(
      [&names](int64_t id, std::string_view name) { names.emplace(id, std::string(name)); });
  // The datum of each station: of the row spelled as asked, else the first.
  std::vector<LevelDatum> datums(stations.size());
  std::vector<bool> as_asked(stations.size(), false), seen(stations.size(), false);
  db.read_station_datums(stations, [&](const StationDatumRow& row) {
    if (row.station < 0) return;
    const auto k = static_cast<std::size_t>(row.station);
    const bool asked = row.STATION_NUMBER == stations.id(k);
    // A row spelled as asked replaces an earlier one spelled otherwise, and nothing replaces it.
    // Asked for 05AB001, rows 05ab001 and then 05AB001 leave the datum of the second; in the other
    // order the first stays.
    if (seen[k] && (as_asked[k] || !asked)) return;
    datums[k].id = row.DATUM_ID;
    seen[k] = true;
    as_asked[k] = asked;
  });
  db.read_unrelated_datums(stations, [&](const UnrelatedDatumRow& row) {
    // An open end reaches every year on its side.
    if (row.station < 0) return;
    datums[static_cast<std::size_t>(row.station)].unrelated.push_back(
        {row.DATUM_ID, row.YEAR_FROM.value_or(INT64_MIN), row.YEAR_TO.value_or(INT64_MAX)});
  });
  if (!to) return datums;
  // The conversions from each station's datum to the one asked for, and
  // the first row among them whose factor is no conversion.
  std::vector<std::vector<double>> factors(stations.size());
  std::vector<std::string> bad(stations.size());
  db.read_datum_conversions(stations, [&](const DatumConversionRow& row) {
    if (row.station < 0) return;
    const auto k = static_cast<std::size_t>(row.station);
    // A station without a datum matches no row here, as an empty optional equals no number.
    if (datums[k].id != row.DATUM_ID_FROM || row.DATUM_ID_TO != *to) return;
    // The factor is stored even when the row turns out bad. That does no harm, because the loop at
    // the end looks at bad before it looks at factors.
    factors[k].push_back(row.CONVERSION_FACTOR);
    if (!bad[k].empty()) return;
    const std::string the_row = "STN_DATUM_CONVERSION's row of its datum, " +
                                datum_text(row.DATUM_ID_FROM, names) + ", to " +
                                datum_text(row.DATUM_ID_TO, names) + " has CONVERSION_FACTOR ";
    if (!row.not_a_number.empty()) {
      bad[k] = the_row + row.not_a_number + ", which is not a number";
    } else if (!(std::fabs(row.CONVERSION_FACTOR) <= kLargestConversion)) {
      // The negated comparison above also brings NaN here, which a plain "greater than" would let
      // through. 12000 is shown as "12000 m", an infinite factor without the unit.
      char factor[32];
      std::snprintf(factor, sizeof factor, "%g", row.CONVERSION_FACTOR);
      bad[k] = the_row + factor + (std::isfinite(row.CONVERSION_FACTOR) ? " m" : "") +
               ", which is no conversion of one datum to another (at most 10000 m either way)";
    }
  });
  // The order of the tests matters: a station already in the target datum needs no conversion row,
  // so a bad one does not count against it, while otherwise one bad row outweighs good ones.
  for (std::size_t k = 0; k < datums.size(); ++k) {
    LevelDatum& d = datums[k];
    d.to = *to;
    if (!d.id) {
      d.problem = "STATIONS gives no datum of its levels";
    } else if (*d.id == *to) {
      // Already in the datum asked for: nothing to convert.
    } else if (!bad[k].empty()) {
      d.problem = bad[k];
      d.bad_row = true;
    } else if (factors[k].empty()) {
      d.problem = "STN_DATUM_CONVERSION has no conversion of its datum, " +
                  datum_text(*d.id, names) + ", to " + datum_text(*to, names);
    } else {
      d.converted = true;
      d.offset = factors[k].front();
      // Repeated rows are fine if they agree exactly: 1.5 twice passes, 1.5 and 1.6 give a
      // problem.
      for (double f : factors[k])
        if (f != d.offset)
          d.problem = "STN_DATUM_CONVERSION has conversions of its datum, " +
                      datum_text(*d.id, names) + ", to " + datum_text(*to, names) +
                      " by different factors";
    }
  }
  return datums;
}

}  // namespace zarvo::hydat
