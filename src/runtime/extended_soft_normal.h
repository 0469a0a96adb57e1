// The integer arithmetic of the Extended real on normal operands, the case every operation
// meets all the time: written out here so that each use compiles it whole, with no call on the
// way. What lies outside the normal range on the way out (a result below it) is rounded by an
// out-of-line routine; every other encoding never gets here.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/extended_fields.h"

namespace extended_soft::normal_arithmetic {

using u64 = std::uint64_t;

inline constexpr u64 half = extended_integer_bit;  // of the bits below the last kept one

// A finite nonzero number with its significand normalised: v = significand * 2^(exponent - bias
// - 63). A denormal or pseudo-denormal has the exponent of the smallest normal, 1, before that.
struct unpacked {
  bool sign;
  int exponent;
  u64 significand;
};

[[gnu::always_inline]] constexpr std::uint16_t sign_bit(bool sign) {
  return sign ? 0x8000 : 0;
}

[[gnu::always_inline]] constexpr extended_real infinity(bool sign) {
  return {extended_integer_bit, static_cast<std::uint16_t>(sign_bit(sign) | extended_max_exponent)};
}

// Below the normal range the value is first denormalised, so that it is rounded only once, as
// the unit rounds a denormal result with underflow masked.
extended_real round_pack_denormal(bool sign, int exponent, u64 significand, u64 extra);

// Whether kept:extra, to nearest with ties to even, rounds up, extra being the discarded bits
// aligned to the top of the word.
[[gnu::always_inline]] constexpr u64 rounds_up(u64 kept, u64 extra) {
  return static_cast<u64>((extra > half) | ((extra == half) & ((kept & 1) != 0)));
}

// The one place that rounds: significand:extra, normalised, with biased exponent `exponent`
// (below 1 for a value under the normal range), to 64 bits, to nearest with ties to even; beyond
// the range it overflows to an infinity.
[[gnu::always_inline]] inline extended_real round_pack(bool sign, int exponent, u64 significand,
                                                       u64 extra) {
  if (exponent <= 0) [[unlikely]]
    return round_pack_denormal(sign, exponent, significand, extra);
  // Without a branch: which way the discarded bits go is as good as random.
  significand += rounds_up(significand, extra);
  if (significand == 0) [[unlikely]] {
    significand = extended_integer_bit;
    ++exponent;
  }
  if (exponent >= extended_max_exponent) [[unlikely]]
    return infinity(sign);
  return {significand, static_cast<std::uint16_t>(sign_bit(sign) | exponent)};
}

// The significand of the smaller operand brought to the larger one's exponent, n >= 0 bits to the
// right, as high:low; what leaves the low word sets its lowest bit. Exact up to n = 64. Past 127
// bits the operand is only a nonzero amount below a quarter of the last place, as it is at 127.
[[gnu::always_inline]] inline void align(u64 significand, int n, u64& high, u64& low) {
  if (n > 127) n = 127;
  if (n < 64) {
    high = significand >> n;
    low = (significand << 1) << (63 - n);  // in two steps: 0 for n = 0, not a shift by 64
  } else if (n == 64) {
    high = 0;
    low = significand;
  } else {
    high = 0;
    low = (significand >> (n - 64)) | ((significand << (128 - n)) != 0 ? 1 : 0);
  }
}

// Exchanges a and b when `exchanged`, by selection: which operand is the larger is as good as
// random, and a mispredicted branch costs more than the selections.
[[gnu::always_inline]] inline void order(bool exchanged, unpacked& a, unpacked& b) {
  const unpacked first = exchanged ? b : a, second = exchanged ? a : b;
  a = first;
  b = second;
}

[[gnu::always_inline]] inline extended_real add_magnitudes(bool sign, unpacked a, unpacked b) {
  order(a.exponent < b.exponent, a, b);
  u64 high, low;
  align(b.significand, a.exponent - b.exponent, high, low);
  u64 sum = a.significand + high;
  // The carry out of the top bit, taken by selection rather than a branch.
  const bool carry = sum < a.significand;
  low = carry ? (low >> 1) | (sum << 63) | (low & 1) : low;
  sum = carry ? (sum >> 1) | extended_integer_bit : sum;
  return round_pack(sign, a.exponent + carry, sum, low);
}

[[gnu::always_inline]] inline extended_real subtract_magnitudes(bool sign, unpacked a, unpacked b) {
  if (a.exponent == b.exponent && a.significand == b.significand) return {0, 0};
  const bool below =
      a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
  order(below, a, b);
  sign = sign != below;
  u64 high, low;
  align(b.significand, a.exponent - b.exponent, high, low);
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
    high = (high << shift) | ((low >> 1) >> (63 - shift));  // in two steps, as in align
    low <<= shift;
  }
  return round_pack(sign, a.exponent - shift, high, low);
}

// a + b, or a - b when b's sign is to be turned, for normal a and b.
[[gnu::always_inline]] inline extended_real add_signed(extended_real a, extended_real b,
                                                       bool turn_b) {
  const bool sign_b = negative(b) != turn_b;
  const unpacked ua = {negative(a), static_cast<int>(biased_exponent(a)), a.significand};
  const unpacked ub = {sign_b, static_cast<int>(biased_exponent(b)), b.significand};
  return ua.sign == sign_b ? add_magnitudes(ua.sign, ua, ub) : subtract_magnitudes(ua.sign, ua, ub);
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

// The product of normal significands: a.significand * b.significand * 2^(...), rounded.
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
  return round_pack(sign, exponent, high, low);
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
  return rest == 0 ? 0 : rest > divisor - rest ? 0xC000000000000000u : 1;
}

// The quotient of normal significands, brought into [2^63, 2^64), rounded.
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
  return round_pack(sign, exponent, q, extra);
}

[[gnu::always_inline]] constexpr unpacked unpack_normal(extended_real v) {
  return {negative(v), static_cast<int>(biased_exponent(v)), v.significand};
}

}  // namespace extended_soft::normal_arithmetic
