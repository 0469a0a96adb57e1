// The four-limb 128-bit integer of the 32-bit processors' oracles against the compiler's own, on
// every operation the oracles make: edge values, every shift count and a random sweep.
#include "uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

__extension__ typedef unsigned __int128 builtin;

// Limb 0 holds the low 32 bits, so the loop starts at the top limb and shifts the sum up by 32
// before each lower limb fills the gap.
builtin to_builtin(const portable_uint128& v) {
  builtin r = 0;
  for (int k = 3; k >= 0; --k) r = r << 32 | v.limb[k];
  return r;
}

portable_uint128 to_portable(builtin v) {
  portable_uint128 r;
  for (int k = 0; k < 4; ++k) r.limb[k] = static_cast<std::uint32_t>(v >> (32 * k));
  return r;
}

std::string hex(builtin v) {
  std::string s;
  // The cast may drop the high bits, since & 15 keeps a single digit anyway. Leading zeros stay,
  // so each value gives 32 digits.
  for (int k = 31; k >= 0; --k) s += "0123456789abcdef"[static_cast<int>(v >> (4 * k)) & 15];
  return s;
}

// Compares as hexadecimal text, so that a failure shows both values in full; a and b only label
// the message.
#define EXPECT_SAME(portable_result, builtin_result, a, b)         \
  EXPECT_EQ(hex(to_builtin(portable_result)), hex(builtin_result)) \
      << #builtin_result << " with a = " << hex(a) << ", b = " << hex(b)

std::vector<builtin> operands() {
  const builtin one = 1;
  std::vector<builtin> v = {0,
                            1,
                            2,
                            10,
                            0xFFFFFFFFu,
                            one << 32,
                            (one << 32) + 1,
                            ~std::uint64_t{0},
                            one << 64,
                            (one << 64) - 10,
                            one << 96,
                            (one << 127) - 1,
                            one << 127,
                            ~builtin{0},
                            ~builtin{0} - 9};
  // The fixed seed gives the same operands on every run, so a failure can be repeated.
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 40; ++i) {
    // Random values of every length, so that carries and borrows cross every limb.
    const builtin r = builtin{random()} << 64 | random();
    // A shift by 0 to 127 leaves at most 128 to 1 significant bits; a shift by 96, for example,
    // leaves a value of one limb.
    v.push_back(r >> (random() % 128));
  }
  return v;
}

// The 15 edge values and 40 random ones make 3025 ordered pairs, so a - b is checked in both
// directions. Results wrap modulo 2^128: 0 - 1 must give all ones.
TEST(Uint128, ArithmeticAndOrderOnEveryPair) {
  const std::vector<builtin> values = operands();
  for (const builtin a : values) {
    for (const builtin b : values) {
      const portable_uint128 pa = to_portable(a), pb = to_portable(b);
      EXPECT_SAME(pa + pb, a + b, a, b);
      EXPECT_SAME(pa - pb, a - b, a, b);
      EXPECT_SAME(pa * pb, a * b, a, b);
      // Division by zero is undefined for the built-in type, so there is nothing to compare with.
      if (b != 0) {
        EXPECT_SAME(pa / pb, a / b, a, b);
        EXPECT_SAME(pa % pb, a % b, a, b);
      }
      EXPECT_EQ(pa == pb, a == b) << hex(a) << " " << hex(b);
      EXPECT_EQ(pa < pb, a < b) << hex(a) << " " << hex(b);
      EXPECT_EQ(pa >= pb, a >= b) << hex(a) << " " << hex(b);
    }
  }
}

TEST(Uint128, EveryShiftCount) {
  for (const builtin a : operands()) {
    // The built-in shift is defined only below 128. Counts 0, 32, 64 and 96 move whole limbs, with
    // no bits to carry between neighbours.
    for (int count = 0; count < 128; ++count) {
      EXPECT_SAME(to_portable(a) << count, a << count, a, builtin(count));
      EXPECT_SAME(to_portable(a) >> count, a >> count, a, builtin(count));
    }
  }
}

TEST(Uint128, ConversionsAndCompoundAssignments) {
  // The top bit is set, so a conversion that extended the sign would show in the upper limbs.
  const std::uint64_t big = 0xFEDCBA9876543210u;
  EXPECT_SAME(portable_uint128(big), builtin{big}, builtin{big}, builtin{0});
  EXPECT_EQ(static_cast<int>(portable_uint128(12345)), 12345);
  portable_uint128 p = 1;
  builtin q = 1;
  // 10^38 still fits, as 2^128 is about 3.4 * 10^38; one more factor of ten would wrap.
  for (int k = 0; k < 38; ++k) {
    p *= 10;
    q *= 10;
  }
  EXPECT_SAME(p, q, q, builtin{10});
  p /= 7;
  q /= 7;
  EXPECT_SAME(p, q, q, builtin{7});
}

}  // namespace
