#include "port/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zarvo::port {
namespace {

namespace fs = std::filesystem;

// A fresh folder, removed with what it holds; its names as local paths.
struct Folder {
  test::TempFolder folder{"zarvo-platform"};
  const fs::path path = folder.path();
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

std::string contents(const std::string& path) {
  int fd = open_read(path);
  EXPECT_GE(fd, 0) << path;
  std::string all;
  char buf[3];  // small, so that reads come in pieces
  for (std::ptrdiff_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    all.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(close(fd), 0);
  return all;
}

void put(const std::string& path, bool fresh, const std::string& text) {
  int fd = open_write(path, fresh);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<std::ptrdiff_t>(text.size()));
  ASSERT_EQ(close(fd), 0);
}

TEST(Platform, ComposedPathsUseTheLocalSeparator) {
  EXPECT_EQ(native_path("..\\..\\resrl\\19990101_rel.tb0"), "../../resrl/19990101_rel.tb0");
  EXPECT_EQ(native_path("lake_rules.csv"), "lake_rules.csv");
  EXPECT_TRUE(is_separator(separator()));
  EXPECT_FALSE(is_separator('.'));
}

TEST(Platform, ProbeTellsFilesFoldersAndNothing) {
  Folder d;
  put(d / "a.csv", true, "x");
  bool folder = true;
  EXPECT_EQ(probe(d / "a.csv", folder), 0);
  EXPECT_FALSE(folder);
  EXPECT_EQ(probe(d.path.string(), folder), 0);
  EXPECT_TRUE(folder);
  EXPECT_EQ(probe(d / "missing.csv", folder), ENOENT);
  std::vector<std::string> names = list_folder(d.path.string());
  EXPECT_NE(std::find(names.begin(), names.end(), "a.csv"), names.end());
  EXPECT_TRUE(list_folder(d / "missing").empty());
}

TEST(Platform, OpeningFilesToReadAndWrite) {
  Folder d;
  errno = 0;
  EXPECT_EQ(open_read(d.path.string()), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(open_read(d / "missing.csv"), -1);
  EXPECT_EQ(errno, ENOENT);

  // Bytes go out as given: CR LF and a bare LF stay what they are.
  put(d / "out.txt", true, "one\r\ntwo\n");
  EXPECT_EQ(contents(d / "out.txt"), "one\r\ntwo\n");
  // A fresh file is never one that exists; otherwise the file is emptied.
  EXPECT_EQ(open_write(d / "out.txt", true), -1);
  EXPECT_EQ(errno, EEXIST);
  put(d / "out.txt", false, "3");
  EXPECT_EQ(contents(d / "out.txt"), "3");
}

TEST(Platform, OnlyRegularFilesAreOpenedToRead) {
  Folder d;
  // A pipe that no one writes: the open does not wait for a writer.
  ASSERT_EQ(::mkfifo((d / "pipe.csv").c_str(), 0644), 0);
  errno = 0;
  EXPECT_EQ(open_read(d / "pipe.csv"), -1);
  EXPECT_EQ(errno, kNotAFile);
  EXPECT_EQ(open_read("/dev/zero"), -1);  // a device
  EXPECT_EQ(errno, kNotAFile);
  EXPECT_EQ(error_text(kNotAFile), "not a regular file");
  EXPECT_EQ(error_text(ENOENT), std::strerror(ENOENT));
  put(d / "file.csv", true, "12345");
  bool folder = true;
  uint64_t size = 0;
  EXPECT_EQ(probe(d / "file.csv", folder, &size), 0);
  EXPECT_EQ(size, 5u);
  // A regular file reads as usual (and blocks as usual: no O_NONBLOCK left).
  EXPECT_EQ(contents(d / "file.csv"), "12345");
}

TEST(Platform, SyncsAndRandomNumbers) {
  Folder d;
  int fd = open_write(d / "f", true);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write_all(fd, "x", 1), 0);
  EXPECT_EQ(sync_file(fd), 0);
  EXPECT_EQ(close(fd), 0);
  EXPECT_EQ(sync_folder(d.path.string()), 0);
  EXPECT_EQ(sync_folder(d / "missing"), ENOENT);
  EXPECT_NE(random_number(), random_number());
  EXPECT_EQ(real_path(d.path.string()), fs::canonical(d.path).string());
}

TEST(Platform, ALockFileIsHeldByOneProcessAtATime) {
  Folder d;
  const std::string path = d / ".lock";
  int fd = -1;
  unsigned long holder = 7;
  ASSERT_EQ(lock_file(path, fd, holder), 0);
  EXPECT_GE(fd, 0);
  // Another process is told who holds it.
  auto other = [&] {
    pid_t pid = ::fork();
    if (pid == 0) {
      int other_fd = -1;
      unsigned long other_holder = 0;
      int err = lock_file(path, other_fd, other_holder);
      _exit(err == 0                                                                   ? 0
            : err == EAGAIN && other_holder == static_cast<unsigned long>(::getppid()) ? 1
                                                                                       : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(other(), 1);
  unlock_file(path, fd);
  bool folder;
  EXPECT_EQ(probe(path, folder), ENOENT);
  EXPECT_EQ(other(), 0);  // and takes it once it is free
  EXPECT_EQ(lock_file(d / "missing/.lock", fd, holder), ENOENT);
}

TEST(Platform, ReplaceTakesThePlaceOfAnExistingFile) {
  Folder d;
  put(d / "target.tb0", true, "old");
  put(d / "new.tmp", true, "new");
  EXPECT_EQ(replace(d / "new.tmp", d / "target.tb0"), 0);
  EXPECT_EQ(contents(d / "target.tb0"), "new");
  bool folder;
  EXPECT_EQ(probe(d / "new.tmp", folder), ENOENT);
  EXPECT_EQ(replace(d / "new.tmp", d / "target.tb0"), ENOENT);
  remove(d / "target.tb0");
  EXPECT_EQ(probe(d / "target.tb0", folder), ENOENT);
}

TEST(Platform, MappedMemoryIsZeroedWritableAndWhole) {
  // Sizes below a page, across page and large-page ends: every byte of each
  // is there, starts at zero and keeps what is written.
  for (std::size_t bytes : {std::size_t{1}, std::size_t{4097}, (std::size_t{3} << 20) + 5}) {
    auto* p = static_cast<unsigned char*>(map_memory(bytes));
    ASSERT_NE(p, nullptr) << bytes;
    EXPECT_TRUE(std::all_of(p, p + bytes, [](unsigned char c) { return c == 0; })) << bytes;
    for (std::size_t k = 0; k < bytes; ++k) p[k] = static_cast<unsigned char>(k % 251);
    bool kept = true;
    for (std::size_t k = 0; k < bytes; ++k) kept = kept && p[k] == k % 251;
    EXPECT_TRUE(kept) << bytes;
    unmap_memory(p, bytes);
  }
}

TEST(Platform, ClockReadingShape) {
  ClockReading c = read_clock();
  ASSERT_EQ(c.CDAY.size(), 8u);
  ASSERT_EQ(c.TIME.size(), 10u);
  EXPECT_EQ(c.TIME[6], '.');
  for (std::size_t k = 0; k < 10; ++k) {
    if (k == 6) continue;
    EXPECT_TRUE(c.TIME[k] >= '0' && c.TIME[k] <= '9') << c.TIME;
  }
  EXPECT_GE(std::stoi(c.CDAY.substr(0, 4)), 2000);
  EXPECT_GT(memory_available(), 0u);
}

// The conversions at the Windows boundary: every character both ways,
// and what is not Unicode refused rather than turned into another name.
TEST(Platform, Utf8AndUtf16ConvertEveryCharacterAndRefuseWhatIsNotUnicode) {
  const std::string utf8 =
      "L\xC5\x81\xC3\xB3"
      "d\xC5\xBA \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
  const std::u16string utf16 = u"L\u0141\u00F3d\u017A \u65E5\u672C \U0001F600";
  std::u16string w;
  std::string n;
  ASSERT_TRUE(utf16_from_utf8(utf8, w));
  EXPECT_TRUE(w == utf16);
  ASSERT_TRUE(utf8_from_utf16(utf16, n));
  EXPECT_EQ(n, utf8);
  // Unpaired surrogates: high at the end, high before a letter, low alone.
  for (std::u16string bad :
       {std::u16string(u"a") + char16_t(0xD83D), std::u16string(1, char16_t(0xD83D)) + u"x",
        std::u16string(u"x") + char16_t(0xDE00) + u"y"})
    EXPECT_FALSE(utf8_from_utf16(bad, n));
  // Bytes that are not UTF-8: a lone continuation, a sequence cut short, an
  // overlong slash, an encoded surrogate, past U+10FFFF, a byte of the ANSI
  // code pages.
  for (const char* bad : {"\x80", "a\xC5", "\xE6\x97", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xA3ukasz"})
    EXPECT_FALSE(utf16_from_utf8(bad, w)) << testing::PrintToString(std::string(bad));
}

TEST(Platform, AThreadFolderResolvesRelativePathsWithoutMovingTheProcess) {
  Folder f;
  ASSERT_EQ(make_folder(f / "sub"), 0);
  std::ofstream(f / "sub/a.txt") << "in sub";
  const fs::path before = fs::current_path();
  {
    const ThreadFolder in(real_path(f / "sub"));
    bool folder = true;
    EXPECT_EQ(probe("a.txt", folder), 0);
    EXPECT_FALSE(folder);
    const int fd = open_read("a.txt");
    ASSERT_GE(fd, 0);
    char buf[16];
    EXPECT_EQ(read(fd, buf, sizeof buf), 6);
    close(fd);
    // Written, renamed, listed and removed in the thread's folder; shown
    // from it, as from a working folder.
    const int out = open_write("../b.txt", true);
    ASSERT_GE(out, 0);
    close(out);
    EXPECT_EQ(replace("../b.txt", "c.txt"), 0);
    std::vector<std::string> names = list_folder(".");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.txt", "c.txt"}));
    EXPECT_EQ(absolute_path("../sub/./c.txt"), real_path(f / "sub") + "/c.txt");
    EXPECT_EQ(absolute_path("."), real_path(f / "sub"));
    EXPECT_EQ(absolute_path("/x/../y"), "/y");  // an absolute path as it is
    remove("c.txt");
    EXPECT_EQ(probe("c.txt", folder), ENOENT);
    EXPECT_EQ(check_folder("."), 0);
    EXPECT_EQ(check_folder("a.txt"), ENOTDIR);
    EXPECT_EQ(check_folder("none"), ENOENT);
    // A path longer than the room the calls compose it in still resolves.
    std::string deep;
    for (int k = 0; k < 1500; ++k) deep += "./";
    deep += "a.txt";
    EXPECT_EQ(probe(deep, folder), 0);
    EXPECT_EQ(fs::current_path(), before);
  }
  bool folder = false;
  EXPECT_EQ(probe("a.txt", folder), ENOENT);  // the working folder's again
  EXPECT_TRUE(thread_folder().empty());
}

}  // namespace
}  // namespace zarvo::port
