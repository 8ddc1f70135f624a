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

}  // namespace zarvo::io

#endif  // ZARVO_IO_FOLDER_LOOKUP_H_
