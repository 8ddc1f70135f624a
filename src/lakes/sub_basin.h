// The optional sub-basin lake list, "sub_basin_lakes.txt": one lake number
// per record, in output order; only the first value of a record counts
// (doc/formats.md).
#ifndef ZARVO_LAKES_SUB_BASIN_H_
#define ZARVO_LAKES_SUB_BASIN_H_

#include <cstdint>
#include <string>

#include "io/records.h"
#include "lakes/lake_table.h"

namespace zarvo::lakes {

inline constexpr const char* kSubBasinFile = "sub_basin_lakes.txt";

/// What the list's reader tells as it goes.
class ListEvents {
 public:
  virtual ~ListEvents() = default;
  /// An entry was read, before it is checked against the table.
  virtual void entry_read(int32_t VALUE_LAKE) = 0;
};

/// Fills NEW_LAKE and lake_count of `table` from the records of the list
/// (`list_path`, its local path, is what the note of a read error names).
/// An entry that is not a lake number of the table, or one more entry than
/// the table has lakes, stops the run with a line naming the file, line and
/// entry.
void read_sub_basin_list(io::RecordSource& records, const std::string& list_path, LakeTable& table,
                         ListEvents& events);

/// Without a list: every lake, in table order.
void take_every_lake(LakeTable& table);

}  // namespace zarvo::lakes

#endif  // ZARVO_LAKES_SUB_BASIN_H_
