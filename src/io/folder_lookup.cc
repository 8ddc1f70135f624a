/*
 * Resolves a composed name to a local path. find() probes the exact path first, and only when that
 * is missing compares the name with the folder's listing, ignoring case. Only the last part of the
 * path is matched this way.
 */
#include "io/folder_lookup.h"

#include <cerrno>

#include "port/platform.h"

namespace zarvo::io {
namespace {

// Folds ASCII letters only; other bytes must match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string> FolderCache::find(std::string_view composed) {
  std::string path = port::native_path(composed);
  if (path.empty()) return std::nullopt;
  bool folder_found = false;
  int err = port::probe(path, folder_found);
  if (err == 0) return path;
  if (err != ENOENT) return std::nullopt;
  std::string folder, name;
  port::split_path(path, folder, name);
  if (name.empty()) return std::nullopt;
  auto it = folders_.find(folder);
  // The listing is kept, so a file created later is found only by its exact name.
  if (it == folders_.end()) it = folders_.emplace(folder, port::list_folder(folder)).first;
  const std::string* match = nullptr;
  for (const std::string& n : it->second) {
    if (!same_ignoring_case(n, name)) continue;
    if (match) return std::nullopt;  // more than one: none is meant
    match = &n;
  }
  if (!match) return std::nullopt;
  return port::join_path(folder, *match);
}

}  // namespace zarvo::io
