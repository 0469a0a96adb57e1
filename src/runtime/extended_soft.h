// The Extended real in integer arithmetic, for processors without an x87 unit: the same results
// as the unit, bit for bit, at 64-bit precision, rounding to nearest with ties to even and every
// exception masked. That includes the encodings the unit treats apart: a denormal or a
// pseudo-denormal is a number, an unnormal, a pseudo-NaN or a pseudo-infinity an invalid
// operand whose result is the default NaN, a signalling NaN comes out quiet. It keeps no mode:
// the one mode the run-time uses is built in.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/extended_fields.h"

namespace extended_soft {

// A value is its stored fields.
using value = extended_real;

constexpr value from_fields(extended_real v) {
  return v;
}

constexpr extended_real fields_of(value v) {
  return v;
}

// The cases an operation meets all the time, normal operands, are written here so that the
// compiler sees them whole where they are used (a comparison with a constant folds to a few
// instructions); every other encoding goes to the general routine of the same name.
namespace general {
extended_real from_single(float f);
float to_single(extended_real v);
bool less(extended_real a, extended_real b);
bool less_equal(extended_real a, extended_real b);
bool equal(extended_real a, extended_real b);
}  // namespace general

// Neither zero, denormal, infinity, NaN nor an invalid encoding.
constexpr bool normal(extended_real v) {
  const unsigned e = biased_exponent(v);
  return e != 0 && e != extended_max_exponent && (v.significand & extended_integer_bit) != 0;
}

extended_real from_integer(std::int32_t n);

inline extended_real from_single(float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  const std::uint32_t e = (bits >> 23) & 0xFF;
  if (e == 0 || e == 0xFF) return general::from_single(f);
  return {(std::uint64_t{bits & 0x7FFFFF} | 0x800000) << 40,
          static_cast<std::uint16_t>(((bits >> 16) & 0x8000) | (e - 127 + extended_bias))};
}

inline float to_single(extended_real v) {
  // The Single real's biased exponent for this value.
  const int e = static_cast<int>(biased_exponent(v)) - extended_bias + 127;
  if (!normal(v) || e < 1 || e > 254) return general::to_single(v);
  constexpr std::uint64_t half = std::uint64_t{1} << 39;
  std::uint64_t kept = v.significand >> 40;
  const std::uint64_t rest = v.significand & ((std::uint64_t{1} << 40) - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  // A carry out of the 24 bits moves into the exponent field, up to infinity at the top.
  const auto magnitude =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(e - 1) << 23) + kept);
  const std::uint32_t sign = negative(v) ? 0x80000000u : 0;
  return std::bit_cast<float>(sign | (magnitude >= 0x7F800000u ? 0x7F800000u : magnitude));
}

extended_real add(extended_real a, extended_real b);
extended_real sub(extended_real a, extended_real b);
extended_real mul(extended_real a, extended_real b);
extended_real div(extended_real a, extended_real b);

inline extended_real negate(extended_real v) {
  return {v.significand, static_cast<std::uint16_t>(v.sign_exponent ^ 0x8000)};
}

inline extended_real abs(extended_real v) {
  return {v.significand, static_cast<std::uint16_t>(v.sign_exponent & 0x7FFF)};
}

// Whether |a| <= |b|, or |a| < |b|, for normal a and b.
constexpr bool magnitude_at_most(extended_real a, extended_real b, bool strictly) {
  const unsigned ea = biased_exponent(a), eb = biased_exponent(b);
  if (ea != eb) return ea < eb;
  return strictly ? a.significand < b.significand : a.significand <= b.significand;
}

// False whenever either operand is a NaN or an invalid operand, as the unit's comparisons give.
inline bool less(extended_real a, extended_real b) {
  if (!normal(a) || !normal(b)) return general::less(a, b);
  if (negative(a) != negative(b)) return negative(a);
  return negative(a) ? magnitude_at_most(b, a, true) : magnitude_at_most(a, b, true);
}

inline bool less_equal(extended_real a, extended_real b) {
  if (!normal(a) || !normal(b)) return general::less_equal(a, b);
  if (negative(a) != negative(b)) return negative(a);
  return negative(a) ? magnitude_at_most(b, a, false) : magnitude_at_most(a, b, false);
}

inline bool equal(extended_real a, extended_real b) {
  if (!normal(a) || !normal(b)) return general::equal(a, b);
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

// The integer part, toward zero, of a value of magnitude below 2^63.
std::int64_t integer_part(extended_real v);

}  // namespace extended_soft
