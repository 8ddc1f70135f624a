// The parts of the platform that read the same on every system.
#include "port/platform.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zarvo::port {

namespace {
std::atomic<long> g_folders_listed{0};
}  // namespace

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
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

void split_path(const std::string& path, std::string& folder, std::string& name) {
  std::size_t slash = path.size();
  while (slash > 0 && !is_separator(path[slash - 1])) --slash;
  if (slash == 0) {
    folder = ".";
    name = path;
  } else {
    folder = path.substr(0, slash == 1 ? 1 : slash - 1);
    name = path.substr(slash);
  }
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  if (is_separator(folder.back())) return folder + name;
  return folder + separator() + name;
}

ClockReading read_clock() {
  LocalTime t = local_time();
  char day[64], time[64];
  std::snprintf(day, sizeof day, "%04d%02d%02d", t.year, t.month, t.day);
  std::snprintf(time, sizeof time, "%02d%02d%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
  return {day, time};
}

}  // namespace zarvo::port
