// The parts of the platform that read the same on every system.
#include "port/platform.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace zarvo::port {

namespace {
// Resolves relative paths against a per-thread folder, splits and joins paths, converts between
// UTF-8 and UTF-16, and formats errors and the clock on top of the per-system calls. ThreadFolder
// installs its text through exchange_thread_folder; thread_folder then reads it, and
// in_thread_folder joins it to relative paths. The folder pointer belongs to one thread, while the
// listing count is shared by all threads and so is atomic.
std::atomic<long> g_folders_listed{0};
// Only what needs no destructor is kept per thread. Where thread-local
// storage is emulated (MinGW), a thread's storage is freed before the
// destructors of its objects run: a std::string there would free whatever
// its freed memory came to hold, another thread's object as like as not.
// The folder's text belongs to a ThreadFolder on the thread's stack.
thread_local const std::string* t_folder = nullptr;
const std::string kNoFolder;

bool is_absolute(const std::string& path) {
#ifdef _WIN32
  // A drive prefix alone is enough: "C:x" also counts as absolute and is never joined to the
  // thread's folder.
  return (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
         (path.size() >= 2 && path[1] == ':');
#else
  return !path.empty() && path[0] == '/';
#endif
}
}  // namespace

const std::string& thread_folder() { return t_folder ? *t_folder : kNoFolder; }

const std::string* exchange_thread_folder(const std::string* folder) {
  // Handing back the earlier pointer lets ThreadFolder objects nest, each restoring what it found;
  // they must therefore end in reverse order of creation.
  return std::exchange(t_folder, folder);
}

std::string in_thread_folder(const std::string& path) {
  const std::string& folder = thread_folder();
  if (folder.empty() || path.empty() || is_absolute(path)) return path;
  return join_path(folder, path);
}

long folders_listed() { return g_folders_listed.load(); }
void count_folder_listed() { g_folders_listed.fetch_add(1); }

std::string error_text(int err) {
  if (err == kNotAFile) return "not a regular file";
  return std::strerror(err);
}

int write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    std::ptrdiff_t k = write(fd, data, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // After a short write, go on from the first byte not yet taken.
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

bool utf8_from_utf16(std::u16string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      // The end of input is tested before in[i + 1] is read. On false, `out` keeps what was
      // converted so far.
      if (c > 0xDBFF || i + 1 == in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF)
        return false;
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; ++i consumes the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

bool utf16_from_utf8(std::string_view in, std::u16string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    std::size_t more;
    char32_t c, least;
    if (b < 0x80) {
      more = 0, c = b, least = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // i < in.size() here, so the subtraction cannot wrap.
    if (in.size() - i - 1 < more) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const unsigned char t = static_cast<unsigned char>(in[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    // `least` catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below
    // 0x800. F4 90 80 80 decodes to 0x110000, past the last code point.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += more + 1;
  }
  return true;
}

void split_path(const std::string& path, std::string& folder, std::string& name) {
  std::size_t slash = path.size();
  while (slash > 0 && !is_separator(path[slash - 1])) --slash;
  if (slash == 0) {
    folder = ".";
    name = path;
  } else {
    // "/a" keeps "/" as its folder; "x/a" gives "x" without the separator, and "x/" gives "x" and
    // an empty name.
    folder = path.substr(0, slash == 1 ? 1 : slash - 1);
    name = path.substr(slash);
  }
}

std::string join_path(const std::string& folder, const std::string& name) {
  // Dropping "." undoes split_path for a bare name. `folder` must not be empty, since back() is
  // called on it.
  if (folder == ".") return name;
  if (is_separator(folder.back())) return folder + name;
  return folder + separator() + name;
}

ClockReading read_clock() {
  LocalTime t = local_time();
  char day[64], time[64];
  std::snprintf(day, sizeof day, "%04d%02d%02d", t.year, t.month, t.day);
  // Zero padding keeps the width fixed: 9:05:07 and 42 ms gives "090507.042".
  std::snprintf(time, sizeof time, "%02d%02d%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
  return {day, time};
}

}  // namespace zarvo::port
