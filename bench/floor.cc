// The I/O floor of a zarvo run: the least any program can do with the same
// bytes. It reads every input file once and writes files of the sizes zarvo
// wrote, in the folder given, with the same 1 MiB reads and writes.
//
//   zarvo_floor [--fresh] INPUT_LIST OUTPUT_FOLDER SIZE...
//
// INPUT_LIST holds one path per line. One output file is written per SIZE
// (bytes), named out0, out1, ... Prints the bytes read and written.
//
// An existing output file is emptied and rewritten, as a plain program does.
// With --fresh, each file is written under a temporary name and renamed over
// the earlier one, as zarvo replaces its files: a new file each time, and the
// earlier one removed by the rename.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBlock = 1 << 20;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "zarvo_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const bool fresh = argc > 1 && std::strcmp(argv[1], "--fresh") == 0;
  if (fresh) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: zarvo_floor [--fresh] INPUT_LIST OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  std::unique_ptr<char[]> buf(new char[kBlock]);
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
  for (std::size_t i = 0; i < kBlock; ++i) buf[i] = (i % 60 >= 58) ? "\r\n"[i % 60 - 58] : '7';
  for (int a = 3; a < argc; ++a) {
    unsigned long long size = std::strtoull(argv[a], nullptr, 10);
    std::string out = std::string(argv[2]) + "/out" + std::to_string(a - 3);
    std::string temp = std::string(argv[2]) + "/.out" + std::to_string(a - 3) + ".tmp";
    const std::string& target = fresh ? temp : out;
    int fd = fresh ? ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                   : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) die(target);
    while (size > 0) {
      std::size_t n = size < kBlock ? static_cast<std::size_t>(size) : kBlock;
      ssize_t k = ::write(fd, buf.get(), n);
      if (k < 0) die(target);
      size -= static_cast<unsigned long long>(k);
      written += static_cast<unsigned long long>(k);
    }
    if (::close(fd) != 0) die(target);
    if (fresh && std::rename(temp.c_str(), out.c_str()) != 0) die(out);
  }
  std::printf("read %llu bytes, wrote %llu bytes\n", read_bytes, written);
  return 0;
}
