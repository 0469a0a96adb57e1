#include "runtime/extended_soft.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace extended_soft {

namespace {

using u64 = std::uint64_t;

constexpr u64 quiet_bit = u64{1} << 62;
constexpr u64 half = extended_integer_bit;  // of the bits below the last kept one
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

bool is_zero(extended_real v) {
  return biased_exponent(v) == 0 && v.significand == 0;
}

extended_real quiet(extended_real v) {
  return {v.significand | quiet_bit, v.sign_exponent};
}

std::uint16_t sign_bit(bool sign) {
  return sign ? 0x8000 : 0;
}

extended_real signed_zero(bool sign) {
  return {0, sign_bit(sign)};
}

extended_real infinity(bool sign) {
  return {extended_integer_bit, static_cast<std::uint16_t>(sign_bit(sign) | extended_max_exponent)};
}

// A finite nonzero number with its significand normalised: v = significand * 2^(exponent - bias
// - 63). A denormal or pseudo-denormal has the exponent of the smallest normal, 1, before that.
struct unpacked {
  bool sign;
  int exponent;
  u64 significand;
};

unpacked unpack(extended_real v) {
  const int e = biased_exponent(v) == 0 ? 1 : static_cast<int>(biased_exponent(v));
  const int shift = std::countl_zero(v.significand);
  return {negative(v), e - shift, v.significand << shift};
}

// Shifts significand:extra right by n >= 1 bits; whatever leaves the extra word sets its lowest
// bit, so that the extra word still says whether the value lies below, at or above a half.
void shift_right_jam(u64& significand, u64& extra, int n) {
  const u64 sticky = extra != 0 ? 1 : 0;
  if (n < 64) {
    extra = (significand << (64 - n)) | (extra >> n) | ((extra << (64 - n)) != 0 ? 1 : 0);
    significand >>= n;
  } else {
    extra = (n == 64 ? significand : (significand != 0 ? 1 : 0)) | sticky;
    significand = 0;
  }
}

// Below the normal range the value is first denormalised, so that it is rounded only once, as
// the unit rounds a denormal result with underflow masked.
[[gnu::noinline]] extended_real round_pack_denormal(bool sign, int exponent, u64 significand,
                                                    u64 extra) {
  shift_right_jam(significand, extra, 1 - exponent);
  exponent = 0;
  if (extra > half || (extra == half && (significand & 1) != 0)) {
    ++significand;  // below 2^63 after the shift, so it cannot wrap
    if ((significand & extended_integer_bit) != 0) exponent = 1;
  }
  return {significand, static_cast<std::uint16_t>(sign_bit(sign) | exponent)};
}

// The one place that rounds: significand:extra, normalised, with biased exponent `exponent`
// (below 1 for a value under the normal range), to 64 bits, to nearest with ties to even; beyond
// the range it overflows to an infinity.
[[gnu::always_inline]] inline extended_real round_pack(bool sign, int exponent, u64 significand,
                                                       u64 extra) {
  if (exponent <= 0) return round_pack_denormal(sign, exponent, significand, extra);
  if (extra > half || (extra == half && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {
      significand = extended_integer_bit;
      ++exponent;
    }
  }
  if (exponent >= extended_max_exponent) return infinity(sign);
  return {significand, static_cast<std::uint16_t>(sign_bit(sign) | exponent)};
}

extended_real round_pack(const unpacked& v) {
  return round_pack(v.sign, v.exponent, v.significand, 0);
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

bool takes_nan_path(extended_real a, extended_real b) {
  return invalid_encoding(a) || invalid_encoding(b) || is_nan(a) || is_nan(b);
}

// The significand of the smaller operand brought to the larger one's exponent, n >= 0 bits to the
// right, as high:low; what leaves the low word sets its lowest bit. Exact up to n = 64. Past 127
// bits the operand is only a nonzero amount below a quarter of the last place, as it is at 127.
[[gnu::always_inline]] inline void align(u64 significand, int n, u64& high, u64& low) {
  if (n > 127) n = 127;
  if (n == 0) {
    high = significand;
    low = 0;
  } else if (n < 64) {
    high = significand >> n;
    low = significand << (64 - n);
  } else if (n == 64) {
    high = 0;
    low = significand;
  } else {
    high = 0;
    low = (significand >> (n - 64)) | ((significand << (128 - n)) != 0 ? 1 : 0);
  }
}

bool magnitude_below(const unpacked& a, const unpacked& b) {
  return a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
}

extended_real add_magnitudes(bool sign, unpacked a, unpacked b) {
  if (a.exponent < b.exponent) std::swap(a, b);
  u64 high, low;
  align(b.significand, a.exponent - b.exponent, high, low);
  u64 sum = a.significand + high;
  int exponent = a.exponent;
  if (sum < a.significand) {  // the carry out of the top bit
    low = (low >> 1) | (sum << 63) | (low & 1);
    sum = (sum >> 1) | extended_integer_bit;
    ++exponent;
  }
  return round_pack(sign, exponent, sum, low);
}

extended_real subtract_magnitudes(bool sign, unpacked a, unpacked b) {
  if (a.exponent == b.exponent && a.significand == b.significand) return signed_zero(false);
  if (magnitude_below(a, b)) {
    std::swap(a, b);
    sign = !sign;
  }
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
    if (shift != 0) {
      high = (high << shift) | (low >> (64 - shift));
      low <<= shift;
    }
  }
  return round_pack(sign, a.exponent - shift, high, low);
}

// a + b, or a - b when b's sign is to be turned.
extended_real add_signed(extended_real a, extended_real b, bool turn_b) {
  if (normal(a) && normal(b)) {
    const bool sign_b = negative(b) != turn_b;
    const unpacked ua = {negative(a), static_cast<int>(biased_exponent(a)), a.significand};
    const unpacked ub = {sign_b, static_cast<int>(biased_exponent(b)), b.significand};
    return ua.sign == sign_b ? add_magnitudes(ua.sign, ua, ub)
                             : subtract_magnitudes(ua.sign, ua, ub);
  }
  if (takes_nan_path(a, b)) return propagate_nan(a, b);
  const bool sign_a = negative(a), sign_b = negative(b) != turn_b;
  if (is_infinity(a)) return is_infinity(b) && sign_a != sign_b ? default_nan : a;
  if (is_infinity(b)) return infinity(sign_b);
  if (is_zero(a) && is_zero(b)) return signed_zero(sign_a && sign_b);
  if (is_zero(b)) return round_pack(unpack(a));
  unpacked ub = unpack(b);
  ub.sign = sign_b;
  if (is_zero(a)) return round_pack(ub);
  const unpacked ua = unpack(a);
  return sign_a == sign_b ? add_magnitudes(sign_a, ua, ub) : subtract_magnitudes(sign_a, ua, ub);
}

// The 128-bit product of two 64-bit words, from 32-bit halves.
[[gnu::always_inline]] inline void multiply_64(u64 a, u64 b, u64& high, u64& low) {
  const u64 a1 = a >> 32, a0 = a & 0xFFFFFFFF, b1 = b >> 32, b0 = b & 0xFFFFFFFF;
  const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u64 middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
  low = (middle << 32) | (p00 & 0xFFFFFFFF);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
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

bool ordered(extended_real a, extended_real b) {
  return !takes_nan_path(a, b);
}

// -1, 0 or 1 as a is below, equal to or above b; both ordered.
int compare(extended_real a, extended_real b) {
  const bool sign_a = negative(a) && !is_zero(a), sign_b = negative(b) && !is_zero(b);
  if (sign_a != sign_b) return sign_a ? -1 : 1;
  // Denormals and pseudo-denormals share the exponent of the smallest normal.
  const unsigned ea = biased_exponent(a) == 0 ? 1 : biased_exponent(a);
  const unsigned eb = biased_exponent(b) == 0 ? 1 : biased_exponent(b);
  int magnitude = 0;
  if (ea != eb) {
    magnitude = ea < eb ? -1 : 1;
  } else if (a.significand != b.significand) {
    magnitude = a.significand < b.significand ? -1 : 1;
  }
  return sign_a ? -magnitude : magnitude;
}

}  // namespace

extended_real from_integer(std::int32_t n) {
  const u64 magnitude =
      n < 0 ? 0 - static_cast<u64>(static_cast<std::int64_t>(n)) : static_cast<u64>(n);
  extended_real v = exact_integer(magnitude);
  if (n < 0) v.sign_exponent |= 0x8000;
  return v;
}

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
  const unpacked u = unpack(v);
  // The Single real's biased exponent for this value, 0 and below for its subnormals.
  const int e = u.exponent - extended_bias + 127;
  if (e >= 0xFF) return std::bit_cast<float>(sign | 0x7F800000u);
  u64 kept = u.significand, extra = 0;
  shift_right_jam(kept, extra, 40 + (e < 1 ? 1 - e : 0));
  if (extra > half || (extra == half && (kept & 1) != 0)) ++kept;
  // A carry out of the 24 bits moves into the exponent field, up to infinity at the top.
  const auto magnitude =
      static_cast<std::uint32_t>((e < 1 ? 0 : static_cast<u64>(e - 1) << 23) + kept);
  return std::bit_cast<float>(sign | (magnitude >= 0x7F800000u ? 0x7F800000u : magnitude));
}

extended_real add(extended_real a, extended_real b) {
  return add_signed(a, b, false);
}

extended_real sub(extended_real a, extended_real b) {
  return add_signed(a, b, true);
}

extended_real mul(extended_real a, extended_real b) {
  const bool sign = negative(a) != negative(b);
  if (!normal(a) || !normal(b)) {
    if (takes_nan_path(a, b)) return propagate_nan(a, b);
    if (is_infinity(a) || is_infinity(b)) {
      return is_zero(a) || is_zero(b) ? default_nan : infinity(sign);
    }
    if (is_zero(a) || is_zero(b)) return signed_zero(sign);
  }
  const unpacked ua = unpack(a), ub = unpack(b);
  u64 high, low;
  multiply_64(ua.significand, ub.significand, high, low);
  int exponent = ua.exponent + ub.exponent - extended_bias + 1;
  if ((high & extended_integer_bit) == 0) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --exponent;
  }
  return round_pack(sign, exponent, high, low);
}

extended_real div(extended_real a, extended_real b) {
  const bool sign = negative(a) != negative(b);
  if (!normal(a) || !normal(b)) {
    if (takes_nan_path(a, b)) return propagate_nan(a, b);
    if (is_infinity(a)) return is_infinity(b) ? default_nan : infinity(sign);
    if (is_infinity(b)) return signed_zero(sign);
    if (is_zero(b)) return is_zero(a) ? default_nan : infinity(sign);
    if (is_zero(a)) return signed_zero(sign);
  }
  const unpacked ua = unpack(a), ub = unpack(b);
  // The quotient of the significands, brought into [2^63, 2^64).
  int exponent = ua.exponent - ub.exponent + extended_bias;
  u64 high = ua.significand, low = 0;
  if (ua.significand < ub.significand) {
    --exponent;
  } else {
    low = high << 63;
    high >>= 1;
  }
  u64 rest;
  const u64 q = divide_128(high, low, ub.significand, rest);
  // Only where the remainder lies against half the divisor matters to the rounding, and it is
  // never exactly half: that would make the quotient of two 64-bit significands an odd number of
  // 65 bits, whose odd factor would have to divide the dividend's.
  const u64 extra = rest == 0 ? 0 : rest > ub.significand - rest ? 0xC000000000000000u : 1;
  return round_pack(sign, exponent, q, extra);
}

bool general::less(extended_real a, extended_real b) {
  return ordered(a, b) && compare(a, b) < 0;
}

bool general::less_equal(extended_real a, extended_real b) {
  return ordered(a, b) && compare(a, b) <= 0;
}

bool general::equal(extended_real a, extended_real b) {
  return ordered(a, b) && compare(a, b) == 0;
}

std::int64_t integer_part(extended_real v) {
  constexpr std::int64_t indefinite = INT64_MIN;
  if (takes_nan_path(v, v) || is_infinity(v)) return indefinite;
  if (is_zero(v)) return 0;
  const unpacked u = unpack(v);
  const int e = u.exponent - extended_bias;  // v = significand * 2^(e - 63)
  if (e < 0) return 0;
  if (e >= 63) return indefinite;
  const auto magnitude = static_cast<std::int64_t>(u.significand >> (63 - e));
  return u.sign ? -magnitude : magnitude;
}

}  // namespace extended_soft
