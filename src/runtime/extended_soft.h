// The Extended real in integer arithmetic, for processors without an x87 unit: the same results
// as the unit, bit for bit, at 64-bit precision, rounding to nearest with ties to even and every
// exception masked. That includes the encodings the unit treats apart: a denormal or a
// pseudo-denormal is a number, an unnormal, a pseudo-NaN or a pseudo-infinity an invalid
// operand whose result is the default NaN, a signalling NaN comes out quiet. It keeps no mode:
// the one mode the run-time uses is built in.
#pragma once

#include <cstdint>

#include "runtime/extended_fields.h"

namespace extended_soft {

extended_real from_integer(std::int32_t n);
extended_real from_single(float f);
float to_single(extended_real v);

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

// False whenever either operand is a NaN or an invalid operand, as the unit's comparisons give.
bool less(extended_real a, extended_real b);
bool less_equal(extended_real a, extended_real b);
bool equal(extended_real a, extended_real b);

// The integer part, toward zero, of a value of magnitude below 2^63.
std::int64_t integer_part(extended_real v);

}  // namespace extended_soft
