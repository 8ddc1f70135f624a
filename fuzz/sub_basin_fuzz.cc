// The sub-basin lake list over a rules table of 0 to 63 lakes (the first
// byte). The list is taken as it stands or refused with a stop; when it is
// taken, every output position names a lake of the table and there are no
// more positions than lakes.
#include <cstdlib>

#include "base/run_end.h"
#include "fuzz_support.h"
#include "io/records.h"
#include "lakes/lake_table.h"
#include "lakes/sub_basin.h"

using namespace zarvo;

namespace {

struct NoEcho final : lakes::ListEvents {
  void entry_read(int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const int32_t lakes = in.byte() % 64;
  io::LineReader list(fuzz::memory_fd(in.data, in.size), lakes::kSubBasinFile, true);
  lakes::LakeTable table = lakes::create_lake_table(lakes);
  NoEcho events;
  try {
    lakes::read_sub_basin_list(list, lakes::kSubBasinFile, table, events);
  } catch (const RunEnd& end) {
    if (end.status != kExitStop) std::abort();
    return 0;
  }
  if (table.lake_count < 0 || table.lake_count > table.lakes) std::abort();
  for (int32_t j = 1; j <= table.lake_count; ++j) {
    int32_t k = table.NEW_LAKE[lakes::LakeTable::at(j)];
    if (k < 1 || k > table.lakes) std::abort();
  }
  return 0;
}
