// The integer arithmetic of the Extended real on normal operands, the case every operation
// meets all the time: written out here so that each use compiles it whole, with no call on the
// way. Its primitives are the arithmetic's only ones, shared with the general routines of
// extended_soft.cpp: one unpacker, one jamming right shift, and round_pack, which rounds and
// packs every result, to either precision, denormals and overflow included.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "extended/extended_fields.h"

namespace extended_soft::normal_arithmetic {

using u64 = std::uint64_t;

// A finite value as sign, biased exponent and significand: v = significand * 2^(exponent - bias
// - 63). As unpack gives it, the fields as stored; normalise then brings a denormal's or a
// pseudo-denormal's significand to the top of the word.
struct unpacked {
  bool sign;
  int exponent;
  u64 significand;
};

[[gnu::always_inline]] constexpr unpacked unpack(extended_real v) {
  return {negative(v), static_cast<int>(biased_exponent(v)), v.significand};
}

// A value with an exponent field of 0 has the exponent of the smallest normal, 1; a significand
// without its top bit is shifted up to it, the exponent lowered to match (below 1 for a
// denormal). A normal value is left as it is. The significand is not 0.
[[gnu::always_inline]] constexpr unpacked normalise(unpacked u) {
  if (u.exponent == 0) u.exponent = 1;
  const int shift = std::countl_zero(u.significand);
  return {u.sign, u.exponent - shift, u.significand << shift};
}

[[gnu::always_inline]] constexpr std::uint16_t sign_bit(bool sign) {
  return sign ? 0x8000 : 0;
}

[[gnu::always_inline]] constexpr extended_real infinity(bool sign) {
  return {extended_integer_bit, static_cast<std::uint16_t>(sign_bit(sign) | extended_max_exponent)};
}

// A 128-bit quantity as two words.
struct u128_words {
  u64 high, low;
};

// high:low shifted right by n >= 0 bits; whatever leaves the low word sets its lowest bit, so
// that the low word still says whether the discarded part lies below, at or above a half, and
// whether it is zero.
[[gnu::always_inline]] constexpr u128_words shift_right_jam(u64 high, u64 low, int n) {
  // (w << 1) << (63 - k) is w << (64 - k) in two steps: 0 for k = 0, not a shift by 64.
  if (n < 64) {
    return {high >> n,
            ((high << 1) << (63 - n)) | (low >> n) | (((low << 1) << (63 - n)) != 0 ? 1 : 0)};
  }
  if (n < 128) {
    const int k = n - 64;
    return {0, (high >> k) | ((((high << 1) << (63 - k)) | low) != 0 ? 1 : 0)};
  }
  return {0, (high | low) != 0 ? u64{1} : 0};
}

// Whether kept:extra rounds up, to nearest with ties to even, extra being the discarded bits
// aligned to the top of its word.
[[gnu::always_inline]] constexpr u64 rounds_up(u64 kept, u64 extra) {
  constexpr u64 half = u64{1} << 63;
  return static_cast<u64>((extra > half) | ((extra == half) & ((kept & 1) != 0)));
}

// What round_pack packs a result into: the Extended real, or the bits of a Single real.
template <int precision>
using packed = std::conditional_t<precision == 64, extended_real, std::uint32_t>;

template <int precision>
packed<precision> round_pack_denormal(bool sign, int exponent, u64 significand, u64 extra);

// The one place that rounds: the value significand:extra * 2^(exponent - 63), the significand
// normalised and `exponent` biased as the target format biases it (below 1 for a value under
// its normal range), rounded to `precision` significant bits, 64 for an Extended real and 24 for
// a Single real, to nearest with ties to even, and packed; beyond the range it overflows to an
// infinity. A value under the normal range goes out of line to be denormalised first and comes
// back here with the exponent of the smallest normal, 1, so that it is rounded once, as the unit
// rounds a denormal result with underflow masked.
template <int precision>
[[gnu::always_inline]] inline packed<precision> round_pack(bool sign, int exponent, u64 significand,
                                                           u64 extra) {
  static_assert(precision == 64 || precision == 24);
  if (exponent < 1) [[unlikely]]
    return round_pack_denormal<precision>(sign, exponent, significand, extra);
  u64 kept = significand;
  if constexpr (precision < 64) {
    kept = significand >> (64 - precision);
    extra = (significand << precision) | (extra != 0 ? 1 : 0);
  }
  // Without a branch: which way the discarded bits go is as good as random.
  const u64 rounded = kept + rounds_up(kept, extra);
  if constexpr (precision == 64) {
    // The carry out of the top bit; a denormal, whose top bit is clear, has none.
    const bool carry = rounded < kept;
    kept = rounded;
    if (carry) [[unlikely]] {
      kept = extended_integer_bit;
      ++exponent;
    }
    if (exponent >= extended_max_exponent) [[unlikely]]
      return infinity(sign);
    return {kept, static_cast<std::uint16_t>(sign_bit(sign) | exponent)};
  } else {
    // A Single real stores no integer bit: the exponent goes in one below, and the integer bit,
    // or a carry out of the 24 bits, adds the one (a subnormal has none); up to infinity at the
    // top.
    const std::uint32_t sign_field = sign ? 0x80000000u : 0;
    if (exponent > 0xFE) [[unlikely]]
      return sign_field | 0x7F800000u;
    const std::uint32_t magnitude = (static_cast<std::uint32_t>(exponent - 1) << (precision - 1)) +
                                    static_cast<std::uint32_t>(rounded);
    return sign_field | (magnitude >= 0x7F800000u ? 0x7F800000u : magnitude);
  }
}

// Exchanges the magnitudes of a and b, exponent and significand, when `exchanged`, by selection:
// which operand is the larger is as good as random, and a mispredicted branch costs more than
// the selections. (Each caller works out the result's sign itself.) Field by field through a
// mask, as a choice between two whole records compiles to a branch over their addresses.
[[gnu::always_inline]] inline void order(bool exchanged, unpacked& a, unpacked& b) {
  const u64 mask = 0 - static_cast<u64>(exchanged);
  const u64 significands = (a.significand ^ b.significand) & mask;
  const int exponents = (a.exponent ^ b.exponent) & static_cast<int>(mask);
  a.significand ^= significands;
  b.significand ^= significands;
  a.exponent ^= exponents;
  b.exponent ^= exponents;
}

// The sum of the magnitudes of a and b (normalised), with the given sign.
[[gnu::always_inline]] inline extended_real add_magnitudes(bool sign, unpacked a, unpacked b) {
  order(a.exponent < b.exponent, a, b);
  // The smaller operand at the larger one's exponent.
  const u128_words aligned = shift_right_jam(b.significand, 0, a.exponent - b.exponent);
  u64 sum = a.significand + aligned.high, low = aligned.low;
  // The carry out of the top bit, shifted in by arithmetic rather than a branch: it is there
  // about every other time.
  const u64 carry = sum < a.significand ? 1 : 0;
  low = (low >> carry) | ((sum & carry) << 63) | (low & carry);
  sum = (sum >> carry) | (carry << 63);
  return round_pack<64>(sign, a.exponent + static_cast<int>(carry), sum, low);
}

// The difference of the magnitudes of a and b (normalised), the sign a's unless b is the larger.
[[gnu::always_inline]] inline extended_real subtract_magnitudes(bool sign, unpacked a, unpacked b) {
  if (a.exponent == b.exponent && a.significand == b.significand) return {0, 0};
  const bool below =
      a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
  order(below, a, b);
  sign = sign != below;
  const u128_words aligned = shift_right_jam(b.significand, 0, a.exponent - b.exponent);
  u64 high = aligned.high, low = aligned.low;
  // (a.significand : 0) - (high : low)
  const u64 borrow = low != 0 ? 1 : 0;
  low = 0 - low;
  high = a.significand - high - borrow;
  int shift;
  if (high == 0) {
    shift = 64 + std::countl_zero(low);
    high = low << (shift - 64);
    low = 0;
  } else {
    shift = std::countl_zero(high);
    high = (high << shift) | ((low >> 1) >> (63 - shift));  // in two steps: no shift by 64
    low <<= shift;
  }
  return round_pack<64>(sign, a.exponent - shift, high, low);
}

// a + b (normalised), the magnitudes added or subtracted as the signs say.
[[gnu::always_inline]] inline extended_real add_unpacked(const unpacked& a, const unpacked& b) {
  return a.sign == b.sign ? add_magnitudes(a.sign, a, b) : subtract_magnitudes(a.sign, a, b);
}

// The 128-bit product of two 64-bit words: one instruction where the compiler has a 128-bit
// integer, else from four 32-bit products.
[[gnu::always_inline]] inline void multiply_64(u64 a, u64 b, u64& high, u64& low) {
#if defined(__SIZEOF_INT128__)
  __extension__ using u128 = unsigned __int128;
  const u128 p = static_cast<u128>(a) * b;
  high = static_cast<u64>(p >> 64);
  low = static_cast<u64>(p);
#else
  const u64 a1 = a >> 32, a0 = a & 0xFFFFFFFF, b1 = b >> 32, b0 = b & 0xFFFFFFFF;
  const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u64 middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
  low = (middle << 32) | (p00 & 0xFFFFFFFF);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
}

// The product of normalised significands, rounded.
[[gnu::always_inline]] inline extended_real multiply(bool sign, const unpacked& a,
                                                     const unpacked& b) {
  u64 high, low;
  multiply_64(a.significand, b.significand, high, low);
  int exponent = a.exponent + b.exponent - extended_bias + 1;
  if ((high & extended_integer_bit) == 0) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --exponent;
  }
  return round_pack<64>(sign, exponent, high, low);
}

// (u1 : u0) / v for a v with its top bit set and u1 < v, from two 64-by-32-bit divisions with
// the estimate corrected (the classic long division with two 32-bit digits). The quotient fits
// 64 bits; the remainder goes to `rest`.
[[gnu::always_inline]] inline u64 divide_128(u64 u1, u64 u0, u64 v, u64& rest) {
  constexpr u64 b = u64{1} << 32;
  const u64 vn1 = v >> 32, vn0 = v & 0xFFFFFFFF;
  const u64 un1 = u0 >> 32, un0 = u0 & 0xFFFFFFFF;
  u64 q1 = u1 / vn1, rhat = u1 - q1 * vn1;
  while (q1 >= b || q1 * vn0 > b * rhat + un1) {
    --q1;
    rhat += vn1;
    if (rhat >= b) break;
  }
  const u64 un21 = u1 * b + un1 - q1 * v;
  u64 q0 = un21 / vn1;
  rhat = un21 - q0 * vn1;
  while (q0 >= b || q0 * vn0 > b * rhat + un0) {
    --q0;
    rhat += vn1;
    if (rhat >= b) break;
  }
  rest = un21 * b + un0 - q0 * v;
  return q1 * b + q0;
}

// Where a nonzero remainder lies against half the divisor, as the bits below the last kept one.
// It is never exactly half: that would make the quotient of two 64-bit significands an odd
// number of 65 bits, whose odd factor would have to divide the dividend's.
[[gnu::always_inline]] constexpr u64 remainder_extra(u64 rest, u64 divisor) {
  if (rest == 0) return 0;
  const u64 above_half = rest > divisor - rest ? 1 : 0;
  return ((0 - above_half) << 62) | 1;
}

// The quotient of normalised significands, brought into [2^63, 2^64), rounded.
[[gnu::always_inline]] inline extended_real divide(bool sign, const unpacked& a,
                                                   const unpacked& b) {
  int exponent = a.exponent - b.exponent + extended_bias;
  constexpr u64 below_single = (u64{1} << 40) - 1;
  u64 q, extra;
  if (((a.significand | b.significand) & below_single) == 0) {
    // Two Single reals, the generator's every quotient: 24-bit integers, whose quotient's 64 bits
    // come from two 64-bit divisions, the first giving 40 of them and the second the rest,
    // without the long division's estimates and corrections.
    const u64 n = a.significand >> 40, d = b.significand >> 40;
    const int rest_bits = 23 + (n < d);
    exponent -= n < d;
    const u64 high = (n << 40) / d, r = (n << 40) % d;
    const u64 low = (r << rest_bits) / d, rest = (r << rest_bits) % d;
    q = (high << rest_bits) | low;
    extra = remainder_extra(rest, d);
  } else {
    u64 high = a.significand, low = 0;
    if (a.significand < b.significand) {
      --exponent;
    } else {
      low = high << 63;
      high >>= 1;
    }
    u64 rest;
    q = divide_128(high, low, b.significand, rest);
    extra = remainder_extra(rest, b.significand);
  }
  return round_pack<64>(sign, exponent, q, extra);
}

}  // namespace extended_soft::normal_arithmetic
