#include "extended/extended_soft.h"

#include <bit>
#include <cstdint>

namespace extended_soft {

namespace {

using u64 = std::uint64_t;

using normal_arithmetic::infinity;
using normal_arithmetic::normalise;
using normal_arithmetic::round_pack;
using normal_arithmetic::shift_right_jam;
using normal_arithmetic::sign_bit;
using normal_arithmetic::u128_words;
using normal_arithmetic::unpack;
using normal_arithmetic::unpacked;

// The special cases: the classes of encodings other than finite numbers, and what an operation
// gives for them. The operations below settle these first; every finite nonzero operand, a
// denormal or a pseudo-denormal included, then takes the normal path, normalised.

constexpr u64 quiet_bit = u64{1} << 62;
// The unit's answer to an invalid operation: negative, quiet, no payload.
constexpr extended_real default_nan = {extended_integer_bit | quiet_bit, 0xFFFF};

// An encoding the unit refuses as an operand: an exponent other than 0 without the integer bit
// (unnormals, pseudo-zeros, pseudo-infinities and pseudo-NaNs).
bool invalid_encoding(extended_real v) {
  return biased_exponent(v) != 0 && (v.significand & extended_integer_bit) == 0;
}

bool is_nan(extended_real v) {
  return biased_exponent(v) == extended_max_exponent && v.significand != extended_integer_bit &&
         !invalid_encoding(v);
}

bool is_signalling(extended_real v) {
  return is_nan(v) && (v.significand & quiet_bit) == 0;
}

bool is_infinity(extended_real v) {
  return biased_exponent(v) == extended_max_exponent && v.significand == extended_integer_bit;
}

extended_real quiet(extended_real v) {
  return {v.significand | quiet_bit, v.sign_exponent};
}

extended_real signed_zero(bool sign) {
  return {0, sign_bit(sign)};
}

bool takes_nan_path(extended_real a, extended_real b) {
  return invalid_encoding(a) || invalid_encoding(b) || is_nan(a) || is_nan(b);
}

// The result of an operation with a NaN or an invalid operand. An invalid encoding gives the
// default NaN; otherwise a quiet NaN wins over a signalling one, and of two of the same kind the
// larger significand, the positive one on a tie.
extended_real propagate_nan(extended_real a, extended_real b) {
  if (invalid_encoding(a) || invalid_encoding(b)) return default_nan;
  const bool a_nan = is_nan(a), b_nan = is_nan(b);
  if (a_nan && b_nan) {
    if (is_signalling(a) != is_signalling(b)) return is_signalling(a) ? b : a;
    const bool b_wins = b.significand > a.significand ||
                        (b.significand == a.significand && a.sign_exponent > b.sign_exponent);
    return quiet(b_wins ? b : a);
  }
  return quiet(a_nan ? a : b);
}

// A finite nonzero value as the normal path takes it.
unpacked normalised(extended_real v) {
  return normalise(unpack(v));
}

// An exact value as the unit stores it: a denormal as a denormal, anything else normal.
extended_real repacked(const unpacked& u) {
  return round_pack<64>(u.sign, u.exponent, u.significand, 0);
}

// a + b, or a - b when b's sign is to be turned.
extended_real add_signed(extended_real a, extended_real b, bool turn_b) {
  if (takes_nan_path(a, b)) return propagate_nan(a, b);
  const bool sign_a = negative(a), sign_b = negative(b) != turn_b;
  if (is_infinity(a)) return is_infinity(b) && sign_a != sign_b ? default_nan : a;
  if (is_infinity(b)) return infinity(sign_b);
  if (is_zero(a) && is_zero(b)) return signed_zero(sign_a && sign_b);
  // A zero added leaves the other operand, as the unit stores a result: a pseudo-denormal
  // comes out as the normal number it is.
  if (is_zero(b)) return repacked(normalised(a));
  unpacked ub = normalised(b);
  ub.sign = sign_b;
  if (is_zero(a)) return repacked(ub);
  return normal_arithmetic::add_unpacked(normalised(a), ub);
}

}  // namespace

// A value under the normal range, shifted right to the exponent of the smallest normal and
// rounded there. An Extended denormal that the rounding has not carried up to the smallest
// normal is stored with the exponent field 0; a Single real's exponent field holds 0 for its
// subnormals as it is.
template <int precision>
normal_arithmetic::packed<precision> normal_arithmetic::round_pack_denormal(bool sign, int exponent,
                                                                            u64 significand,
                                                                            u64 extra) {
  const u128_words denormal = shift_right_jam(significand, extra, 1 - exponent);
  auto result = round_pack<precision>(sign, 1, denormal.high, denormal.low);
  if constexpr (precision == 64) {
    if ((result.significand & extended_integer_bit) == 0) result.sign_exponent = sign_bit(sign);
  }
  return result;
}

template normal_arithmetic::packed<64> normal_arithmetic::round_pack_denormal<64>(bool, int, u64,
                                                                                  u64);
template normal_arithmetic::packed<24> normal_arithmetic::round_pack_denormal<24>(bool, int, u64,
                                                                                  u64);

extended_real general::from_single(float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  const std::uint16_t sign = sign_bit((bits >> 31) != 0);
  const std::uint32_t e = (bits >> 23) & 0xFF;
  const u64 fraction = bits & 0x7FFFFF;
  if (e == 0xFF) {
    // A signalling NaN is loaded quiet.
    if (fraction == 0) return infinity(sign != 0);
    return {extended_integer_bit | quiet_bit | (fraction << 40),
            static_cast<std::uint16_t>(sign | extended_max_exponent)};
  }
  if (e == 0) {
    if (fraction == 0) return {0, sign};
    // fraction * 2^-149, normalised.
    const int shift = std::countl_zero(fraction);
    return {fraction << shift,
            static_cast<std::uint16_t>(sign | (extended_bias + 63 - 149 - shift))};
  }
  return {(fraction | 0x800000) << 40,
          static_cast<std::uint16_t>(sign | (e - 127 + extended_bias))};
}

float general::to_single(extended_real v) {
  if (invalid_encoding(v)) return std::bit_cast<float>(std::uint32_t{0xFFC00000});
  const std::uint32_t sign = negative(v) ? 0x80000000u : 0;
  if (is_infinity(v)) return std::bit_cast<float>(sign | 0x7F800000u);
  if (is_nan(v)) {
    const auto payload = static_cast<std::uint32_t>((v.significand >> 40) & 0x7FFFFF);
    return std::bit_cast<float>(sign | 0x7FC00000u | payload);
  }
  if (is_zero(v)) return std::bit_cast<float>(sign);
  const unpacked u = normalised(v);
  return std::bit_cast<float>(
      round_pack<24>(u.sign, u.exponent - extended_bias + 127, u.significand, 0));
}

extended_real general::add(extended_real a, extended_real b) {
  return add_signed(a, b, false);
}

extended_real general::sub(extended_real a, extended_real b) {
  return add_signed(a, b, true);
}

extended_real general::mul(extended_real a, extended_real b) {
  const bool sign = negative(a) != negative(b);
  if (takes_nan_path(a, b)) return propagate_nan(a, b);
  if (is_infinity(a) || is_infinity(b)) {
    return is_zero(a) || is_zero(b) ? default_nan : infinity(sign);
  }
  if (is_zero(a) || is_zero(b)) return signed_zero(sign);
  return normal_arithmetic::multiply(sign, normalised(a), normalised(b));
}

extended_real general::div(extended_real a, extended_real b) {
  const bool sign = negative(a) != negative(b);
  if (takes_nan_path(a, b)) return propagate_nan(a, b);
  if (is_infinity(a)) return is_infinity(b) ? default_nan : infinity(sign);
  if (is_infinity(b)) return signed_zero(sign);
  if (is_zero(b)) return is_zero(a) ? default_nan : infinity(sign);
  if (is_zero(a)) return signed_zero(sign);
  return normal_arithmetic::divide(sign, normalised(a), normalised(b));
}

std::int64_t general::integer_part(extended_real v) {
  constexpr std::int64_t indefinite = INT64_MIN;
  if (takes_nan_path(v, v) || is_infinity(v)) return indefinite;
  if (is_zero(v)) return 0;
  const unpacked u = normalised(v);
  const int e = u.exponent - extended_bias;  // v = significand * 2^(e - 63)
  if (e < 0) return 0;
  if (e >= 63) return indefinite;
  const auto magnitude = static_cast<std::int64_t>(u.significand >> (63 - e));
  return u.sign ? -magnitude : magnitude;
}

}  // namespace extended_soft
