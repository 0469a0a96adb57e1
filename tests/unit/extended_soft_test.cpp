// The integer arithmetic's rounding at its edges, with results worked out from the rule, so that
// every processor checks them, not only those whose x87 the proof compares against.
#include "extended/extended_soft.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

using extended_soft::add;
using extended_soft::mul;
using extended_soft::sub;
using extended_soft::to_single;

constexpr std::uint64_t top = extended_integer_bit;
constexpr extended_real one = {top, 0x3FFF};
constexpr extended_real half = {top, 0x3FFE};
constexpr extended_real two = {top, 0x4000};

// 2^k.
constexpr extended_real power_of_two(int k) {
  return {top, static_cast<std::uint16_t>(extended_bias + k)};
}

TEST(ExtendedSoft, RoundsTiesToEvenAtBothPrecisionsAndBelowTheNormalRange) {
  const struct {
    const char* what;
    extended_real result, expected;
  } cases[] = {
      // Half the last place of 1 (2^-63): the even neighbour either way.
      {"1 + 2^-64", add(one, power_of_two(-64)), one},
      {"(1 + 2^-63) + 2^-64", add({top | 1, 0x3FFF}, power_of_two(-64)), {top | 2, 0x3FFF}},
      {"1 - 2^-65", sub(one, power_of_two(-65)), one},
      // Under the normal range (2^-16382) the last place is 2^-16445: a tie there, and one
      // whose rounding carries up to the smallest normal.
      {"2^-16382 / 2", mul(power_of_two(-16382), half), {top >> 1, 0}},
      {"(2^64 - 3) 2^-16445 / 2", mul({~std::uint64_t{2}, 1}, half), {top - 2, 0}},
      {"(2^64 - 1) 2^-16445 / 2", mul({~std::uint64_t{0}, 1}, half), {top, 1}},
      {"largest * 2", mul({~std::uint64_t{0}, 0x7FFE}, two), {top, 0x7FFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.significand, c.expected.significand) << c.what;
    EXPECT_EQ(c.result.sign_exponent, c.expected.sign_exponent) << c.what;
  }

  const struct {
    const char* what;
    extended_real v;
    std::uint32_t expected;
  } singles[] = {
      {"1 + 2^-24", {top | (std::uint64_t{1} << 39), 0x3FFF}, 0x3F800000u},
      {"1 + 3 2^-24", {top | (std::uint64_t{3} << 39), 0x3FFF}, 0x3F800002u},
      {"-(1 + 3 2^-24)", {top | (std::uint64_t{3} << 39), 0xBFFF}, 0xBF800002u},
      // Single subnormals: 2^-127, ties at half of 2^-149 and at 1.5 times it, and the tie
      // below 2^-126 that carries up to the smallest normal.
      {"2^-127", power_of_two(-127), 0x00400000u},
      {"2^-150", power_of_two(-150), 0x00000000u},
      {"3 2^-150", {0xC000000000000000u, extended_bias - 149}, 0x00000002u},
      {"2^-126 - 2^-150", {0xFFFFFF0000000000u, extended_bias - 127}, 0x00800000u},
      // The largest Single real, and the tie above it that rounds to infinity.
      {"(2^25 - 1) 2^103 - a little", {0xFFFFFF7FFFFFFFFFu, extended_bias + 127}, 0x7F7FFFFFu},
      {"(2^25 - 1) 2^103", {0xFFFFFF8000000000u, extended_bias + 127}, 0x7F800000u},
      {"2^128", power_of_two(128), 0x7F800000u},
      {"-2^1000", {top, 0x8000 | (extended_bias + 1000)}, 0xFF800000u},
  };
  for (const auto& c : singles) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(to_single(c.v)), c.expected) << c.what;
  }
}

}  // namespace
