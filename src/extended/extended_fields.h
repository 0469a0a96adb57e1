// The Extended real as the x87 unit stores it in memory: a 64-bit significand whose top bit is the
// explicit integer bit, then the sign and the 15-bit biased exponent. Every implementation of the
// arithmetic works on this record, so values pass between them, and into the real image, bit
// for bit.
#pragma once

#include <bit>
#include <cstdint>

struct extended_real {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

inline constexpr int extended_bias = 16383;
inline constexpr std::uint16_t extended_max_exponent = 0x7FFF;
inline constexpr std::uint64_t extended_integer_bit = std::uint64_t{1} << 63;

constexpr bool negative(extended_real v) {
  return (v.sign_exponent & 0x8000) != 0;
}

constexpr unsigned biased_exponent(extended_real v) {
  return v.sign_exponent & 0x7FFFu;
}

// The exact value of an integer below 2^64, normalised.
[[gnu::always_inline]] constexpr extended_real exact_integer(std::uint64_t n) {
  if (n == 0) return {0, 0};
  const int shift = std::countl_zero(n);
  return {n << shift, static_cast<std::uint16_t>(extended_bias + 63 - shift)};
}

inline constexpr extended_real extended_half = {extended_integer_bit, extended_bias - 1};
