// What the fuzz targets share: a private folder tree to run in, whole-file
// writes, and a file descriptor that holds a byte string.
#ifndef ZARVO_FUZZ_FUZZ_SUPPORT_H_
#define ZARVO_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo::fuzz {

/// Creates, once per process, a fresh folder under $TMPDIR (or /tmp) with a
/// project tree proj/resrl/WSC_data and the six output folders beside it,
/// makes WSC_data the working folder, and removes the whole tree when the
/// process exits normally. scripts/fuzz.sh runs every target with TMPDIR set
/// to a folder it removes itself, so that a crash or a time-out leaves
/// nothing behind either.
void enter_project_tree();

/// Writes (or replaces) a file in the working folder; aborts on failure,
/// since a target that cannot set up its input would test nothing.
void put_file(const char* name, std::string_view content);
/// Removes a file of the working folder if it is there.
void drop_file(const char* name);

/// A descriptor open for reading at the start of an in-memory file that
/// holds `bytes`; the caller closes it (or hands it to a LineReader).
int memory_fd(const uint8_t* bytes, std::size_t size);

/// Consumes bytes from the front of the input.
struct Input {
  const uint8_t* data;
  std::size_t size;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::string_view rest() const { return {reinterpret_cast<const char*>(data), size}; }
};

}  // namespace zarvo::fuzz

#endif  // ZARVO_FUZZ_FUZZ_SUPPORT_H_
