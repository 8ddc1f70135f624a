// Finding a file by its composed name: the exact name, else the one name of
// its folder that matches without regard to letter case (station files
// exported on Windows keep whatever case the user gave them).
#ifndef ZARVO_IO_FOLDER_LOOKUP_H_
#define ZARVO_IO_FOLDER_LOOKUP_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarvo::io {

/// Folders listed for case-insensitive lookups, kept for the run: a folder
/// is read once, at the first name missing there, and its names are found
/// through an index by their lower-case spelling, so that a thousand lakes
/// in a folder of a hundred thousand files cost one reading of it.
///
/// The exact name is always looked for afresh, so a file made under its
/// composed name after the folder was read (by the user or by the run) is
/// found. Only the case-insensitive match comes from the listing: a name
/// that differs in letter case and appears later is not seen (as if it came
/// after the run had read that file), and a listed file that is gone when
/// it is opened is missing, as it would be a moment later.
class FolderCache {
 public:
  /// The local path of an existing file or folder named `composed`: the exact
  /// name, else the unique case-insensitive match in its folder.
  std::optional<std::string> find(std::string_view composed);

  /// The names in `folder` as the cache read them (read now when it has not
  /// been yet).
  const std::vector<std::string>& names(const std::string& folder);

 private:
  struct Listing {
    std::vector<std::string> names;
    // Lower-case spelling to the place of its one name in `names`, or
    // kMany when two or more names share it.
    std::unordered_map<std::string, std::size_t> by_lower;
  };
  static constexpr std::size_t kMany = static_cast<std::size_t>(-1);
  Listing& listing(const std::string& folder);

  std::map<std::string, Listing> folders_;
};

/// The folders below `top` (local paths, shortest first, then in name
/// order) at most `depth` levels down whose last names are `path` (compared
/// without regard to letter case, `{"resrl", "WSC_data"}`) and that hold a
/// file of one of `files` (found as FolderCache finds one). The walk goes
/// into no link to a folder and no hidden folder (a name that begins with a
/// dot), and gives up past `most_entries` names listed in all: a search
/// near the working folder, never a crawl of a disk.
std::vector<std::string> folders_below(const std::string& top, int depth,
                                       const std::vector<std::string>& path,
                                       const std::vector<std::string>& files,
                                       std::size_t most_entries);

}  // namespace zarvo::io

#endif  // ZARVO_IO_FOLDER_LOOKUP_H_
