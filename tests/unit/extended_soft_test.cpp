// The integer arithmetic's rounding at its edges and its comparisons of every class of encoding,
// with results worked out from the rules, so that every processor checks them, not only those
// whose x87 the proof compares against.
#include "extended/extended_soft.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

using extended_soft::add;
using extended_soft::equal;
using extended_soft::less;
using extended_soft::less_equal;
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

// The comparisons order every encoding the unit orders: zeros equal whatever their signs,
// denormals below the smallest normal and a pseudo-denormal equal to it, the infinities beyond
// every finite value; a NaN or an encoding the unit refuses (an unnormal, a pseudo-infinity, a
// pseudo-zero) makes each comparison false.
TEST(ExtendedSoft, ComparesEveryClassOfEncoding) {
  constexpr std::uint16_t minus = 0x8000;
  constexpr extended_real zero = {0, 0}, minus_zero = {0, minus};
  constexpr extended_real smallest_denormal = {1, 0}, largest_denormal = {top - 1, 0};
  constexpr extended_real pseudo_denormal = {top, 0}, smallest_normal = {top, 1};
  constexpr extended_real largest = {~std::uint64_t{0}, 0x7FFE};
  constexpr extended_real infinity = {top, 0x7FFF}, minus_infinity = {top, minus | 0x7FFF};
  constexpr extended_real quiet_nan = {top | (top >> 1), 0x7FFF};
  constexpr extended_real unnormal = {top >> 1, 0x3FFF}, pseudo_infinity = {0, 0x7FFF};
  constexpr extended_real pseudo_zero = {0, 0x3FFF};
  const auto negated = [](extended_real v) {
    return extended_real{v.significand, static_cast<std::uint16_t>(v.sign_exponent ^ minus)};
  };
  const struct {
    const char* what;
    extended_real a, b;
    bool less, less_equal, equal;
  } cases[] = {
      {"+0, -0", zero, minus_zero, false, true, true},
      {"-0, +0", minus_zero, zero, false, true, true},
      {"+0, smallest denormal", zero, smallest_denormal, true, true, false},
      {"smallest denormal, +0", smallest_denormal, zero, false, false, false},
      {"-smallest denormal, -0", negated(smallest_denormal), minus_zero, true, true, false},
      {"largest denormal, smallest normal", largest_denormal, smallest_normal, true, true, false},
      {"pseudo-denormal, smallest normal", pseudo_denormal, smallest_normal, false, true, true},
      {"smallest normal, pseudo-denormal", smallest_normal, pseudo_denormal, false, true, true},
      {"-1, 1", negated(one), one, true, true, false},
      {"1, -1", one, negated(one), false, false, false},
      {"-2, -1", negated(two), negated(one), true, true, false},
      {"-1, -2", negated(one), negated(two), false, false, false},
      {"1, 2", one, two, true, true, false},
      {"largest, infinity", largest, infinity, true, true, false},
      {"infinity, largest", infinity, largest, false, false, false},
      {"-infinity, -largest", minus_infinity, negated(largest), true, true, false},
      {"infinity, infinity", infinity, infinity, false, true, true},
      {"-infinity, infinity", minus_infinity, infinity, true, true, false},
      {"NaN, 1", quiet_nan, one, false, false, false},
      {"1, NaN", one, quiet_nan, false, false, false},
      {"NaN, NaN", quiet_nan, quiet_nan, false, false, false},
      {"unnormal, 1", unnormal, one, false, false, false},
      {"2, unnormal", two, unnormal, false, false, false},
      {"pseudo-infinity, 1", pseudo_infinity, one, false, false, false},
      {"pseudo-zero, zero", pseudo_zero, zero, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(less(c.a, c.b), c.less) << c.what;
    EXPECT_EQ(less_equal(c.a, c.b), c.less_equal) << c.what;
    EXPECT_EQ(equal(c.a, c.b), c.equal) << c.what;
  }
}

}  // namespace
