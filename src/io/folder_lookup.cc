/*
 * Resolves composed names to local paths and searches a folder tree for data folders. A lookup
 * probes the exact path first and reads the folder's listing only when that is missing; the
 * listing is then kept and shared with names(). The tree search goes level by level and runs the
 * same lookup in each folder whose trailing names match.
 */
#include "io/folder_lookup.h"

#include <algorithm>
#include <cerrno>

#include "port/platform.h"

namespace zarvo::io {
namespace {

// Folds only ASCII letters, whatever the locale: other bytes must match exactly, so accented
// capitals do not match their small forms.
std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return l;
}

}  // namespace

FolderCache::Listing& FolderCache::listing(const std::string& folder) {
  auto it = folders_.find(folder);
  if (it != folders_.end()) return it->second;
  // A std::map keeps references to its entries valid as others are added, so callers may hold the
  // result while more folders are listed.
  Listing& l = folders_[folder];
  l.names = port::list_folder(folder);
  l.by_lower.reserve(l.names.size());
  for (std::size_t k = 0; k < l.names.size(); ++k) {
    auto [at, added] = l.by_lower.emplace(lower(l.names[k]), k);
    // With "A.txt" and "a.TXT", the second emplace fails and the entry becomes kMany; a third
    // spelling leaves it so.
    if (!added) at->second = kMany;
  }
  return l;
}

const std::vector<std::string>& FolderCache::names(const std::string& folder) {
  return listing(folder).names;
}

std::optional<std::string> FolderCache::find(std::string_view composed) {
  std::string path = port::native_path(composed);
  if (path.empty()) return std::nullopt;
  bool folder_found = false;
  int err = port::probe(path, folder_found);
  if (err == 0) return path;
  // Only a missing name goes on to the listing; another error, such as a denied permission, counts
  // as not found.
  if (err != ENOENT) return std::nullopt;
  std::string folder, name;
  port::split_path(path, folder, name);
  if (name.empty()) return std::nullopt;
  const Listing& l = listing(folder);
  auto match = l.by_lower.find(lower(name));
  // None, or more than one: none is meant.
  if (match == l.by_lower.end() || match->second == kMany) return std::nullopt;
  return port::join_path(folder, l.names[match->second]);
}

std::vector<std::string> folders_below(const std::string& top, int depth,
                                       const std::vector<std::string>& path,
                                       const std::vector<std::string>& files,
                                       std::size_t most_entries) {
  std::vector<std::string> found;
  // Each folder with the lower-case names of the path that lead to it.
  struct Place {
    std::string folder;
    std::vector<std::string> names;
  };
  // The search starts from top with no names, so top itself is never a candidate.
  std::vector<Place> level{{top, {}}};
  std::size_t listed = 0;
  std::vector<std::string> wanted;
  for (const std::string& p : path) wanted.push_back(lower(p));
  for (int d = 1; d <= depth && !level.empty(); ++d) {
    std::vector<Place> next;
    for (const Place& at : level) {
      std::vector<std::string> names = port::list_folder(at.folder);
      listed += names.size();
      // The whole listing counts before any of its names is looked at; folders found so far are
      // still returned.
      if (listed > most_entries) return found;
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        if (name.empty() || name[0] == '.') continue;
        const std::string sub = at.folder == "." ? name : port::join_path(at.folder, name);
        if (!port::plain_folder(sub)) continue;
        Place place{sub, at.names};
        place.names.push_back(lower(name));
        // The size test keeps the iterator in range. Wanted {"resrl", "wsc_data"} matches {"old",
        // "resrl", "wsc_data"} but not {"wsc_data"}.
        if (place.names.size() >= wanted.size() &&
            std::equal(wanted.begin(), wanted.end(), place.names.end() - wanted.size())) {
          FolderCache in;
          for (const std::string& f : files) {
            if (!in.find(port::join_path(sub, f))) continue;
            found.push_back(sub);
            // One file is enough, and stopping here keeps sub from being listed twice.
            break;
          }
        }
        if (d < depth) next.push_back(std::move(place));
      }
    }
    level = std::move(next);
  }
  return found;
}

}  // namespace zarvo::io
