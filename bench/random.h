// The benchmark tools' random numbers: splitmix64, small, fast and the same
// on every machine, so that a workload is the same for the same seed.
#ifndef ZARVO_BENCH_RANDOM_H_
#define ZARVO_BENCH_RANDOM_H_

#include <cstdint>

namespace zarvo::bench {

struct Random {
  uint64_t s;
  explicit Random(uint64_t seed) : s(seed) {}
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

}  // namespace zarvo::bench

#endif  // ZARVO_BENCH_RANDOM_H_
