// Exact decimal rounding of a Single real, worked out from its bits with integer arithmetic
// only, and the fixed-point image those digits make. The expected side of the real image checks:
// nothing here touches the floating-point unit.
#pragma once

#include <cstdint>
#include <string>

#include "uint128.h"

// |v| * 10^places rounded to an integer, halves away from zero, where v is the Single real with
// these bits (finite). Exact while the result stays below 2^100, far beyond any use here.
uint128 rounded_scaled_magnitude(std::uint32_t bits, int places);

// Whether |v| * 10^places < 10^18, decided exactly.
bool scaled_magnitude_below_1e18(std::uint32_t bits, int places);

std::string decimal_digits(uint128 n);

// The fixed-point image of a value whose magnitude times 10^places rounds to `rounded`: the sign
// (for a negative value, even when every digit is zero) and the integer part right-justified in
// `fore` positions, widened when they need more, then the point and exactly `places` digits.
std::string expected_fixed_image(bool negative, uint128 rounded, int fore, int places);

// The image in exponent notation of the Single real with these bits (finite, not zero), with
// `places` digits after the point (1 to 17) and the exponent in at least exp - 1 digits: its first
// places + 1 significant digits, rounded with halves away from zero, and the power of ten of the
// first. Only for magnitudes from 10^(places - 17) up to 10^(places + 1), which the image brings
// into range by exact multiplications alone; false for any other.
bool expected_exponent_image(std::uint32_t bits, int fore, int places, int exp, std::string& image);

inline bool sign_bit(std::uint32_t bits) {
  return (bits >> 31) != 0;
}
