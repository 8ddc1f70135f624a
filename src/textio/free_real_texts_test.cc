// The kept texts are those of format_free_real and of F12.3, byte for
// byte, whatever came before: values seen again, values that take the same
// place in turn, +0 and -0, not-a-number with its payloads, infinities and
// subnormals.
#include "textio/free_real_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zarvo::textio {
namespace {

float from_bits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Every value through one FreeRealTexts and one F12_3Texts, in order,
// against the plain texts.
void expect_plain_texts(const std::vector<float>& values) {
  FreeRealTexts texts;
  auto fixed = std::make_unique<F12_3Texts>();
  for (std::size_t k = 0; k < values.size(); ++k) {
    std::string kept(17, '?'), plain(17, '?');
    texts.format(kept.data() + 1, values[k]);
    format_free_real(plain.data() + 1, values[k]);
    uint32_t bits;
    std::memcpy(&bits, &values[k], sizeof bits);
    ASSERT_EQ(kept, plain) << "value " << k << ", bits " << std::hex << bits;
    std::string kept_f(14, '?'), plain_f(14, '?');
    fixed->format(kept_f.data() + 1, values[k]);
    format_f(plain_f.data() + 1, values[k], 12, 3);
    ASSERT_EQ(kept_f, plain_f) << "F12.3 of value " << k << ", bits " << std::hex << bits;
  }
}

TEST(FreeRealTexts, EveryTextIsThePlainOne) {
  std::vector<float> v;
  uint64_t state = 2027;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 32);
  };
  // Random bit patterns, not-a-number and infinities included.
  for (int k = 0; k < 300000; ++k) v.push_back(from_bits(next()));
  // Flows of three decimals drawn from a few hundred, as a station repeats
  // them: most lookups find their text, some find another value's.
  for (int k = 0; k < 300000; ++k) v.push_back(static_cast<float>(next() % 500) / 1000.0f * 7.0f);
  // Sizes of every order, both signs, seen again at random.
  std::vector<float> pool;
  for (int k = 0; k < 3000; ++k) {
    double m = std::pow(10.0, -6.0 + 16.0 * (next() % 100000) / 1e5);
    pool.push_back(static_cast<float>(k % 2 ? -m : m));
  }
  for (int k = 0; k < 300000; ++k) v.push_back(pool[next() % pool.size()]);
  // The edges: +0 (the text every place starts with) and -0, the least
  // subnormal, quiet and signalling not-a-number with payloads, infinities.
  for (uint32_t bits :
       {0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x7fc00000u, 0xffc00000u, 0x7fa00001u,
        0x7f800001u, 0x7f800000u, 0xff800000u, 0x3dcccccdu, 0x4b189680u})
    for (int k = 0; k < 3; ++k) {
      v.push_back(from_bits(bits));
      v.push_back(from_bits(next()));
    }
  expect_plain_texts(v);
}

TEST(FreeRealTexts, ValuesSharingAPlaceTakeItInTurn) {
  // More distinct values than there are places (of either table), seen in
  // turn three times: many share a place, and each is formatted again after
  // others took it.
  std::vector<float> distinct;
  for (int k = 1; k <= 20000; ++k) distinct.push_back(static_cast<float>(k) / 1000.0f);
  std::vector<float> v;
  for (int round = 0; round < 3; ++round) {
    v.insert(v.end(), distinct.begin(), distinct.end());
    v.push_back(round % 2 ? 0.0f : -0.0f);
  }
  expect_plain_texts(v);
}

}  // namespace
}  // namespace zarvo::textio
