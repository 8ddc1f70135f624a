#include "io/folder_lookup.h"

#include <cerrno>

#include "port/platform.h"

namespace zarvo::io {
namespace {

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
  Listing& l = folders_[folder];
  l.names = port::list_folder(folder);
  l.by_lower.reserve(l.names.size());
  for (std::size_t k = 0; k < l.names.size(); ++k) {
    auto [at, added] = l.by_lower.emplace(lower(l.names[k]), k);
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

}  // namespace zarvo::io
