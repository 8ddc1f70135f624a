// Finding a file by its composed name: the exact name, else the one name of
// its folder that matches without regard to letter case (station files
// exported on Windows keep whatever case the user gave them).
#ifndef ZARVO_IO_FOLDER_LOOKUP_H_
#define ZARVO_IO_FOLDER_LOOKUP_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::io {

/// Folders listed for case-insensitive lookups, kept for the run.
class FolderCache {
 public:
  /// The local path of an existing file or folder named `composed`: the exact
  /// name, else the unique case-insensitive match in its folder.
  std::optional<std::string> find(std::string_view composed);

 private:
  std::map<std::string, std::vector<std::string>> folders_;
};

}  // namespace zarvo::io

#endif  // ZARVO_IO_FOLDER_LOOKUP_H_
