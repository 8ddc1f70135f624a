// The forced faults of the tests (faults.h). Read without allocating: the
// check for an allocation runs inside operator new.
#include "port/faults.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace zarvo::port {
namespace {

// kKinds is the number of kinds and sizes g_armed, so it must stay last.
enum Kind { kThread, kAlloc, kMap, kKinds };

// One item of the variable. The array of these is static, so seen starts at zero without a
// constructor having to run before the first allocation.
struct Fault {
  Kind kind;
  char role[32];
  long nth;  // 0: every one
  std::atomic<long> seen;
};

constexpr int kMaxFaults = 8;
// Filled by the one thread that moves g_state from 0 to 1; after state 2 nothing here changes but
// the seen counts, so readers need no lock.
Fault g_faults[kMaxFaults];
int g_count = 0;
bool g_armed[kKinds] = {};
std::atomic<int> g_state{0};  // 0 not read, 1 being read, 2 read

thread_local const char* t_role = "start";  // until main names it

// KIND@ROLE:N items separated by commas; an item that does not read so is
// passed over.
void parse(const char* s) {
  while (*s && g_count < kMaxFaults) {
    const char* end = std::strchr(s, ',');
    if (!end) end = s + std::strlen(s);
    const char* at = static_cast<const char*>(std::memchr(s, '@', static_cast<size_t>(end - s)));
    const char* colon =
        at ? static_cast<const char*>(std::memchr(at, ':', static_cast<size_t>(end - at)))
           : nullptr;
    // The role needs 1 to 31 characters, which leaves room for the closing zero in Fault::role.
    if (at && colon && colon > at + 1 &&
        static_cast<size_t>(colon - at - 1) < sizeof(Fault::role)) {
      // Filled in place but counted last: an item refused further down leaves g_count alone, and
      // the next item takes the same slot.
      Fault& f = g_faults[g_count];
      const size_t kind_len = static_cast<size_t>(at - s);
      bool known = true;
      if (kind_len == 6 && std::strncmp(s, "thread", 6) == 0)
        f.kind = kThread;
      else if (kind_len == 5 && std::strncmp(s, "alloc", 5) == 0)
        f.kind = kAlloc;
      else if (kind_len == 3 && std::strncmp(s, "map", 3) == 0)
        f.kind = kMap;
      else
        known = false;
      char* after = nullptr;
      long nth = colon[1] == '*' ? 0 : std::strtol(colon + 1, &after, 10);
      // A number must end exactly where the item ends and be at least 1: "alloc@run:3" passes,
      // "alloc@run:3x" and "alloc@run:0" do not.
      if (colon[1] != '*' && (after != end || nth < 1)) known = false;
      if (known) {
        std::memcpy(f.role, at + 1, static_cast<size_t>(colon - at - 1));
        f.role[colon - at - 1] = '\0';
        f.nth = nth;
        g_armed[f.kind] = true;
        ++g_count;
      }
    }
    s = *end ? end + 1 : end;
  }
}

// The first caller parses and later ones spin until it is done. An allocation made while parsing
// would come back here on the same thread, find state 1 and wait forever.
void read_once() {
  if (g_state.load(std::memory_order_acquire) == 2) return;
  int expected = 0;
  if (g_state.compare_exchange_strong(expected, 1)) {
    if (const char* faults = std::getenv("ZARVO_TEST_FAULTS")) parse(faults);
    g_state.store(2, std::memory_order_release);
    return;
  }
  while (g_state.load(std::memory_order_acquire) != 2) {
  }
}

bool refuse(Kind kind, const char* role) {
  read_once();
  if (!g_armed[kind]) return false;
  bool refused = false;
  for (int k = 0; k < g_count; ++k) {
    Fault& f = g_faults[k];
    if (f.kind != kind || (std::strcmp(f.role, "*") != 0 && std::strcmp(f.role, role) != 0))
      continue;
    // fetch_add gives the count before this event, hence + 1. Threads racing here get different
    // numbers, so just one of them is the Nth. The loop runs on after a match so that each
    // matching item keeps its own count.
    const long n = f.seen.fetch_add(1) + 1;
    if (f.nth == 0 || f.nth == n) refused = true;
  }
  return refused;
}

}  // namespace

void set_thread_role(const char* role) { t_role = role; }

const char* thread_role() { return t_role; }

// Asked with the role of the thread about to be started; the two checks below go by the role of
// the calling thread.
bool refuse_thread_start(const char* role) { return refuse(kThread, role); }

bool refuse_allocation() { return refuse(kAlloc, t_role); }

bool refuse_mapping() { return refuse(kMap, t_role); }

}  // namespace zarvo::port
