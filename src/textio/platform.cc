#include "textio/platform.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace zarvo::textio {

uint64_t memory_available() {
  uint64_t avail = 0;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        avail = kb * 1024ull;
        break;
      }
    }
    std::fclose(f);
  }
  if (avail == 0) {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long size = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) avail = static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
  }
  for (int which : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit lim;
    if (::getrlimit(which, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
        lim.rlim_cur < avail)
      avail = lim.rlim_cur;
  }
  return avail;
}

ClockReading read_clock() {
  struct timeval tv;
  ::gettimeofday(&tv, nullptr);
  std::time_t secs = tv.tv_sec;
  std::tm local;
  ::localtime_r(&secs, &local);
  char day[64], time[64];
  std::snprintf(day, sizeof day, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  std::snprintf(time, sizeof time, "%02d%02d%02d.%03d", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
  return {day, time};
}

}  // namespace zarvo::textio
