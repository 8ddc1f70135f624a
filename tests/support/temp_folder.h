// Test support: a fresh folder for a test, and the working folder set to
// one for a while.
#ifndef ZARVO_TESTS_SUPPORT_TEMP_FOLDER_H_
#define ZARVO_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zarvo::test {

namespace fs = std::filesystem;

/// A new folder in the system's folder for temporary files, named after
/// `prefix`; removed with all it holds when the object goes.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "zarvo-test") {
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp " + tmpl);
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

  /// Writes `text` into the file `name` of the folder (its folders made).
  void write(const fs::path& name, std::string_view text) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  /// The bytes of the file `name` of the folder (empty when it is missing).
  std::string read(const fs::path& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path path_;
};

/// While it lives, `folder` is the working folder.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

}  // namespace zarvo::test

#endif  // ZARVO_TESTS_SUPPORT_TEMP_FOLDER_H_
