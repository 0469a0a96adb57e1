// The Extended real in integer arithmetic, for processors without an x87 unit: the same results
// as the unit, bit for bit, at 64-bit precision, rounding to nearest with ties to even and every
// exception masked. That includes the encodings the unit treats apart: a denormal or a
// pseudo-denormal is a number, an unnormal, a pseudo-NaN or a pseudo-infinity an invalid
// operand whose result is the default NaN, a signalling NaN comes out quiet. It keeps no mode:
// the one mode the run-time uses is built in.
#pragma once

#include <bit>
#include <cstdint>

#include "extended/extended_fields.h"
#include "extended/extended_soft_normal.h"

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
// compiler sees them whole where they are used; every other encoding goes to the general routine
// of the same name. The comparisons, which round nothing, are here whole (one with a constant
// folds to a few instructions).
namespace general {
extended_real from_single(float f);
float to_single(extended_real v);
extended_real add(extended_real a, extended_real b);
extended_real sub(extended_real a, extended_real b);
extended_real mul(extended_real a, extended_real b);
extended_real div(extended_real a, extended_real b);
std::int64_t integer_part(extended_real v);
}  // namespace general

// Neither zero, denormal, infinity, NaN nor an invalid encoding.
[[gnu::always_inline]] constexpr bool normal(extended_real v) {
  const unsigned e = biased_exponent(v);
  return e != 0 && e != extended_max_exponent && (v.significand & extended_integer_bit) != 0;
}

// A zero of either sign. A normal value plus or minus a zero is itself: the generator's last
// subtraction, whenever its sum is below 1.
[[gnu::always_inline]] constexpr bool is_zero(extended_real v) {
  return biased_exponent(v) == 0 && v.significand == 0;
}

[[gnu::always_inline]] inline extended_real negate(extended_real v) {
  return {v.significand, static_cast<std::uint16_t>(v.sign_exponent ^ 0x8000)};
}

[[gnu::always_inline]] inline extended_real abs(extended_real v) {
  return {v.significand, static_cast<std::uint16_t>(v.sign_exponent & 0x7FFF)};
}

[[gnu::always_inline]] inline extended_real from_integer(std::int32_t n) {
  const std::uint64_t magnitude =
      n < 0 ? 0 - static_cast<std::uint64_t>(std::int64_t{n}) : static_cast<std::uint64_t>(n);
  extended_real v = exact_integer(magnitude);
  if (n < 0) v.sign_exponent |= 0x8000;
  return v;
}

[[gnu::always_inline]] inline extended_real from_single(float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  const std::uint32_t e = (bits >> 23) & 0xFF;
  if (e == 0 || e == 0xFF) return general::from_single(f);
  return {(std::uint64_t{bits & 0x7FFFFF} | 0x800000) << 40,
          static_cast<std::uint16_t>(((bits >> 16) & 0x8000) | (e - 127 + extended_bias))};
}

[[gnu::always_inline]] inline float to_single(extended_real v) {
  // The Single real's biased exponent for this value. Outside its normal range the general
  // routine rounds it, so that here the compiler knows the result finite and normal or a carry
  // to infinity at the most.
  // Taken as the distance above 1, unsigned, so that the compiler sees the range the gate
  // leaves, 1 to 254, and drops round_pack's own tests of it.
  const unsigned above_lowest = biased_exponent(v) - (extended_bias - 127 + 1);
  if (!normal(v) || above_lowest > 253) return general::to_single(v);
  return std::bit_cast<float>(normal_arithmetic::round_pack<24>(
      negative(v), static_cast<int>(above_lowest) + 1, v.significand, 0));
}

[[gnu::always_inline]] inline extended_real add(extended_real a, extended_real b) {
  if (!normal(a) || !normal(b)) {
    if (normal(a) && is_zero(b)) return a;
    return general::add(a, b);
  }
  return normal_arithmetic::add_unpacked(normal_arithmetic::unpack(a),
                                         normal_arithmetic::unpack(b));
}

[[gnu::always_inline]] inline extended_real sub(extended_real a, extended_real b) {
  if (!normal(a) || !normal(b)) {
    if (normal(a) && is_zero(b)) return a;
    return general::sub(a, b);
  }
  return normal_arithmetic::add_unpacked(normal_arithmetic::unpack(a),
                                         normal_arithmetic::unpack(negate(b)));
}

[[gnu::always_inline]] inline extended_real mul(extended_real a, extended_real b) {
  if (!normal(a) || !normal(b)) return general::mul(a, b);
  return normal_arithmetic::multiply(negative(a) != negative(b), normal_arithmetic::unpack(a),
                                     normal_arithmetic::unpack(b));
}

[[gnu::always_inline]] inline extended_real div(extended_real a, extended_real b) {
  if (!normal(a) || !normal(b)) return general::div(a, b);
  return normal_arithmetic::divide(negative(a) != negative(b), normal_arithmetic::unpack(a),
                                   normal_arithmetic::unpack(b));
}

// With no call on their way, a caller that tests a value and goes on with it keeps it in a
// scratch register, instead of saving and restoring registers around a call it never makes.

// Neither a NaN nor an encoding the unit refuses as an operand: the values the comparisons order.
// A zero, a denormal and a pseudo-denormal (exponent field 0) always are; with the largest
// exponent field only an infinity is; in between, a value with its integer bit.
[[gnu::always_inline]] constexpr bool ordered(extended_real v) {
  const unsigned e = biased_exponent(v);
  if (e == 0) return true;
  if (e == extended_max_exponent) return v.significand == extended_integer_bit;
  return (v.significand & extended_integer_bit) != 0;
}

// Negative and not a zero.
[[gnu::always_inline]] constexpr bool below_zero(extended_real v) {
  return negative(v) && v.significand != 0;
}

// The exponent by which magnitudes order: the exponent field 0 of zeros, denormals and
// pseudo-denormals stands for the smallest normal's, 1, as their significands carry the rest.
[[gnu::always_inline]] constexpr unsigned order_exponent(extended_real v) {
  const unsigned e = biased_exponent(v);
  return e == 0 ? 1 : e;
}

// Whether |a| <= |b|, or |a| < |b|, for a and b ordered.
[[gnu::always_inline]] constexpr bool magnitude_at_most(extended_real a, extended_real b,
                                                        bool strictly) {
  const unsigned ea = order_exponent(a), eb = order_exponent(b);
  if (ea != eb) return ea < eb;
  return strictly ? a.significand < b.significand : a.significand <= b.significand;
}

// False whenever either operand is a NaN or an invalid operand, as the unit's comparisons give;
// the two zeros are equal.
[[gnu::always_inline]] constexpr bool less(extended_real a, extended_real b) {
  if (!ordered(a) || !ordered(b)) return false;
  if (below_zero(a) != below_zero(b)) return below_zero(a);
  return below_zero(a) ? magnitude_at_most(b, a, true) : magnitude_at_most(a, b, true);
}

[[gnu::always_inline]] constexpr bool less_equal(extended_real a, extended_real b) {
  if (!ordered(a) || !ordered(b)) return false;
  if (below_zero(a) != below_zero(b)) return below_zero(a);
  return below_zero(a) ? magnitude_at_most(b, a, false) : magnitude_at_most(a, b, false);
}

// Kept for the run-time's structure: nothing in the program calls it.
[[gnu::always_inline]] constexpr bool equal(extended_real a, extended_real b) {
  if (!ordered(a) || !ordered(b)) return false;
  if (a.significand == 0 && b.significand == 0) return true;
  return negative(a) == negative(b) && order_exponent(a) == order_exponent(b) &&
         a.significand == b.significand;
}

// The integer part, toward zero, of a value of magnitude below 2^63.
[[gnu::always_inline]] inline std::int64_t integer_part(extended_real v) {
  const int e =
      static_cast<int>(biased_exponent(v)) - extended_bias;  // v = significand * 2^(e - 63)
  if (!normal(v) || e >= 63) return general::integer_part(v);
  if (e < 0) return 0;
  const auto magnitude = static_cast<std::int64_t>(v.significand >> (63 - e));
  return negative(v) ? -magnitude : magnitude;
}

}  // namespace extended_soft
