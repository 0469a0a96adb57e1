/*
 * Computes decimal roundings of a Single real from its bits and builds the expected images from
 * them. The bits are split into an integer times a power of two, the integer is multiplied by a
 * power of ten, and a shift then applies the binary exponent. The exponent form finds its decimal
 * scale by truncation, rounds once at that scale and hands the digits to the fixed-point form for
 * layout.
 */
#include "exact_decimal.h"

#include <algorithm>

namespace {

struct binary_value {
  uint128 significand;
  int exponent;  // |v| = significand * 2^exponent
};

// The sign bit is dropped. 1.0 has a biased exponent of 127 and gives 2^23 * 2^-23.
binary_value decompose(std::uint32_t bits) {
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0) return {fraction, -149};  // subnormal: no hidden bit
  return {fraction | 0x800000u, static_cast<int>(biased) - 150};
}

// 10^38 is the largest power that fits in 128 bits.
uint128 power_of_ten(int n) {
  uint128 p = 1;
  for (int k = 0; k < n; ++k) p *= 10;
  return p;
}

// |v| * 10^places, toward zero.
uint128 truncated_scaled_magnitude(std::uint32_t bits, int places) {
  const binary_value b = decompose(bits);
  const uint128 n = b.significand * power_of_ten(places);
  if (b.exponent >= 0) return n << b.exponent;
  // Exponents go down to -149, and a shift of 128 or more is undefined for the built-in type. With
  // places up to 17, n is below 2^81, so zero is exact here.
  return -b.exponent > 100 ? 0 : n >> -b.exponent;
}

}  // namespace

uint128 rounded_scaled_magnitude(std::uint32_t bits, int places) {
  const binary_value b = decompose(bits);
  const uint128 n = b.significand * power_of_ten(places);
  if (b.exponent >= 0) return n << b.exponent;
  const int shift = -b.exponent;
  // n < 2^24 * 10^places; past 100 bits of shift it is below half of one unit.
  if (shift > 100) return 0;
  const uint128 whole = n >> shift;
  const uint128 rest = n - (whole << shift);
  const uint128 half = uint128{1} << (shift - 1);
  // 2.5 at no places leaves a rest equal to half, so 2 becomes 3.
  return rest >= half ? whole + 1 : whole;
}

bool scaled_magnitude_below_1e18(std::uint32_t bits, int places) {
  const binary_value b = decompose(bits);
  const uint128 n = b.significand * power_of_ten(places);
  const uint128 limit = power_of_ten(18);
  if (b.exponent >= 0) {
    // Past these, |v| * 10^places is at least 2^60, above 10^18; below them the shift is exact.
    if (b.exponent >= 60 || n >= (uint128{1} << 64)) return false;
    return (n << b.exponent) < limit;
  }
  const int shift = -b.exponent;
  // The limit is below 2^60, so shifting it by up to 63 loses no bits.
  return shift >= 64 || n < (limit << shift);
}

std::string decimal_digits(uint128 n) {
  std::string s;
  do {
    s += static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  } while (n != 0);
  std::reverse(s.begin(), s.end());
  return s;
}

std::string expected_fixed_image(bool negative, uint128 rounded, int fore, int places) {
  std::string digits = decimal_digits(rounded);
  // Zeros in front guarantee a digit before the point: 5 with two places becomes "005", then
  // "0.05".
  if (digits.size() < static_cast<std::size_t>(places) + 1) {
    digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
  }
  const std::size_t point = digits.size() - static_cast<std::size_t>(places);
  std::string before = negative ? "-" : "";
  before.append(digits, 0, point);
  if (before.size() < static_cast<std::size_t>(fore)) {
    before.insert(0, static_cast<std::size_t>(fore) - before.size(), ' ');
  }
  return before + "." + digits.substr(point);
}

bool expected_exponent_image(std::uint32_t bits, int fore, int places, int exp,
                             std::string& image) {
  const uint128 low = power_of_ten(places), high = power_of_ten(places + 1);
  if (truncated_scaled_magnitude(bits, 0) >= high) return false;
  int k = 0;  // the power of ten that brings |v| into [10^places, 10^(places + 1))
  while (k <= 17 && truncated_scaled_magnitude(bits, k) < low) ++k;
  // Zero ends here too, as no power of ten lifts it to low.
  if (k > 17) return false;
  // Rounding only after the search matters: 9.6 with one place would round to 10 at k = 0 and lose
  // its 6, while truncation goes on to k = 1 and 96.
  uint128 digits = rounded_scaled_magnitude(bits, k);
  int e = places - k;
  if (digits == high) {  // rounded up to the next power of ten
    digits = low;
    ++e;
  }
  std::string exponent = decimal_digits(static_cast<uint128>(e < 0 ? -e : e));
  // The exponent's sign takes one of the exp positions: exp = 3 turns 7 into "07".
  if (static_cast<int>(exponent.size()) < exp - 1) {
    exponent.insert(0, static_cast<std::size_t>(exp - 1) - exponent.size(), '0');
  }
  image = expected_fixed_image(sign_bit(bits), digits, fore, places) + "E" + (e < 0 ? "-" : "+") +
          exponent;
  return true;
}
