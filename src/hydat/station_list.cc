/*
 * Collects the fourth value of each row after the header, then drops repeats with the filter that
 * is also open to callers. Problems are reported through fail(), with a line number once reading
 * has begun.
 */
#include "hydat/station_list.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "io/file_units.h"
#include "port/platform.h"
#include "textio/free_form_in.h"
#include "io/records.h"
#include "base/run_end.h"
#include "base/text.h"

namespace zarvo::hydat {

std::vector<std::string> read_rules_stations(std::string_view name) {
  io::FolderCache folders;
  std::optional<std::string> path = folders.find(name);
  int fd = path ? port::open_read(*path) : -1;
  if (fd < 0) {
    // errno tells something only if an open was tried; a name that was not found counts as ENOENT.
    const int err = path ? errno : ENOENT;
    fail(name, err == EISDIR ? std::string("cannot open: it is a folder")
                             : std::string("cannot open: ") + std::strerror(err));
  }
  io::LineReader in(fd, std::string(name), true);

  std::vector<std::string> ids;
  std::string_view record;
  int status = in.next(record);  // the header, whatever it holds
  // A failed header read skips the loop, and the last status is kept for the check after it.
  while (status == io::kStatusOk && (status = in.next(record)) == io::kStatusOk) {
    // Each row is read on its own, so a short row cannot take values from
    // the next one.
    io::TextRecord row(record);
    Text<64> x, y, number, id(std::string_view{});
    textio::ReadResult r = textio::read_free(row, {x, y, number, id});
    if (r.done == 0 && r.outcome == textio::ReadOutcome::kEnd) continue;  // a blank line
    if (id.all_blank())
      fail(place(in.name(), in.line()), "no station identifier in column 4");
    ids.emplace_back(id.trimmed());
  }
  if (status > 0)
    fail(place(in.name(), in.line() + 1), std::string("read failed: ") + std::strerror(status));
  return without_repeats(ids);
}

std::vector<std::string> without_repeats(const std::vector<std::string>& ids) {
  std::vector<std::string> kept;
  // The views point into `ids`, which outlives the set and is not changed. Comparison is exact, so
  // 02bb002 and 02BB002 both stay.
  std::set<std::string_view> seen;
  kept.reserve(ids.size());
  for (const std::string& id : ids)
    if (seen.insert(id).second) kept.push_back(id);
  return kept;
}

}  // namespace zarvo::hydat
