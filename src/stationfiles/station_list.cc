/*
 * Turns identifiers into a list of distinct stations and finds a station's place in such a list by
 * its key. read_rules_stations checks the fourth value of each row and passes what it collected
 * through without_repeats; StationIndex hashes the keys of the list it is given into a table that
 * find probes. Both compare through station_key, so they agree on which spellings are one station.
 * Bad input in the table ends the run through fail, so a caller never gets a partial list.
 */
#include "stationfiles/station_list.h"

#include <cerrno>
#include <optional>
#include <set>

#include "base/run_end.h"
#include "base/text.h"
#include "io/file_units.h"
#include "io/records.h"
#include "lakes/table_form.h"
#include "port/platform.h"
#include "textio/free_form_in.h"

namespace zarvo::stationfiles {

// Compares byte ranges, so the locale has no say: a blank, a slash, a dot or a byte outside ASCII
// gives false, as does an empty identifier.
bool is_station_id(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

std::string not_a_station_id(std::string_view id) {
  return "'" + std::string(id) +
         "' is not a station identifier (HYDAT's are letters and digits); nothing was written";
}

std::vector<std::string> read_rules_stations(std::string_view name) {
  io::FolderCache folders;
  std::optional<std::string> path = folders.find(name);
  int fd = path ? port::open_read(*path) : -1;
  if (fd < 0) {
    const int err = path ? errno : ENOENT;
    fail(name, err == EISDIR ? std::string("cannot open: it is a folder")
                             : "cannot open: " + port::error_text(err));
  }
  io::LineReader file(fd, std::string(name), true);
  // A table saved by a spreadsheet (semicolons, every cell quoted) is read
  // as the same table written plainly.
  lakes::TableRecords in(file);

  std::vector<std::string> ids;
  std::string_view record;
  int status = in.next(record);  // the header, whatever it holds
  while (status == io::kStatusOk && (status = in.next(record)) == io::kStatusOk) {
    // Each row is read on its own, so a short row cannot take values from
    // the next one.
    io::TextRecord row(record);
    Text<64> x, y, number, id(std::string_view{});
    textio::ReadResult r = textio::read_free(row, {x, y, number, id});
    if (r.done == 0 && r.outcome == textio::ReadOutcome::kEnd) continue;  // a blank line
    if (id.all_blank()) fail(place(in.name(), in.line()), "no station identifier in column 4");
    if (!is_station_id(without_blanks(id.trimmed())))
      fail(place(in.name(), in.line()), not_a_station_id(id.trimmed()));
    // Blanks that are still around the identifier come off in without_repeats below.
    ids.emplace_back(id.trimmed());
  }
  if (status > 0) fail(place(in.name(), in.line() + 1), "read failed: " + port::error_text(status));
  return without_repeats(ids);
}

std::string_view without_blanks(std::string_view id) {
  const std::size_t first = id.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return id.substr(first, id.find_last_not_of(" \t") - first + 1);
}

std::string station_key(std::string_view id) {
  std::string key(without_blanks(id));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// The key decides what a repeat is, but the first spelling is what stays: " 05aa008" followed by
// "05AA008 " gives just "05aa008".
std::vector<std::string> without_repeats(const std::vector<std::string>& ids) {
  std::vector<std::string> kept;
  std::set<std::string> seen;
  kept.reserve(ids.size());
  for (const std::string& id : ids)
    if (seen.insert(station_key(id)).second) kept.emplace_back(without_blanks(id));
  return kept;
}

namespace {

// FNV-1a, as the key is made.
constexpr uint32_t kHashStart = 2166136261u;
// key_hash and StationIndex::find share this step, so a key hashed while it is being made gets the
// same number as a finished one.
constexpr uint32_t hash_step(uint32_t h, char c) {
  return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}

uint32_t key_hash(std::string_view key) {
  uint32_t h = kHashStart;
  for (char c : key) h = hash_step(h, c);
  return h;
}

}  // namespace

StationIndex::StationIndex(const std::vector<std::string>& ids) : ids_(ids) {
  // A power of two lets a mask pick the slot, and twice the number of identifiers leaves empty
  // slots to end every probe: 9 identifiers give 32 slots.
  std::size_t size = 16;
  while (size < 2 * ids.size()) size *= 2;
  slots_.assign(size, -1);
  for (const std::string& id : ids) {
    keys_.push_back(station_key(id));
    const uint32_t h = key_hash(keys_.back());
    // The repeat keeps its entry in keys_ all the same, so that places in keys_ and in ids_ stay
    // equal.
    if (find_key(keys_.back(), h) >= 0) continue;  // a repeat: the first one counts
    std::size_t i = h & (size - 1);
    while (slots_[i] >= 0) i = (i + 1) & (size - 1);
    slots_[i] = static_cast<int>(keys_.size() - 1);
  }
}

// Entries are never removed, so the first empty slot on the way proves that the key is absent.
int StationIndex::find_key(std::string_view key, uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i] >= 0; i = (i + 1) & mask)
    if (keys_[static_cast<std::size_t>(slots_[i])] == key) return slots_[i];
  return -1;
}

int StationIndex::find(std::string_view hydat_id) const {
  // HYDAT's identifiers are short and without blanks: the key is made on
  // the stack, hashed as it is made.
  char buf[32];
  const bool blank_ends =
      !hydat_id.empty() && (hydat_id.front() == ' ' || hydat_id.front() == '\t' ||
                            hydat_id.back() == ' ' || hydat_id.back() == '\t');
  // Longer identifiers would overrun buf, and blanks at the ends must come off before hashing, so
  // both go through station_key.
  if (hydat_id.size() > sizeof buf || blank_ends) {
    const std::string key = station_key(hydat_id);
    return find_key(key, key_hash(key));
  }
  uint32_t h = kHashStart;
  for (std::size_t i = 0; i < hydat_id.size(); ++i) {
    const char c = hydat_id[i];
    buf[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    h = hash_step(h, buf[i]);
  }
  return find_key(std::string_view(buf, hydat_id.size()), h);
}
}  // namespace zarvo::stationfiles
