// The I/O floor of a zarvo run: the least any program can do with the same
// bytes. It reads every input file once and writes files of the sizes zarvo
// wrote, in the folder given, with the same 1 MiB reads and writes (from and
// into a page-aligned buffer), on one thread.
//
//   zarvo_floor [--fresh] INPUT_LIST OUTPUT_FOLDER SIZE...
//   zarvo_floor --durable INPUT_LIST OUTPUT_FOLDER SIZE... -- SIZE...
//
// INPUT_LIST holds one path per line. One output file is written per SIZE
// (bytes), named out0, out1, ... Prints the bytes read and written.
//
// An existing output file is emptied and rewritten, as a plain program does.
// With --fresh, each file is written under a temporary name and renamed over
// the earlier one, as zarvo replaces its files: a new file each time, and the
// earlier one removed by the rename.
//
// With --durable, what a durable run must do at the least: the files of the
// sizes before `--` (the run log, the console's output) are written as fresh
// files (any earlier one of the same name is to be removed beforehand, as
// zarvo sets its earlier log aside and removes it on a thread of its own),
// and those after it (the yearly files) each under a temporary name, its
// writeback started as soon as it is written; then each is synced and
// renamed over the earlier one, and the folder synced, as zarvo replaces its
// yearly files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "zarvo_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// A page-aligned block: the kernel's copies in read() and write() are
// fastest when the user's buffer has the page offset of the file's data.
char* aligned_block() {
  void* p = nullptr;
  if (::posix_memalign(&p, 4096, kBlock) != 0) {
    errno = ENOMEM;
    die("a buffer");
  }
  return static_cast<char*>(p);
}

void write_all(int fd, const char* buf, unsigned long long size, const std::string& name,
               unsigned long long& written) {
  while (size > 0) {
    std::size_t n = size < kBlock ? static_cast<std::size_t>(size) : kBlock;
    ssize_t k = ::write(fd, buf, n);
    if (k < 0) die(name);
    size -= static_cast<unsigned long long>(k);
    written += static_cast<unsigned long long>(k);
  }
}

void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) die(folder);
  ::close(fd);
}

// The fresh files, then the replaced ones, synced and renamed.
void write_durable(const char* folder, char** sizes, int count, const char* buf,
                   unsigned long long& written) {
  int a = 0;
  std::vector<std::pair<int, std::string>> replaced;
  bool yearly = false;
  for (; a < count; ++a) {
    if (std::strcmp(sizes[a], "--") == 0) {
      yearly = true;
      continue;
    }
    unsigned long long size = std::strtoull(sizes[a], nullptr, 10);
    std::string out = std::string(folder) + "/out" + std::to_string(a);
    std::string temp = std::string(folder) + "/.out" + std::to_string(a) + ".tmp";
    const std::string& target = yearly ? temp : out;
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) die(target);
    write_all(fd, buf, size, target, written);
    if (!yearly) {
      if (::close(fd) != 0) die(target);
      continue;
    }
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    replaced.emplace_back(fd, std::to_string(a));
  }
  for (const auto& [fd, n] : replaced) {
    std::string out = std::string(folder) + "/out" + n;
    std::string temp = std::string(folder) + "/.out" + n + ".tmp";
    if (::fdatasync(fd) != 0) die(temp);
    if (std::rename(temp.c_str(), out.c_str()) != 0) die(out);
    if (::close(fd) != 0) die(out);
  }
  sync_folder(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const bool fresh = argc > 1 && std::strcmp(argv[1], "--fresh") == 0;
  const bool durable = argc > 1 && std::strcmp(argv[1], "--durable") == 0;
  if (fresh || durable) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: zarvo_floor [--fresh] INPUT_LIST OUTPUT_FOLDER SIZE...\n"
                 "       zarvo_floor --durable INPUT_LIST OUTPUT_FOLDER SIZE... -- SIZE...\n");
    return 2;
  }
  std::unique_ptr<char, decltype(&std::free)> buf(aligned_block(), &std::free);
  unsigned long long read_bytes = 0, written = 0;

  std::FILE* list = std::fopen(argv[1], "r");
  if (!list) die(argv[1]);
  char path[4096];
  while (std::fgets(path, sizeof path, list)) {
    std::size_t n = std::strlen(path);
    while (n > 0 && (path[n - 1] == '\n' || path[n - 1] == '\r')) path[--n] = '\0';
    if (n == 0) continue;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) die(path);
    for (;;) {
      ssize_t k = ::read(fd, buf.get(), kBlock);
      if (k < 0) die(path);
      if (k == 0) break;
      read_bytes += static_cast<unsigned long long>(k);
    }
    ::close(fd);
  }
  std::fclose(list);

  // Text-like bytes, so nothing below could treat the data specially.
  for (std::size_t i = 0; i < kBlock; ++i)
    buf.get()[i] = (i % 60 >= 58) ? "\r\n"[i % 60 - 58] : '7';
  if (durable) {
    write_durable(argv[2], argv + 3, argc - 3, buf.get(), written);
    std::printf("read %llu bytes, wrote %llu bytes\n", read_bytes, written);
    return 0;
  }
  for (int a = 3; a < argc; ++a) {
    unsigned long long size = std::strtoull(argv[a], nullptr, 10);
    std::string out = std::string(argv[2]) + "/out" + std::to_string(a - 3);
    std::string temp = std::string(argv[2]) + "/.out" + std::to_string(a - 3) + ".tmp";
    const std::string& target = fresh ? temp : out;
    int fd = fresh ? ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                   : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) die(target);
    write_all(fd, buf.get(), size, target, written);
    if (::close(fd) != 0) die(target);
    if (fresh && std::rename(temp.c_str(), out.c_str()) != 0) die(out);
  }
  std::printf("read %llu bytes, wrote %llu bytes\n", read_bytes, written);
  return 0;
}
